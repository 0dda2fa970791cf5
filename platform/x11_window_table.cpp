/*
 * Holds the map from HWND to XWin that the X11 files share. It gives code outside those files
 * copies of a window's server facts and access to its pixel format.
 */
#include "platform/x11_window_table.h"

#include "platform/x11_window_table_internal.h"

namespace x11_internal {

std::map<HWND, XWin> windows;

XWin* Find(HWND hwnd) {
    auto it = windows.find(hwnd);
    // The pointer stays valid until that entry is erased from the map.
    return it == windows.end() ? nullptr : &it->second;
}

}  // namespace x11_internal

using namespace x11_internal;

int X11GetWindowInfo(HWND hwnd, X11WindowInfo* info) {
    XWin* w = Find(hwnd);
    // info is left untouched for a window not in the table.
    if (w == nullptr) {
        return 0;
    }
    info->window = w->window;
    info->visual = w->visual;
    info->depth = w->depth;
    info->width = w->width;
    info->height = w->height;
    info->gone = w->gone;
    return 1;
}

int X11GetWindowFormat(HWND hwnd) {
    XWin* w = Find(hwnd);
    return w != nullptr ? w->format : 0;
}

// Windows not in the table are ignored.
void X11SetWindowFormat(HWND hwnd, int format) {
    XWin* w = Find(hwnd);
    if (w != nullptr) {
        w->format = format;
    }
}
