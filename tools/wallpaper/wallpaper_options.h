#pragma once

#include <cstdint>
#include <string>

// The command line of nocturo-wallpaper:
//   nocturo-wallpaper [--desktop NAME] [--size WxH] [--at INSTANT] [--output FILE.png]
//   nocturo-wallpaper --every MINUTES [--desktop NAME] [--size WxH]
//   nocturo-wallpaper --enable | --disable | --restore
//   nocturo-wallpaper --help | --version
enum WallpaperAction {
    kWallpaperSet,      // draw and hand over once (the timer's run)
    kWallpaperEnable,   // switch the timer on
    kWallpaperDisable,  // switch the timer off
    kWallpaperRestore,  // put back the wallpaper the desktop had before
};

struct WallpaperOptions {
    WallpaperAction action = kWallpaperSet;
    std::string desktop;  // as given to --desktop; "" finds it from the session
    bool hasSize = false;
    int32_t width = 0;
    int32_t height = 0;
    std::string output;        // --output: only write this picture
    bool hasTime = false;      // --at: the sky of this instant instead of now
    int64_t time = 0;          // seconds since 1970 UTC
    int32_t everyMinutes = 0;  // --every: again and again in the foreground
    bool help = false;
    bool version = false;
};

constexpr int32_t kWallpaperMaxEveryMinutes = 24 * 60;

// Fills `options` from argv[1 ...]. Returns 1 when the command line is good,
// else 0 with a one-line reason in `error`.
int ParseWallpaperOptions(int argc, const char* const* argv, WallpaperOptions& options,
                          std::string& error);

const char* WallpaperUsage();
const char* WallpaperHelp();
