/*
 * Turns X events for the windows in the windows table into queued window messages, and offers them
 * to the queue as a MessageSource. Poll drains every event already read or waiting. Wait flushes,
 * blocks on the connection's descriptor up to the timeout if nothing is queued, then drains.
 * Events for windows not in the table are used only to resize previews when their parent is
 * reconfigured. NativeDestroy and SetText act on the X window behind a handle, leaving adopted or
 * vanished windows alone.
 */
#include <X11/Xutil.h>
#include <poll.h>

#include "platform/x11_window.h"
#include "platform/x11_window_internal.h"

// X events as messages: the message source the queue polls and waits on.

using namespace x11_internal;

namespace {

bool Focusing(const XFocusChangeEvent& e) {
    // Grabs and focus moving among the window's own parts change nothing.
    return e.mode == NotifyNormal || e.mode == NotifyWhileGrabbed
               ? e.detail != NotifyInferior && e.detail != NotifyPointer
               : false;
}

// A preview fills its parent: when the parent's size changes, so does the
// preview's, and the preview's own ConfigureNotify then reports it.
void FollowParent(const XConfigureEvent& e) {
    for (auto& [hwnd, w] : windows) {
        // The size is clamped to at least 1 because X rejects zero sizes. The trap absorbs errors
        // if the child or parent has already vanished.
        if (w.kind == kWindowChild && w.parent == e.window && !w.gone) {
            X11BeginTrap();
            XResizeWindow(dpy, w.window, static_cast<unsigned>(e.width > 0 ? e.width : 1),
                          static_cast<unsigned>(e.height > 0 ? e.height : 1));
            X11EndTrap();
        }
    }
}

void Translate(XEvent* event) {
    // The X window id serves as the HWND.
    HWND hwnd = static_cast<HWND>(event->xany.window);
    XWin* w = Find(hwnd);
    if (w == nullptr) {
        if (event->type == ConfigureNotify) {
            FollowParent(event->xconfigure);
        }
        return;
    }
    switch (event->type) {
        case Expose:
            // Only the last Expose in a series (count 0) queues a paint, so each series gives one
            // repaint.
            if (event->xexpose.count == 0) {
                MessageQueuePaint(hwnd);
            }
            break;
        case ConfigureNotify:
            // Only a real size change of the window itself is reported; a ConfigureNotify for
            // another window delivered to this one is ignored.
            if (event->xconfigure.window == w->window &&
                (event->xconfigure.width != w->width || event->xconfigure.height != w->height)) {
                w->width = event->xconfigure.width;
                w->height = event->xconfigure.height;
                MessageQueueInput(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
            }
            break;
        case UnmapNotify:
            // A managed window is unmapped when it is iconified.
            if (w->kind == kWindowTopLevel && event->xunmap.window == w->window && !w->minimized) {
                w->minimized = true;
                MessageQueueInput(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            break;
        case MapNotify:
            // Restoring reports the size last recorded, because the map itself carries none.
            if (w->minimized && event->xmap.window == w->window) {
                w->minimized = false;
                MessageQueueInput(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
            }
            break;
        case KeyPress:
            TranslateKey(hwnd, &event->xkey);
            break;
        case ButtonPress: {
            unsigned b = event->xbutton.button;
            LPARAM at = MAKELPARAM(event->xbutton.x, event->xbutton.y);
            if (b == Button1) {
                MessageQueueInput(hwnd, WM_LBUTTONDOWN, 0, at);
            } else if (b == Button2) {
                MessageQueueInput(hwnd, WM_MBUTTONDOWN, 0, at);
            } else if (b == Button3) {
                MessageQueueInput(hwnd, WM_RBUTTONDOWN, 0, at);
            } else if (b == Button4 || b == Button5) {
                // The wheel delta goes in wParam's high word: +120 for button 4 and -120 for
                // button 5 (0xFF88 as 16 bits), shifted left by 16.
                WPARAM delta =
                    static_cast<WPARAM>(static_cast<uint16_t>(b == Button4 ? 120 : -120));
                MessageQueueInput(hwnd, WM_MOUSEWHEEL, delta << 16, at);
            }
            // Buttons 6 and up (sideways wheel, extra buttons) mean nothing.
            break;
        }
        case MotionNotify:
            MessageQueueInput(hwnd, WM_MOUSEMOVE, 0,
                              MAKELPARAM(event->xmotion.x, event->xmotion.y));
            break;
        case FocusIn:
            // WM_ACTIVATE is queued before WM_ACTIVATEAPP, for both gaining and losing focus.
            if (Focusing(event->xfocus)) {
                MessageQueueInput(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
                MessageQueueInput(hwnd, WM_ACTIVATEAPP, 1, 0);
            }
            break;
        case FocusOut:
            if (Focusing(event->xfocus)) {
                MessageQueueInput(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
                MessageQueueInput(hwnd, WM_ACTIVATEAPP, 0, 0);
            }
            break;
        case ClientMessage:
            // The window manager's close request becomes WM_CLOSE, leaving the window procedure to
            // decide whether to destroy the window.
            if (event->xclient.message_type == wmProtocols &&
                static_cast<Atom>(event->xclient.data.l[0]) == wmDeleteWindow) {
                MessageQueueInput(hwnd, WM_CLOSE, 0, 0);
            }
            break;
        case DestroyNotify:
            if (event->xdestroywindow.window == w->window) {
                // Destroyed from outside (a preview parent or a daemon went away).
                w->gone = true;
                DestroyWindow(hwnd);
            }
            break;
        default:
            break;
    }
}

void Poll() {
    // Loops until XPending reports nothing left, translating each event in the order received.
    while (dpy != nullptr && XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        Translate(&event);
    }
}

void Wait(int timeoutMs) {
    if (dpy == nullptr) {
        return;
    }
    // Requests made since the last wait are flushed before blocking. If events are already queued,
    // the poll is skipped so they are handled without waiting.
    XFlush(dpy);
    if (XPending(dpy) == 0) {
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
    }
    Poll();
}

void NativeDestroy(HWND hwnd) {
    XWin* w = Find(hwnd);
    if (w == nullptr) {
        return;
    }
    // An adopted window belongs to another program: only the event selection is withdrawn. The
    // record is erased in every case.
    if (!w->gone) {
        X11BeginTrap();
        if (w->kind == kWindowAdopted) {
            XSelectInput(dpy, w->window, 0);  // the window is its owner's
        } else {
            XDestroyWindow(dpy, w->window);
        }
        X11EndTrap();
    }
    windows.erase(hwnd);
}

void SetText(HWND hwnd, const char* text) {
    XWin* w = Find(hwnd);
    // Adopted and vanished windows keep their titles; a null text is stored as an empty title.
    if (w != nullptr && w->kind != kWindowAdopted && !w->gone) {
        XStoreName(dpy, w->window, text != nullptr ? text : "");
    }
}

const MessageSource kSource = {Poll, Wait, NativeDestroy, SetText};

}  // namespace

const MessageSource* X11MessageSource() {
    return &kSource;
}
