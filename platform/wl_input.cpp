/*
 * Turns one Wayland seat's pointer and keyboard events into Windows-style input messages for the
 * saver's layer windows. WlInputAddSeat binds the first seat announced, and its capabilities event
 * creates or releases the pointer and keyboard. Their listeners track the window under the pointer
 * and the one with keyboard focus, and queue mouse-move, button-down and key-down messages to that
 * window's hwnd. Pointer positions are kept both in surface pixels for the messages and offset by
 * the output's position as a desktop-wide position.
 */
#include "platform/wl_input.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cmath>

#include "platform/messages.h"
#include "platform/wl_display.h"
#include "platform/wl_outputs.h"
#include "platform/wl_window.h"

namespace {

struct Seat {
    uint32_t globalName = 0;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    WlLayerWindow* pointerOver = nullptr;  // the surface the pointer is in
    WlLayerWindow* keyboardFocus = nullptr;
    // The serial of the latest pointer enter, which wl_pointer_set_cursor needs.
    uint32_t enterSerial = 0;
    bool positionKnown = false;
    double x = 0.0, y = 0.0;  // logical, whole desktop
    // The surface-local position floored to whole pixels, as packed into the messages' lParam.
    int localX = 0, localY = 0;
};

Seat seat;
bool hidePointer = false;
void (*pointerFound)(int x, int y) = nullptr;

// The layer surface of one of our wl_surfaces (they carry it as user data).
WlLayerWindow* WindowOf(wl_surface* surface) {
    // A null surface gives null.
    return surface != nullptr ? static_cast<WlLayerWindow*>(wl_surface_get_user_data(surface))
                              : nullptr;
}

void HideIfAsked() {
    if (hidePointer && seat.pointer != nullptr && seat.pointerOver != nullptr) {
        // A null surface hides the cursor; it takes effect only while the pointer is over one of
        // the surfaces, and is sent again on each enter with that enter's serial.
        wl_pointer_set_cursor(seat.pointer, seat.enterSerial, nullptr, 0, 0);
    }
}

void Place(wl_fixed_t sx, wl_fixed_t sy) {
    const double lx = wl_fixed_to_double(sx), ly = wl_fixed_to_double(sy);
    const WlOutput* output = seat.pointerOver != nullptr ? seat.pointerOver->output : nullptr;
    // Example: a surface x of 10.5 on an output at x 1920 gives a desktop x of 1930.5 and a local
    // x of 10.
    seat.x = lx + (output != nullptr ? output->x : 0);
    seat.y = ly + (output != nullptr ? output->y : 0);
    seat.localX = static_cast<int>(std::floor(lx));
    seat.localY = static_cast<int>(std::floor(ly));
}

void PointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t sx,
                  wl_fixed_t sy) {
    seat.pointerOver = WindowOf(surface);
    seat.enterSerial = serial;
    Place(sx, sy);
    HideIfAsked();
    // The first enter after the seat is bound queues no message; it only reports the starting
    // position to pointerFound.
    if (!seat.positionKnown) {
        seat.positionKnown = true;
        if (pointerFound != nullptr) {
            int x = 0, y = 0;
            WlInputPointerPosition(&x, &y);
            pointerFound(x, y);
        }
        return;
    }
    // Entering from another surface (the next output) is a move too.
    if (seat.pointerOver != nullptr) {
        MessageQueueInput(seat.pointerOver->hwnd, WM_MOUSEMOVE, 0,
                          MAKELPARAM(seat.localX, seat.localY));
    }
}

void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    // Motion is ignored until the next enter.
    seat.pointerOver = nullptr;
}

void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy) {
    if (seat.pointerOver == nullptr) {
        return;
    }
    Place(sx, sy);
    MessageQueueInput(seat.pointerOver->hwnd, WM_MOUSEMOVE, 0,
                      MAKELPARAM(seat.localX, seat.localY));
}

void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    // Releases are dropped; only presses become messages.
    if (seat.pointerOver == nullptr || state != WL_POINTER_BUTTON_STATE_PRESSED) {
        return;
    }
    UINT message = WM_MBUTTONDOWN;  // the middle and every further button
    if (button == BTN_LEFT) {
        message = WM_LBUTTONDOWN;
    } else if (button == BTN_RIGHT) {
        message = WM_RBUTTONDOWN;
    }
    MessageQueueInput(seat.pointerOver->hwnd, message, 0, MAKELPARAM(seat.localX, seat.localY));
}

// The listener tables are filled in full, so events that are not used get empty handlers.
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120,
};

void KeyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    // Any key counts; the key map is not needed.
    close(fd);
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    // The keys already held when the surface appears (the Return that
    // started it) are not presses.
    seat.keyboardFocus = WindowOf(surface);
}

void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    seat.keyboardFocus = nullptr;
}

void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    if (seat.keyboardFocus == nullptr || state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        return;
    }
    // The evdev code; Esc under its virtual-key name, which the test window reads.
    const WPARAM code = key == KEY_ESC ? VK_ESCAPE : 0x100u + key;
    MessageQueueInput(seat.keyboardFocus->hwnd, WM_KEYDOWN, code, 0);
}

void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {
    KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
    KeyboardKey,    KeyboardModifiers, KeyboardRepeatInfo,
};

void ReleasePointer() {
    if (seat.pointer != nullptr) {
        // The release request is used where the version has it; otherwise the proxy is only freed
        // on the client side.
        if (wl_pointer_get_version(seat.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(seat.pointer);
        } else {
            wl_pointer_destroy(seat.pointer);
        }
    }
    seat.pointer = nullptr;
    seat.pointerOver = nullptr;
}

void ReleaseKeyboard() {
    if (seat.keyboard != nullptr) {
        if (wl_keyboard_get_version(seat.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(seat.keyboard);
        } else {
            wl_keyboard_destroy(seat.keyboard);
        }
    }
    seat.keyboard = nullptr;
    seat.keyboardFocus = nullptr;
}

void Capabilities(void*, wl_seat* s, uint32_t caps) {
    const bool wantPointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool wantKeyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    // Each device is created only once; a repeated capabilities event with the same bits leaves it
    // in place, and a cleared bit releases it.
    if (wantPointer && seat.pointer == nullptr) {
        seat.pointer = wl_seat_get_pointer(s);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, nullptr);
    }
    if (wantKeyboard && seat.keyboard == nullptr) {
        seat.keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, nullptr);
    }
    if (!wantPointer) {
        ReleasePointer();
    }
    if (!wantKeyboard) {
        ReleaseKeyboard();
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {Capabilities, SeatName};

}  // namespace

void WlInputAddSeat(uint32_t globalName, uint32_t version) {
    if (seat.seat != nullptr) {
        return;  // one seat drives the saver
    }
    seat.globalName = globalName;
    // Capped at version 5, whatever the compositor offers.
    seat.seat = static_cast<wl_seat*>(wl_registry_bind(
        wlClient.registry, globalName, &wl_seat_interface, version < 5 ? version : 5));
    wl_seat_add_listener(seat.seat, &kSeatListener, nullptr);
}

void WlInputRemoveSeat(uint32_t globalName) {
    // The removal of any other global's name leaves the seat alone.
    if (seat.seat != nullptr && seat.globalName == globalName) {
        WlInputRelease();
    }
}

void WlInputRelease() {
    ReleasePointer();
    ReleaseKeyboard();
    if (seat.seat != nullptr) {
        if (wl_seat_get_version(seat.seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat.seat);
        } else {
            wl_seat_destroy(seat.seat);
        }
    }
    // The reset also clears positionKnown, so the next seat's first enter reports its starting
    // position again.
    seat = Seat{};
}

// Clears the references to this window so that later events cannot reach it through a stale
// pointer.
void WlInputForgetWindow(const WlLayerWindow* window) {
    if (seat.pointerOver == window) {
        seat.pointerOver = nullptr;
    }
    if (seat.keyboardFocus == window) {
        seat.keyboardFocus = nullptr;
    }
}

void WlInputHidePointer(bool hide) {
    hidePointer = hide;
    // Takes effect at once if the pointer is already over a surface, otherwise on its next enter.
    HideIfAsked();
}

// Gives the floored desktop-wide position; before any enter that is 0,0 and the result is false.
bool WlInputPointerPosition(int* x, int* y) {
    *x = static_cast<int>(std::floor(seat.x));
    *y = static_cast<int>(std::floor(seat.y));
    return seat.positionKnown;
}

// Called only on the first pointer enter after the seat is bound.
void WlInputSetPointerFound(void (*found)(int x, int y)) {
    pointerFound = found;
}
