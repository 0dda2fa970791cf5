#pragma once

#include <string>
#include <vector>

#include "platform/desktop_background.h"
#include "tools/wallpaper/wallpaper_desktop.h"
#include "tools/wallpaper/wallpaper_options.h"

// One run of nocturo-wallpaper: the monitors found, one picture drawn for
// each and handed to the desktop.

// The size drawn when nothing tells the monitors' sizes.
constexpr int kWallpaperFallbackWidth = 1920;
constexpr int kWallpaperFallbackHeight = 1080;

// The monitors to draw for on a desktop: sway's outputs, or the Wayland
// compositor's, or the X server's (the root window's always), or one of the
// fallback size;
// all of the --size given. GNOME, Cinnamon and MATE show one picture on
// every monitor: the largest monitor alone. Never empty.
std::vector<BackgroundPicture> WallpaperMonitors(WallpaperDesktop desktop,
                                                 const WallpaperOptions& options);

// Draws the pictures and hands them over (or writes --output alone).
// Returns 0 on success, or 1 with one line naming the desktop and what failed
// in `error`; pictures drawn stay on disk.
int WallpaperSet(const WallpaperOptions& options, std::string* error);

// Puts back the wallpaper recorded before Nocturo's, for the desktop named
// (every recorded desktop when none is named). Returns 0, or 1 with the
// failure in `error`.
int WallpaperRestore(const WallpaperOptions& options, std::string* error);
