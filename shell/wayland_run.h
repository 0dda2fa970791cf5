#pragma once

// The saver on a Wayland compositor with the layer shell: one layer surface
// per output, each with its own picture, drawn when the compositor asks for
// a frame. Two ways to run:
//   background  the desktop's background (or a locker's), until SIGTERM or
//               SIGINT; no keyboard, input leaves it alone;
//   saver       over everything with the keyboard, ended by a key, a button
//               or the pointer moved past the threshold, as the `s` run is.

enum WaylandRunMode {
    WAYLAND_BACKGROUND,
    WAYLAND_SAVER,
};

// Exit status of a Wayland run.
constexpr int kWaylandExitDone = 0;        // ended as asked (signal, input)
constexpr int kWaylandExitNoSession = -1;  // no WAYLAND_DISPLAY: the usage status
constexpr int kWaylandExitFailed = 1;      // no compositor, no layer shell, no EGL, lost compositor

// Runs the mode with the scene's hooks; prints one line naming the cause of
// any failure on standard error (program: ...). Returns the exit status.
int WaylandRun(WaylandRunMode mode, const char* program);
