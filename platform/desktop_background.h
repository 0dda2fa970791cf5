#pragma once

// What every desktop's wallpaper route takes and gives: the pictures drawn
// for its monitors, and the settings it replaced, so that they can be put
// back later.

#include <string>
#include <vector>

// One finished picture for one monitor.
struct BackgroundPicture {
    std::string monitor;  // the display server's name for it ("HDMI-1"), or "" when unknown
    std::string path;     // an absolute path of a complete PNG file
    int x = 0, y = 0;     // where the monitor stands on the desktop, pixels
    int width = 0, height = 0;
};

// One setting as the desktop held it before the picture: its key and its
// value in the desktop's own text form (GVariant text for GSettings and
// xfconf, the line's value for configuration files).
struct BackgroundSetting {
    std::string key;
    std::string value;  // "" for a setting the desktop did not hold before
    // A setting that goes with the picture (how it is fitted): worth
    // recording only together with a picture that is not Nocturo's.
    bool companion = false;
};
using BackgroundSettings = std::vector<BackgroundSetting>;

// True when a setting's value names one of the wallpaper pictures, given the
// pictures' folder (as a path; file URIs of it are recognised too).
bool BackgroundNamesPicture(const std::string& value, const std::string& pictureFolder);

// A file:// URI of an absolute path, escaped as URIs want.
std::string BackgroundFileUri(const std::string& path);
