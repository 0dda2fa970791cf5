#pragma once

#include <X11/Xlib.h>

// The connection's state, shared by the X11 layer's files.

namespace x11_internal {

extern Display* dpy;  // the one connection, opened by X11Open
extern Atom wmProtocols;
extern Atom wmDeleteWindow;

}  // namespace x11_internal
