#pragma once

#include <X11/Xlib.h>

#include <map>

#include "platform/messages.h"
#include "platform/x11_connection_internal.h"
#include "platform/x11_window.h"

// Shared by the X11 layer's files (the connection and its error traps, key
// translation, events, windows); not for use outside them.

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

// The Windows virtual-key code of a key symbol.
WPARAM VirtualKey(KeySym sym);
// Queues WM_KEYDOWN (or WM_SYSKEYDOWN) and the WM_CHAR messages of a key press.
void TranslateKey(HWND hwnd, XKeyEvent* event);

}  // namespace x11_internal
