#pragma once

// Where the wallpaper pictures and the record of the desktop's earlier
// wallpaper are kept.
//
// Each monitor's picture alternates between two names
// (wallpaper-NAME-a.png, wallpaper-NAME-b.png): desktops that see the same
// path again keep showing the picture they cached, so every refresh hands
// over the other name. A picture is written whole beside its name and
// renamed into place.

#include <string>

#include "platform/desktop_background.h"

// $XDG_CACHE_HOME/nocturo, or ~/.cache/nocturo; "" when neither is known.
std::string WallpaperPictureFolder();

// The record of the settings replaced: $XDG_STATE_HOME/nocturo/wallpaper-previous
// (~/.local/state/nocturo/wallpaper-previous); "" when neither is known.
std::string WallpaperRecordPath();

// The monitor's name made safe for a file name ("HDMI-1" stays, "" -> "monitor").
std::string WallpaperMonitorKey(const std::string& monitor);

// The path the next picture for a monitor goes to in `folder`: the one of
// the two names not written last.
std::string WallpaperNextPicture(const std::string& folder, const std::string& monitorKey);

// Makes a folder and its parents (mode 0700 for new ones). Returns 1, or 0
// with the reason.
int WallpaperMakeFolder(const std::string& folder, std::string* error);

// The settings recorded for a desktop (its title as the record's key).
BackgroundSettings WallpaperReadRecord(const std::string& path, const std::string& desktop);

// Records a desktop's settings as they were before Nocturo's picture. Each
// setting is recorded when it does not name one of the pictures (the first
// run, or a wallpaper the person chose since); one that does keeps what was
// recorded, and so do the companions of such a picture. Returns 1, or 0
// with the reason.
int WallpaperWriteRecord(const std::string& path, const std::string& desktop,
                         const BackgroundSettings& settings, const std::string& pictureFolder,
                         std::string* error);

// Drops a desktop's settings from the record once they are put back.
int WallpaperForgetRecord(const std::string& path, const std::string& desktop, std::string* error);
