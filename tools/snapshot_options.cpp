/*
 * Turns nocturo-snapshot's command line into a SnapshotOptions, or into a one-line reason for the
 * first bad word. ParseSnapshotOptions resets the options and walks argv with getopt_long, handing
 * each value to a checker: ParseNumber for degrees, ParseToolInteger for counts,
 * PictureSizeProblem over ParsePictureSize for sizes, and ParseUtcInstant for instants. Checks
 * that depend on several options, such as leftover words, help or version, a square icon and the
 * required output, run only after the loop. The usage and help texts are fixed strings for the
 * caller to print.
 */
#include "tools/snapshot_options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/egl_offscreen.h"

namespace {

// Reads a decimal floating number from low to high inclusive, with nothing after it. Empty text,
// trailing characters, overflow, infinity or NaN return 0 and leave value as it was. For example,
// "45.5" against -90..90 gives 45.5, while "91" and "45x" both give 0.
int ParseNumber(const char* text, double low, double high, double& value) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    // errno is cleared first, so an error left by an earlier call is not mistaken for an overflow
    // in this one.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high) {
        return 0;
    }
    value = parsed;
    return 1;
}

}  // namespace

// The first character must be a digit, so "-5" or " 5", which strtol would accept, return 0 even
// when low allows negatives. A number too large for a long sets errno to ERANGE and is refused
// before the range check.
int ParseToolInteger(const char* text, long low, long high, long& value) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) {
        return 0;
    }
    value = parsed;
    return 1;
}

// Splits at the first 'x', so "640x512" gives "640" and "512". "x512" fails because the empty
// width has no first digit. "1x2x3" fails because strtol stops at the second 'x' in "2x3". Width
// and height are written only when both sides parse.
int ParsePictureSize(const char* text, int32_t& width, int32_t& height) {
    if (text == nullptr) {
        return 0;
    }
    const char* cross = std::strchr(text, 'x');
    if (cross == nullptr) {
        return 0;
    }
    const std::string first(text, cross);
    long w = 0;
    long h = 0;
    if (!ParseToolInteger(first.c_str(), 1, kOffscreenMaxSide, w) ||
        !ParseToolInteger(cross + 1, 1, kOffscreenMaxSide, h)) {
        return 0;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return 1;
}

// Two stages: the per-side check, then the total. 7680x4320 is exactly kSnapshotMaxPixels and
// passes; 7681x4320 is refused with its pixel count. When the total is too large, width and height
// have already been overwritten.
std::string PictureSizeProblem(const char* text, int32_t& width, int32_t& height) {
    const std::string shown = text != nullptr ? text : "";
    if (!ParsePictureSize(text, width, height)) {
        return "--size wants WxH, each 1 to " + std::to_string(kOffscreenMaxSide) + ", not '" +
               shown + "'";
    }
    // The product is formed in 64 bits, as is the limit it is compared with.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (pixels > kSnapshotMaxPixels) {
        return "--size " + shown + " is " + std::to_string(pixels) + " pixels; the limit is " +
               std::to_string(kSnapshotMaxPixels) + " (7680x4320, about 650 MB of buffers)";
    }
    return "";
}

const char* SnapshotUsage() {
    return "usage: nocturo-snapshot [--at YYYY-MM-DDTHH:MM:SSZ] [--lat DEG] [--lon DEG] "
           "[--size WxH] [--preview] [--frames N] [--no-stars] [--no-text] [--sky-view] "
           "[--moon-facts] [--texture PATH] [--icon] -o FILE.png";
}

const char* SnapshotHelp() {
    return "Draws frames of the screen saver's scene offscreen, with the saver's own start-up\n"
           "and frames, and writes the last one as a PNG file.\n"
           "\n"
           "  --at YYYY-MM-DDTHH:MM:SSZ  the instant in universal time; the clock stands still\n"
           "  --lat DEG, --lon DEG       the observer's place instead of the settings' one\n"
           "  --size WxH                 the picture's size (default 1280x1024; each side at\n"
           "                             most 8192, at most 7680x4320 pixels in all)\n"
           "  --preview                  draw as the preview does\n"
           "  --frames N                 frames drawn before the picture is taken (default 1)\n"
           "  --no-stars, --no-text      leave out the star field or the text\n"
           "  --sky-view                 the Moon turned and librated as in the observer's sky\n"
           "  --moon-facts               the Moon's facts in the overlay\n"
           "  --texture PATH             the Moon picture to use\n"
           "  --icon                     the Moon alone on a dark disc, transparent around it,\n"
           "                             as a square icon of --size NxN\n"
           "  -o FILE.png                the output file (required)\n"
           "  -h, --help                 this text\n"
           "  --version                  the version\n"
           "\n"
           "Example: nocturo-snapshot --at 2026-01-03T22:00:00Z --size 640x512 -o moon.png\n"
           "Exit status: 0; 1 when drawing or writing fails; 2 for a bad command line.\n";
}

// Returns 1 with help or version set before any other check, or with a complete set of options;
// returns 0 with error filled. options is reset first, so values from an earlier call never carry
// over, and an option given twice keeps its last value.
int ParseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options,
                         std::string& error) {
    options = SnapshotOptions{};
    error.clear();
    auto fail = [&](const std::string& reason) {
        error = "nocturo-snapshot: " + reason;
        return 0;
    };
    // Long-only options are numbered from 1 upward, so their codes stay clear of 'h', 'o', ':' and
    // '?', which getopt_long returns for the short options and for errors.
    enum {
        kAt = 1,
        kLatitude,
        kLongitude,
        kSize,
        kFrames,
        kTexture,
        kPreview,
        kNoStars,
        kNoText,
        kSkyView,
        kMoonFacts,
        kIcon,
        kVersion
    };
    static const option kOptions[] = {
        {"at", required_argument, nullptr, kAt},
        {"lat", required_argument, nullptr, kLatitude},
        {"lon", required_argument, nullptr, kLongitude},
        {"size", required_argument, nullptr, kSize},
        {"frames", required_argument, nullptr, kFrames},
        {"texture", required_argument, nullptr, kTexture},
        {"preview", no_argument, nullptr, kPreview},
        {"no-stars", no_argument, nullptr, kNoStars},
        {"no-text", no_argument, nullptr, kNoText},
        {"sky-view", no_argument, nullptr, kSkyView},
        {"moon-facts", no_argument, nullptr, kMoonFacts},
        {"icon", no_argument, nullptr, kIcon},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long never writes to argv when it may not reorder it ("+").
    char* const* words = const_cast<char* const*>(argv);
    // In glibc, setting optind to 0 makes getopt_long reinitialise its scanner rather than resume
    // a previous scan.
    optind = 0;  // a fresh scan each call (glibc)
    opterr = 0;  // the reasons below are one line each, in this tool's words
    int c;
    // "+" stops at the first plain word instead of permuting argv, leaving that word for the check
    // after the loop. The leading ":" makes a missing value return ':' instead of '?'. "o:" is -o
    // with a value.
    while ((c = getopt_long(argc, words, "+:ho:", kOptions, nullptr)) != -1) {
        const char* value = optarg;
        switch (c) {
            case kAt:
                if (!ParseUtcInstant(value, options.time)) {
                    return fail("--at: " + UtcInstantProblem(value));
                }
                options.hasTime = true;
                break;
            case kLatitude:
                if (!ParseNumber(value, -90, 90, options.latitude)) {
                    return fail("--lat wants degrees from -90 to 90, not '" + std::string(value) +
                                "'");
                }
                options.hasLatitude = true;
                break;
            case kLongitude:
                if (!ParseNumber(value, -180, 180, options.longitude)) {
                    return fail("--lon wants degrees from -180 to 180, not '" + std::string(value) +
                                "'");
                }
                options.hasLongitude = true;
                break;
            case kSize: {
                const std::string problem =
                    PictureSizeProblem(value, options.width, options.height);
                if (!problem.empty()) {
                    return fail(problem);
                }
                break;
            }
            case kFrames: {
                long frames = 0;
                if (!ParseToolInteger(value, 1, kSnapshotMaxFrames, frames)) {
                    return fail("--frames wants a count from 1 to " +
                                std::to_string(kSnapshotMaxFrames) + ", not '" +
                                std::string(value) + "'");
                }
                options.frames = static_cast<int32_t>(frames);
                break;
            }
            case kTexture:
                // A path of exactly kSnapshotMaxTexturePath bytes is allowed, since it still fits
                // the scene's buffer with its ending zero.
                if (std::strlen(value) > kSnapshotMaxTexturePath) {
                    return fail("--texture wants a path of at most " +
                                std::to_string(kSnapshotMaxTexturePath) + " bytes");
                }
                options.hasTexture = true;
                options.texture = value;
                break;
            case 'o':
                // An empty value ("-o ''") is refused here; an -o that is absent altogether is
                // caught after the loop.
                if (*value == '\0') {
                    return fail("-o wants a file name");
                }
                options.output = value;
                break;
            case kPreview:
                options.preview = true;
                break;
            case kNoStars:
                options.noStars = true;
                break;
            case kNoText:
                options.noText = true;
                break;
            case kSkyView:
                options.skyView = true;
                break;
            case kMoonFacts:
                options.moonFacts = true;
                break;
            case kIcon:
                options.icon = true;
                break;
            case 'h':
                options.help = true;
                break;
            case kVersion:
                options.version = true;
                break;
            // getopt_long has already stepped past the option whose value is missing, so
            // argv[optind - 1] is the word to name.
            case ':':
                return fail(std::string(argv[optind - 1]) + " needs a value");
            default:
                return fail("unknown option '" + std::string(argv[optind - 1]) + "'; " +
                            SnapshotUsage());
        }
    }
    // Because of "+", the first plain word ends the scan; it and anything after it are refused.
    // For example, "nocturo-snapshot moon.png" fails here.
    if (optind < argc) {
        return fail("unknown option '" + std::string(argv[optind]) + "'; " + SnapshotUsage());
    }
    if (options.help || options.version) {
        return 1;  // nothing else is needed to print them
    }
    // Checked after the loop so that --icon and --size may come in either order. The default
    // 1280x1024 is not square, so --icon without a square --size always fails.
    if (options.icon && options.width != options.height) {
        return fail("--icon wants a square --size (NxN)");
    }
    if (options.output.empty()) {
        return fail("-o FILE.png is required; " + std::string(SnapshotUsage()));
    }
    return 1;
}
