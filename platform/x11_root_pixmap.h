#pragma once

// The root window's background on X11 desktops without a wallpaper service
// of their own, set as xsetroot and feh do: a pixmap kept after the program
// ends, named by the _XROOTPMAP_ID and ESETROOT_PMAP_ID properties that
// compositors and pseudo-transparent programs read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_background.h"

// The monitors of the display named by DISPLAY (RandR's names where it
// gives them, "" otherwise), or an empty list with the reason.
std::vector<BackgroundPicture> X11ListMonitors(std::string* error);

// One monitor's picture: RGBA rows from the top, placed at its rectangle.
struct RootPicture {
    BackgroundPicture place;
    const std::vector<uint8_t>* rgba = nullptr;
};

// Makes the root window's background from the pictures, frees the pixmap
// an earlier setter left and names the new one. Returns 1, or 0 with what
// failed.
int X11SetRootBackground(const std::vector<RootPicture>& pictures, std::string* error);
