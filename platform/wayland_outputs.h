#pragma once

// The outputs of the Wayland compositor named by WAYLAND_DISPLAY, read with
// a short-lived wl_registry client: each wl_output's name (version 4), its
// position and its current mode in pixels.

#include <string>
#include <vector>

#include "platform/desktop_background.h"

// The outputs, or an empty list with the reason. Never waits more than a
// few seconds on the compositor.
std::vector<BackgroundPicture> WaylandListOutputs(std::string* error);
