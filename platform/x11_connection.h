#pragma once

#include <X11/Xlib.h>

// The one connection to the X server, and traps for the errors of calls on
// windows of other programs, which may vanish at any moment.

// Opens the display named by DISPLAY; 1 on success. Installs an error
// handler that records errors instead of ending the program.
int X11Open();
Display* X11Display();

// Errors between the two calls are caught; X11EndTrap returns 1 if one came.
void X11BeginTrap();
int X11EndTrap();
