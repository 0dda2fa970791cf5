/*
 * Turns nocturo-wallpaper's command line into a WallpaperOptions with getopt_long, checking each
 * value as it is read and then checking the mix of options once all are read.
 * ParseWallpaperOptions stops at the first problem and returns 0 with a one-line reason in error,
 * or 1 when the line is good. The usage and help texts are fixed strings for the caller to print.
 */
#include "tools/wallpaper/wallpaper_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/snapshot_options.h"
#include "tools/utc_instant.h"

const char* WallpaperUsage() {
    return "usage: nocturo-wallpaper [--desktop NAME] [--size WxH] [--output FILE.png] "
           "[--at YYYY-MM-DDTHH:MM:SSZ] [--every MINUTES] | --enable | --disable | --restore";
}

const char* WallpaperHelp() {
    return "Draws the Moon and the sky of this moment with the screen saver's settings, one\n"
           "picture for each monitor, and makes them the desktop's wallpaper (and, where the\n"
           "desktop shows it, the lock screen's picture).\n"
           "\n"
           "  --desktop NAME    the desktop to hand the pictures to: gnome, cinnamon, mate,\n"
           "                    kde, xfce, sway or x11 (the root window); found from the\n"
           "                    session when not given\n"
           "  --size WxH        the pictures' size instead of the monitors' sizes\n"
           "  --output FILE     only write the picture to FILE, hand nothing over\n"
           "  --at YYYY-MM-DDTHH:MM:SSZ  the sky of that instant (universal time), not now\n"
           "  --every MINUTES   keep running and draw again every MINUTES minutes\n"
           "  --enable          refresh the wallpaper every 10 minutes from now on:\n"
           "                    systemctl --user enable --now nocturo-wallpaper.timer\n"
           "  --disable         stop the refreshing (the wallpaper stays)\n"
           "  --restore         put back the wallpaper the desktop had before, if it\n"
           "                    still shows Nocturo's picture\n"
           "  -h, --help        show this help\n"
           "      --version     show the version\n"
           "\n"
           "The pictures are kept in $XDG_CACHE_HOME/nocturo (~/.cache/nocturo).\n"
           "\n"
           "Example: nocturo-wallpaper --enable\n";
}

int ParseWallpaperOptions(int argc, const char* const* argv, WallpaperOptions& options,
                          std::string& error) {
    // Long-only options get codes from 1000 up so that none can collide with a short option's
    // character; only 'h' has a short form, and it shares its code with --help.
    enum { kDesktop = 1000, kAt, kSize, kOutput, kEvery, kEnable, kDisable, kRestore, kVersion };
    static const option kOptions[] = {
        {"desktop", required_argument, nullptr, kDesktop},
        {"at", required_argument, nullptr, kAt},
        {"size", required_argument, nullptr, kSize},
        {"output", required_argument, nullptr, kOutput},
        {"every", required_argument, nullptr, kEvery},
        {"enable", no_argument, nullptr, kEnable},
        {"disable", no_argument, nullptr, kDisable},
        {"restore", no_argument, nullptr, kRestore},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // Each call starts from the defaults, so nothing from an earlier parse carries over; a
    // repeated option simply overwrites the earlier one, so the last one wins.
    options = WallpaperOptions{};
    int actions = 0;
    // In glibc, optind 0 makes getopt_long reinitialize fully, so the parse can run more than once
    // in a process and still starts at argv[1]; opterr 0 stops getopt from printing, since this
    // function writes its own reason.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, const_cast<char* const*>(argv), "h", kOptions, nullptr);
        if (c == -1) {
            break;
        }
        // Only --every fills value.
        long value = 0;
        switch (c) {
            case kDesktop:
                options.desktop = optarg;
                break;
            case kAt:
                if (ParseUtcInstant(optarg, options.time) != 1) {
                    error = "nocturo-wallpaper: --at: " + UtcInstantProblem(optarg);
                    return 0;
                }
                // hasTime marks the instant as given, because 0 is itself a valid time
                // (1970-01-01T00:00:00Z).
                options.hasTime = true;
                break;
            case kSize: {
                // The snapshot's bound: a picture's buffers stay below some 650 MB.
                const std::string problem =
                    PictureSizeProblem(optarg, options.width, options.height);
                // An empty problem means width and height were filled with a size inside the
                // bound.
                if (!problem.empty()) {
                    error = "nocturo-wallpaper: " + problem;
                    return 0;
                }
                options.hasSize = true;
                break;
            }
            case kOutput:
                // --output= with nothing after it gives an empty optarg, which would otherwise
                // look like no --output at all.
                if (*optarg == '\0') {
                    error = "nocturo-wallpaper: --output wants a file name";
                    return 0;
                }
                options.output = optarg;
                break;
            case kEvery:
                // The range 1 to kWallpaperMaxEveryMinutes (1440, one day) keeps everyMinutes
                // above 0, so the checks after the loop can read everyMinutes > 0 as "--every was
                // given".
                if (!ParseToolInteger(optarg, 1, kWallpaperMaxEveryMinutes, value)) {
                    error = std::string("nocturo-wallpaper: --every wants minutes, 1 to ") +
                            std::to_string(kWallpaperMaxEveryMinutes) + ", not '" + optarg + "'";
                    return 0;
                }
                options.everyMinutes = static_cast<int32_t>(value);
                break;
            // action holds the last one given; actions counts them so that more than one can be
            // refused after the loop.
            case kEnable:
                options.action = kWallpaperEnable;
                ++actions;
                break;
            case kDisable:
                options.action = kWallpaperDisable;
                ++actions;
                break;
            case kRestore:
                options.action = kWallpaperRestore;
                ++actions;
                break;
            case 'h':
                options.help = true;
                break;
            case kVersion:
                options.version = true;
                break;
            // getopt_long returns '?' for an unknown option or a missing required value, after
            // moving optind past the offending word, so argv[optind - 1] names it.
            default:
                error = std::string("nocturo-wallpaper: unknown option or missing value '") +
                        argv[optind - 1] + "' (see --help)";
                return 0;
        }
    }
    // glibc's getopt_long moves words that are not options to the end, so any left from optind on
    // are stray arguments, which this command does not take.
    if (optind < argc) {
        error = std::string("nocturo-wallpaper: unexpected argument '") + argv[optind] +
                "' (see --help)";
        return 0;
    }
    // An action switches the timer or restores and draws nothing, so it cannot mix with another
    // action, a file to write or a loop: --enable --every 5 gives actions 1 and everyMinutes 5 and
    // is refused, while --help and --version mix with anything.
    if (actions > 1 || (actions == 1 && (!options.output.empty() || options.everyMinutes > 0))) {
        error =
            "nocturo-wallpaper: --enable, --disable, --restore, --output and --every "
            "go one at a time";
        return 0;
    }
    // --output draws a single picture and exits, so repeating it with --every is refused.
    if (!options.output.empty() && options.everyMinutes > 0) {
        error = "nocturo-wallpaper: --output writes one picture; --every does not go with it";
        return 0;
    }
    return 1;
}
