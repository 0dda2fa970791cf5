/*
 * Decides which desktop receives nocturo-wallpaper's pictures, and whether a live background
 * already covers the desktop. WallpaperSessionFromEnvironment captures the relevant environment
 * variables in a WallpaperSession. WallpaperDesktopFound matches that session's
 * XDG_CURRENT_DESKTOP entries against one table, then falls back to sway's socket and then to a
 * plain X display. WallpaperDesktopNamed matches an explicit --desktop name against a second
 * table. WallpaperLiveBackgroundRunning scans /proc for this user's processes.
 */
#include "tools/wallpaper/wallpaper_desktop.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/regular_file.h"

namespace {

// One row of a name table. Both tables are searched in order and the first match wins.
struct Name {
    const char* text;
    WallpaperDesktop desktop;
};

// --desktop's names.
constexpr Name kOptionNames[] = {
    {"gnome", kDesktopGnome}, {"cinnamon", kDesktopCinnamon}, {"mate", kDesktopMate},
    {"kde", kDesktopKde},     {"xfce", kDesktopXfce},         {"sway", kDesktopSway},
    {"x11", kDesktopX11},
};

// XDG_CURRENT_DESKTOP's entries as the desktops write them. GNOME's
// derivatives (Ubuntu's session, Unity, Budgie, Pantheon) keep GNOME's
// background settings.
constexpr Name kSessionNames[] = {
    {"GNOME", kDesktopGnome},
    {"GNOME-Classic", kDesktopGnome},
    {"GNOME-Flashback", kDesktopGnome},
    {"Unity", kDesktopGnome},
    {"Budgie", kDesktopGnome},
    {"Pantheon", kDesktopGnome},
    {"X-Cinnamon", kDesktopCinnamon},
    {"Cinnamon", kDesktopCinnamon},
    {"MATE", kDesktopMate},
    {"KDE", kDesktopKde},
    {"XFCE", kDesktopXfce},
    {"sway", kDesktopSway},
};

// True only for a non-empty value, so a variable that is exported but empty counts as unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// An unset variable gives "", the same as an empty one.
std::string Get(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

WallpaperSession WallpaperSessionFromEnvironment() {
    WallpaperSession session;
    session.currentDesktop = Get("XDG_CURRENT_DESKTOP");
    session.sessionType = Get("XDG_SESSION_TYPE");
    session.waylandDisplay = Set("WAYLAND_DISPLAY");
    session.xDisplay = Set("DISPLAY");
    session.swaySocket = Set("SWAYSOCK");
    return session;
}

// The match ignores case, so "KDE" and "kde" both give kDesktopKde. Any other text, including "",
// gives kDesktopNone.
WallpaperDesktop WallpaperDesktopNamed(const std::string& name) {
    for (const Name& known : kOptionNames) {
        if (strcasecmp(known.text, name.c_str()) == 0) {
            return known.desktop;
        }
    }
    return kDesktopNone;
}

// Entries are tried left to right, each against the whole table, so "ubuntu:GNOME" yields GNOME
// from its second entry. The fallbacks below apply only when no entry matched.
WallpaperDesktop WallpaperDesktopFound(const WallpaperSession& session) {
    std::istringstream list(session.currentDesktop);
    std::string entry;
    while (std::getline(list, entry, ':')) {
        for (const Name& known : kSessionNames) {
            if (strcasecmp(known.text, entry.c_str()) == 0) {
                return known.desktop;
            }
        }
    }
    if (session.swaySocket) {
        return kDesktopSway;
    }
    // DISPLAY leads to the X11 root window only when neither WAYLAND_DISPLAY nor a session type of
    // "wayland" indicates Wayland. An X display inside a Wayland session therefore yields none.
    const bool wayland =
        session.waylandDisplay || strcasecmp(session.sessionType.c_str(), "wayland") == 0;
    if (session.xDisplay && !wayland) {
        return kDesktopX11;
    }
    return kDesktopNone;
}

const char* WallpaperDesktopTitle(WallpaperDesktop desktop) {
    switch (desktop) {
        case kDesktopGnome:
            return "GNOME";
        case kDesktopCinnamon:
            return "Cinnamon";
        case kDesktopMate:
            return "MATE";
        case kDesktopKde:
            return "KDE Plasma";
        case kDesktopXfce:
            return "XFCE";
        case kDesktopSway:
            return "sway";
        case kDesktopX11:
            return "X11 root window";
        case kDesktopNone:
        default:
            return "desktop";
    }
}

// Returns true as soon as the scan has matched one process. It returns false when WAYLAND_DISPLAY
// is empty or /proc cannot be opened.
bool WallpaperLiveBackgroundRunning() {
    // Ours only when it draws on the same compositor: the same user, the
    // same WAYLAND_DISPLAY in the same XDG_RUNTIME_DIR.
    const std::string display = Get("WAYLAND_DISPLAY");
    if (display.empty()) {
        return false;
    }
    const std::string pairs[] = {"WAYLAND_DISPLAY=" + display,
                                 "XDG_RUNTIME_DIR=" + Get("XDG_RUNTIME_DIR")};
    DIR* processes = opendir("/proc");
    if (processes == nullptr) {
        return false;
    }
    const uid_t me = getuid();
    bool found = false;
    while (dirent* entry = readdir(processes)) {
        // Only entries whose names start with a digit are taken as processes. Once a match is
        // found, the remaining entries are read but skipped.
        if (found || entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat status;
        // The owner of the /proc/PID folder is the process's user; processes of other users are
        // passed over.
        if (stat(folder.c_str(), &status) != 0 || status.st_uid != me) {
            continue;
        }
        // argv[0] and the arguments, each ending in a zero.
        std::string line;
        if (ReadWholeFile((folder + "/cmdline").c_str(), 1u << 16, &line).outcome != kFileOk) {
            continue;
        }
        // Taking the text after the last '/' also works without a slash, since npos + 1 wraps to 0
        // and the whole program name is kept.
        const std::string program = line.substr(0, line.find('\0'));
        const std::string name = program.substr(program.rfind('/') + 1);
        // The flag is searched with a zero on each side, so it matches only a whole argument and
        // never argv[0]. The length 22 (1 + 20 + 1) keeps the embedded zeros in the string.
        if ((name != "nocturo" && name != "Nocturo.scr") ||
            line.find(std::string("\0--wayland-background\0", 22)) == std::string::npos) {
            continue;
        }
        std::string environment;
        ReadWholeFile((folder + "/environ").c_str(), 1u << 20, &environment);
        // The leading zero means the first variable is also preceded by one. Each pair must then
        // match a whole entry, so "WAYLAND_DISPLAY=wayland-0" does not match an entry
        // "WAYLAND_DISPLAY=wayland-01".
        environment.insert(0, 1, '\0');
        found = true;
        // Every pair must be present. A process that lacks one resets found to false, and the scan
        // continues.
        for (const std::string& pair : pairs) {
            found = found && environment.find('\0' + pair + '\0') != std::string::npos;
        }
    }
    closedir(processes);
    return found;
}
