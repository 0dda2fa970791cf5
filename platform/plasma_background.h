#pragma once

// KDE Plasma's wallpaper and lock-screen picture. The desktop's is set by a
// script run in plasmashell over D-Bus (org.kde.PlasmaShell.evaluateScript),
// the lock screen's in kscreenlockerrc.

#include <string>

#include "platform/desktop_background.h"

// The script that gives each Plasma desktop the org.kde.image wallpaper
// with its screen's picture (screen k: pictures[k], the first for others).
std::string PlasmaWallpaperScript(const std::vector<BackgroundPicture>& pictures);

// Runs the script in plasmashell. Returns 1, or 0 with what failed.
int PlasmaSetBackground(const std::vector<BackgroundPicture>& pictures, std::string* error);

// The lock screen's picture in `configFolder`/kscreenlockerrc, with
// kwriteconfig6 or kwriteconfig5 when installed, else by rewriting the file
// in place of the old one. `previous` receives the value replaced ("" when
// none). Returns 1, or 0 with what failed.
int PlasmaSetLockScreen(const std::string& configFolder, const std::string& picture,
                        BackgroundSettings* previous, std::string* error);

// Puts back the lock screen's recorded picture while the file still names
// one of the pictures in `pictureFolder`.
int PlasmaRestoreLockScreen(const std::string& configFolder, const BackgroundSettings& previous,
                            const std::string& pictureFolder, std::string* error);

// The Image line of kscreenlockerrc's [Greeter][Wallpaper][org.kde.image][General]
// group in `text` set to `value` (the group added when missing); the old value in `old`.
std::string PlasmaLockScreenConfig(const std::string& text, const std::string& value,
                                   std::string* old);
