#pragma once

// Gives every GTK window of the process the program's icon (the window
// manager's and the taskbar's), from the sizes embedded at build time.
// Call after GTK is initialised.
void GtkUseAppIcon();
