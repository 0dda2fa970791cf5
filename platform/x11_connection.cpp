#include "platform/x11_connection.h"

#include <unistd.h>

#include "platform/x11_connection_internal.h"

// The connection to the X server and the traps that turn the errors of
// calls on other programs' windows into results.

namespace x11_internal {

Display* dpy = nullptr;
Atom wmProtocols = None;
Atom wmDeleteWindow = None;

}  // namespace x11_internal

using namespace x11_internal;

namespace {

int trapDepth = 0;
int trappedError = 0;

int OnXError(Display*, XErrorEvent* event) {
    // Windows of other programs may vanish at any moment (a daemon's window,
    // a preview parent); the errors that follow are expected and harmless.
    trappedError = event->error_code;
    return 0;
}

int OnXIOError(Display*) {
    // The display went away: nothing is left to draw on. Only
    // async-signal-safe calls here; Xlib must not be entered again.
    static const char kMessage[] = "Nocturo.scr: the connection to the X server was lost\n";
    ssize_t ignored = write(2, kMessage, sizeof kMessage - 1);
    (void)ignored;
    _exit(1);
}

}  // namespace

int X11Open() {
    if (dpy != nullptr) {
        return 1;
    }
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        return 0;
    }
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
    wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    return 1;
}

Display* X11Display() {
    return dpy;
}
void X11BeginTrap() {
    if (trapDepth++ == 0) {
        XSync(dpy, False);
        trappedError = 0;
    }
}

int X11EndTrap() {
    XSync(dpy, False);
    int error = trappedError;
    if (--trapDepth == 0) {
        trappedError = 0;
    }
    return error != 0 ? 1 : 0;
}
