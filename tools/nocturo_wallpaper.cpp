// nocturo-wallpaper: the Moon of this moment as the desktop's wallpaper.
// See docs/wallpaper.md.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tools/wallpaper/wallpaper_options.h"
#include "tools/wallpaper/wallpaper_run.h"

namespace {

constexpr char kTimer[] = "nocturo-wallpaper.timer";

// systemctl --user VERB --now nocturo-wallpaper.timer; its status.
int SwitchTimer(const char* verb) {
    const pid_t child = fork();
    if (child == 0) {
        execlp("systemctl", "systemctl", "--user", verb, "--now", kTimer,
               static_cast<char*>(nullptr));
        std::fprintf(stderr, "nocturo-wallpaper: cannot run systemctl (is systemd installed?)\n");
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "nocturo-wallpaper: systemctl --user %s --now %s failed\n", verb,
                     kTimer);
        return 1;
    }
    return 0;
}

int SetOnce(const WallpaperOptions& options) {
    std::string error;
    const int status = WallpaperSet(options, &error);
    if (status != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    WallpaperOptions options;
    std::string error;
    if (ParseWallpaperOptions(argc, argv, options, error) != 1) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", WallpaperUsage(), WallpaperHelp());
        return 0;
    }
    if (options.version) {
        std::printf("nocturo-wallpaper (Nocturo) %s\n", NOCTURO_VERSION);
        return 0;
    }
    switch (options.action) {
        case kWallpaperEnable:
            return SwitchTimer("enable");
        case kWallpaperDisable:
            return SwitchTimer("disable");
        case kWallpaperRestore: {
            const int status = WallpaperRestore(options, &error);
            if (status != 0) {
                std::fprintf(stderr, "%s\n", error.c_str());
            }
            return status;
        }
        case kWallpaperSet:
        default:
            break;
    }
    int status = SetOnce(options);
    if (options.everyMinutes == 0 || status != 0) {
        // A first run that fails stops --every too: the desktop is not there.
        return status;
    }
    for (;;) {
        // Each run starts at a whole number of periods from the epoch, so the
        // picture's minute is the one it shows.
        const time_t period = static_cast<time_t>(options.everyMinutes) * 60;
        timespec until{(time(nullptr) / period + 1) * period, 0};
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        SetOnce(options);  // later failures are reported and the next run tries again
    }
}
