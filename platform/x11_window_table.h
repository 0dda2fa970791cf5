#pragma once

#include <X11/Xlib.h>

#include "platform/messages.h"

// The saver's X11 windows as the GLX and palette parts see them: what each
// window is on the server and the pixel format set on it.

struct X11WindowInfo {
    Window window = 0;
    VisualID visual = 0;
    int depth = 0;
    int width = 0, height = 0;  // the size last reported by the server
    bool gone = false;          // destroyed by someone else
};
// 1 when hwnd is a window of the saver (created or adopted).
int X11GetWindowInfo(HWND hwnd, X11WindowInfo* info);
// The pixel format set on the window (0: none) and setting it.
int X11GetWindowFormat(HWND hwnd);
void X11SetWindowFormat(HWND hwnd, int format);
