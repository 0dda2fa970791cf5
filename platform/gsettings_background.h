#pragma once

// The wallpaper of the desktops that keep it in GSettings (dconf): GNOME,
// Cinnamon and MATE. One picture is shown on every monitor there.

#include <string>

#include "platform/desktop_background.h"

enum GSettingsDesktop { kGSettingsGnome, kGSettingsCinnamon, kGSettingsMate };

// Sets the picture (zoomed to fill) and writes the change through before
// returning. Fills `previous` with the values replaced. Returns 1, or 0 with
// what failed in `error` (no session bus, the schema not installed, ...).
int GSettingsSetBackground(GSettingsDesktop desktop, const std::string& picture,
                           BackgroundSettings* previous, std::string* error);

// Gives the keys in `previous` their values back when the picture key still
// names one of the pictures in `pictureFolder`; a setting changed since is
// left alone. Returns 1, or 0 with what failed.
int GSettingsRestoreBackground(GSettingsDesktop desktop, const BackgroundSettings& previous,
                               const std::string& pictureFolder, std::string* error);
