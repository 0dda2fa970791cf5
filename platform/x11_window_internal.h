#pragma once

#include <X11/Xlib.h>

#include "platform/messages.h"
#include "platform/x11_connection_internal.h"
#include "platform/x11_window.h"
#include "platform/x11_window_table_internal.h"

// Shared by the X11 layer's files (the connection and its error traps, key
// translation, events, windows); not for use outside them.

namespace x11_internal {

// The Windows virtual-key code of a key symbol.
WPARAM VirtualKey(KeySym sym);
// Queues WM_KEYDOWN (or WM_SYSKEYDOWN) and the WM_CHAR messages of a key press.
void TranslateKey(HWND hwnd, XKeyEvent* event);

}  // namespace x11_internal
