#pragma once

#include <X11/Xlib.h>

#include "platform/messages.h"
#include "platform/window_services.h"
#include "platform/x11_connection.h"
#include "platform/x11_window_table.h"

// The X11 stand-in for the saver's windows: the connection, windows created
// or adopted, their X events as messages, the cursor and the screen.

// The window, cursor, screen and GL services over X11 and GLX.
const WindowServices* X11WindowServices();
// The message source that turns X events into messages.
const MessageSource* X11MessageSource();

// The saver's own top-level windows (full screen and test window; not a
// preview child nor an adopted window), which system-wide notices reach.
int X11TopLevelWindows(HWND* out, int max);
