#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene_options.h"
#include "tools/utc_instant.h"

// The command line of nocturo-snapshot:
//   nocturo-snapshot [--at YYYY-MM-DDTHH:MM:SSZ] [--lat DEG] [--lon DEG] [--size WxH]
//                    [--preview] [--frames N] [--no-stars] [--no-text] [--sky-view]
//                    [--moon-facts] [--texture PATH] [--icon] -o FILE.png
//   nocturo-snapshot --help | --version
struct SnapshotOptions {
    bool hasTime = false;
    int64_t time = 0;  // seconds since 1970 UTC; the clock stands still here
    bool hasLatitude = false;
    double latitude = 0;
    bool hasLongitude = false;
    double longitude = 0;
    int32_t width = 1280;  // 5:4 like the scene's world, so the Moon is round
    int32_t height = 1024;
    bool preview = false;
    int32_t frames = 1;
    bool noStars = false;
    bool noText = false;
    bool skyView = false;       // turn SkyView on whatever the store holds
    bool moonFacts = false;     // turn ShowMoonFacts on whatever the store holds
    bool icon = false;          // the Moon alone cut out as a square icon (--size NxN)
    bool stillPicture = false;  // a wallpaper's clock: to the minute (not on the command line)
    bool hasTexture = false;
    std::string texture;
    std::string output;
    bool help = false;     // -h, --help: print the help, draw nothing
    bool version = false;  // --version
};

constexpr int32_t kSnapshotMaxFrames = 100000;
// The largest picture, in pixels: 7680 x 4320 (8K UHD). Drawing takes some
// 18 bytes a pixel (the pbuffer and Mesa's buffers behind it, the read-back
// copies, the PNG rows), about 650 MB at this size; see docs/scene.md.
constexpr int64_t kSnapshotMaxPixels = 7680LL * 4320LL;
// The longest picture path the scene can hold (its buffer less the ending zero).
constexpr size_t kSnapshotMaxTexturePath = kSceneTexturePathSize - 1;

// Fills `options` from argv[1 ...]. Returns 1 when the command line is good,
// else 0 with a one-line reason in `error`.
int ParseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                         std::string& error);

// A whole decimal number from `low` to `high`, nothing before or after it.
// Returns 1, or 0 for anything else.
int ParseToolInteger(const char* text, long low, long high, long& value);

// A picture size "WxH", each side 1 to kOffscreenMaxSide. Returns 1, or 0.
int ParsePictureSize(const char* text, int32_t& width, int32_t& height);

// The value of a --size option read into width and height: "" when it is a
// size of at most kSnapshotMaxPixels pixels, else what is wrong with it (a
// phrase starting "--size", for the tool's own prefix).
std::string PictureSizeProblem(const char* text, int32_t& width, int32_t& height);

// The usage line.
const char* SnapshotUsage();
// The help text after the usage line: what the tool does, every option, an example.
const char* SnapshotHelp();
