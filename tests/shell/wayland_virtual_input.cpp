// Input devices for a headless compositor, which has none: a virtual
// pointer (zwlr_virtual_pointer_manager_v1) and a virtual keyboard
// (zwp_virtual_keyboard_manager_v1), so that the seat offers both to
// clients. Driven by the lines read from standard input: "m DX DY" moves
// the pointer, "b CODE" presses and releases a button, "k CODE" a key (evdev
// codes). Prints "ready" once the devices exist; ends at the end of its input.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// The four interfaces, written out here for the requests used, in the
// protocols' order (so the opcodes are theirs): pointer motion 0, button 2,
// frame 4, destroy 8; keyboard keymap 0, key 1, destroy 3; each manager's
// create request 0.
extern const wl_interface kVirtualPointer;
extern const wl_interface kVirtualKeyboard;
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* kCreatePointerTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_interface* kCreateKeyboardTypes[] = {&wl_seat_interface, &kVirtualKeyboard};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},   {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},       {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9,
                                      kPointerRequests,          0, nullptr};
const wl_message kPointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreatePointerTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kPointerManager = {"zwlr_virtual_pointer_manager_v1", 1, 2,
                                      kPointerManagerRequests,           0, nullptr};
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes},
    {"key", "uuu", kNoTypes},
    {"modifiers", "uuuu", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 4,
                                       kKeyboardRequests,         0, nullptr};
const wl_message kKeyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", kCreateKeyboardTypes},
};
const wl_interface kKeyboardManager = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                       kKeyboardManagerRequests,          0, nullptr};

// The system's US layout, compiled by the compositor.
const char kKeymap[] =
    "xkb_keymap { xkb_keycodes { include \"evdev+aliases(qwerty)\" }; "
    "xkb_types { include \"complete\" }; xkb_compat { include \"complete\" }; "
    "xkb_symbols { include \"pc+us+inet(evdev)\" }; };";

wl_proxy* pointerManager = nullptr;
wl_proxy* keyboardManager = nullptr;
wl_seat* seat = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, kPointerManager.name) == 0) {
        pointerManager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kPointerManager, 1));
    } else if (std::strcmp(interface, kKeyboardManager.name) == 0) {
        keyboardManager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kKeyboardManager, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener = {Global, GlobalRemove};

// The key map in a memory file, as the protocol passes it.
int KeymapFile() {
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const size_t size = sizeof kKeymap;  // with its terminating zero
    if (fd < 0 || write(fd, kKeymap, size) != static_cast<ssize_t>(size)) {
        return -1;
    }
    return fd;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("no Wayland display\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, nullptr);
    wl_display_roundtrip(display);
    if (pointerManager == nullptr || keyboardManager == nullptr || seat == nullptr) {
        std::fputs("the compositor has no virtual pointers or keyboards\n", stderr);
        return 1;
    }
    wl_proxy* pointer =
        wl_proxy_marshal_constructor(pointerManager, 0, &kVirtualPointer, nullptr, nullptr);
    wl_proxy* keyboard =
        wl_proxy_marshal_constructor(keyboardManager, 0, &kVirtualKeyboard, seat, nullptr);
    const int keymap = KeymapFile();
    if (keymap < 0) {
        std::fputs("cannot write the key map\n", stderr);
        return 1;
    }
    wl_proxy_marshal(keyboard, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap,
                     static_cast<uint32_t>(sizeof kKeymap));
    close(keymap);
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    uint32_t time = 0;
    char what = 0;
    while (std::scanf(" %c", &what) == 1) {
        time += 16;
        double dx = 0, dy = 0;
        unsigned code = 0;
        if (what == 'm' && std::scanf("%lf %lf", &dx, &dy) == 2) {
            wl_proxy_marshal(pointer, 0, time, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            wl_proxy_marshal(pointer, 4);
        } else if (what == 'b' && std::scanf("%u", &code) == 1) {
            for (uint32_t state : {1u, 0u}) {
                wl_proxy_marshal(pointer, 2, time, code, state);
                wl_proxy_marshal(pointer, 4);
            }
        } else if (what == 'k' && std::scanf("%u", &code) == 1) {
            for (uint32_t state : {1u, 0u}) {
                wl_proxy_marshal(keyboard, 1, time, code, state);
            }
        } else {
            break;
        }
        wl_display_roundtrip(display);
    }
    wl_proxy_marshal(keyboard, 3);
    wl_proxy_destroy(keyboard);
    wl_proxy_marshal(pointer, 8);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(pointerManager, 1);
    wl_proxy_destroy(pointerManager);
    wl_proxy_destroy(keyboardManager);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
