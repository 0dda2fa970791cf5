#pragma once

#include <X11/Xlib.h>

#include <map>

#include "platform/messages.h"
#include "platform/window_services.h"
#include "platform/x11_window_table.h"

// The table of the saver's X11 windows, shared by the X11 layer's files; not
// for use outside them.

namespace x11_internal {

struct XWin {
    Window window = 0;
    WindowKind kind = kWindowTopLevel;
    bool gone = false;
    bool minimized = false;
    int width = 0;
    int height = 0;
    VisualID visual = 0;
    int depth = 0;
    int format = 0;
    bool inputPending = false;  // full screen: take the input at the first frame
    Window parent = 0;          // preview: the window it fills, followed when resized
};

extern std::map<HWND, XWin> windows;

XWin* Find(HWND hwnd);

}  // namespace x11_internal
