/*
 * Carries out the wallpaper commands. WallpaperSet picks the desktop, asks WallpaperMonitors which
 * sizes to draw, draws each size with the snapshot renderer and writes it as a PNG. HandOver then
 * gives the files (or, for the X11 root window, the pixels) to the desktop. After replacing a
 * GNOME, Cinnamon, MATE or Xfce wallpaper or Plasma's lock screen, HandOver stores the previous
 * setting in a record file; WallpaperRestore reads it back under the same keys, restores it and
 * forgets the entry. Both public functions return 0 on success and 1 with a message, unlike the
 * 1-for-success helpers they call.
 */
#include "tools/wallpaper/wallpaper_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/gsettings_background.h"
#include "platform/plasma_background.h"
#include "platform/sway_background.h"
#include "platform/wayland_outputs.h"
#include "platform/x11_root_pixmap.h"
#include "platform/xfconf_background.h"
#include "tools/png_file.h"
#include "tools/snapshot.h"
#include "tools/wallpaper/wallpaper_files.h"

namespace {

constexpr char kProgram[] = "nocturo-wallpaper: ";

// The record's key for a desktop; the lock screen of Plasma has its own.
constexpr char kPlasmaLockRecord[] = "KDE Plasma lock screen";

// Area is computed in 64 bits so large sizes cannot overflow int32: 2560x1440 gives 3,686,400 and
// 3840x1080 gives 4,147,200, so the latter wins, and on a tie the first listed is kept. The list
// must not be empty, which WallpaperMonitors guarantees.
const BackgroundPicture& Largest(const std::vector<BackgroundPicture>& monitors) {
    return *std::max_element(monitors.begin(), monitors.end(),
                             [](const BackgroundPicture& a, const BackgroundPicture& b) {
                                 return static_cast<int64_t>(a.width) * a.height <
                                        static_cast<int64_t>(b.width) * b.height;
                             });
}

// These desktops take a single file for all monitors, so only one picture is drawn and named for
// them.
bool OnePicture(WallpaperDesktop desktop) {
    return desktop == kDesktopGnome || desktop == kDesktopCinnamon || desktop == kDesktopMate;
}

// Anything other than Cinnamon or MATE maps to GNOME's settings.
GSettingsDesktop GSettingsOf(WallpaperDesktop desktop) {
    return desktop == kDesktopCinnamon ? kGSettingsCinnamon
           : desktop == kDesktopMate   ? kGSettingsMate
                                       : kGSettingsGnome;
}

// Draws one picture as the saver would show it now. Returns 1, or 0 with
// the reason.
int Draw(const WallpaperOptions& options, int32_t width, int32_t height, std::vector<uint8_t>* rgba,
         std::string* error) {
    // Only the instant and the size come from the command line; stillPicture is set for every
    // wallpaper drawn here.
    SnapshotOptions snapshot;
    snapshot.hasTime = options.hasTime;
    snapshot.time = options.time;
    snapshot.width = width;
    snapshot.height = height;
    snapshot.stillPicture = true;
    std::string failure;
    if (RunSnapshot(snapshot, *rgba, failure) != 1) {
        *error = "cannot draw: " + failure;
        return 0;
    }
    return 1;
}

// XDG_CONFIG_HOME counts only when it is an absolute path; otherwise HOME/.config is used, and
// with neither usable the result is empty.
std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) + "/.config" : "";
}

// Hands finished pictures to the desktop. Returns 1, or 0 with what failed.
int HandOver(WallpaperDesktop desktop, const std::vector<BackgroundPicture>& pictures,
             const std::vector<std::vector<uint8_t>>& drawn, const std::string& folder,
             std::string* error) {
    // An empty record path means no record is kept, but the wallpaper is still handed over.
    const std::string record = WallpaperRecordPath();
    BackgroundSettings previous;
    int handed = 0;
    // Each setter returns 1 on success; the GSettings and Xfconf setters also fill previous with
    // the setting they replaced.
    switch (desktop) {
        case kDesktopGnome:
        case kDesktopCinnamon:
        case kDesktopMate:
            // One-picture desktops got a single picture from WallpaperMonitors, so front() is that
            // picture.
            handed = GSettingsSetBackground(GSettingsOf(desktop), pictures.front().path, &previous,
                                            error);
            break;
        case kDesktopXfce:
            handed = XfconfSetBackground(pictures, &previous, error);
            break;
        case kDesktopKde: {
            // Plasma's desktop background is set without a record. Only the lock screen's previous
            // picture is saved, under its own key, and the return skips the shared record write
            // below, so a restore on KDE covers the lock screen alone.
            handed = PlasmaSetBackground(pictures, error);
            BackgroundSettings lock;
            if (handed == 1 &&
                PlasmaSetLockScreen(ConfigFolder(), Largest(pictures).path, &lock, error) != 1) {
                *error = "the lock screen's picture: " + *error;
                return 0;
            }
            if (handed == 1 && !record.empty()) {
                std::string ignored;
                WallpaperWriteRecord(record, kPlasmaLockRecord, lock, folder, &ignored);
            }
            return handed;
        }
        case kDesktopSway:
            // Sway and the root window return at once, so no record is written for them, and
            // WallpaperRestore does not look for one by default.
            return SwaySetBackground(pictures, error);
        case kDesktopX11: {
            std::vector<RootPicture> root;
            // drawn runs parallel to pictures, index for index; it still holds pixels only for
            // this desktop.
            for (size_t k = 0; k < pictures.size(); ++k) {
                root.push_back({pictures[k], &drawn[k]});
            }
            return X11SetRootBackground(root, error);
        }
        case kDesktopNone:
        default:
            *error = "no desktop";
            return 0;
    }
    // The record is written only after a successful hand-over, so a failed one never replaces what
    // a restore would put back.
    if (handed == 1 && !record.empty()) {
        // A record that cannot be written costs only the way back.
        std::string ignored;
        WallpaperWriteRecord(record, WallpaperDesktopTitle(desktop), previous, folder, &ignored);
    }
    return handed;
}

}  // namespace

std::vector<BackgroundPicture> WallpaperMonitors(WallpaperDesktop desktop,
                                                 const WallpaperOptions& options) {
    std::vector<BackgroundPicture> monitors;
    std::string ignored;
    // Errors from the lookups are ignored: an empty list falls through to the next source and, in
    // the end, to the fallback size.
    if (desktop == kDesktopSway) {
        SwayGetOutputs(&monitors, &ignored);
    }
    // The root window's pictures go where the X server puts its monitors;
    // elsewhere the compositor's outputs have the true sizes (Xwayland's
    // RandR may give scaled ones).
    if (monitors.empty() && desktop != kDesktopX11 && std::getenv("WAYLAND_DISPLAY") != nullptr) {
        monitors = WaylandListOutputs(&ignored);
    }
    if (monitors.empty() && std::getenv("DISPLAY") != nullptr) {
        monitors = X11ListMonitors(&ignored);
    }
    // When no source answers, one unnamed monitor of 1920x1080 keeps the list non-empty, which
    // Largest and HandOver rely on.
    if (monitors.empty()) {
        BackgroundPicture fallback;
        fallback.width = kWallpaperFallbackWidth;
        fallback.height = kWallpaperFallbackHeight;
        monitors.push_back(fallback);
    }
    // --output writes a single file, so, as on the one-picture desktops, only the largest monitor
    // is kept: 1920x1080 and 2560x1440 become one 2560x1440 picture.
    if (OnePicture(desktop) || !options.output.empty()) {
        monitors = {Largest(monitors)};
    }
    // --size replaces every size but keeps each monitor's name, so the files for different
    // monitors keep separate keys.
    if (options.hasSize) {
        for (BackgroundPicture& monitor : monitors) {
            monitor.width = options.width;
            monitor.height = options.height;
        }
    }
    return monitors;
}

int WallpaperSet(const WallpaperOptions& options, std::string* error) {
    WallpaperDesktop desktop = kDesktopNone;
    // A named desktop must be a known one. With no name the session is consulted, except under
    // --output, which hands nothing over and leaves desktop as kDesktopNone.
    if (!options.desktop.empty()) {
        desktop = WallpaperDesktopNamed(options.desktop);
        if (desktop == kDesktopNone) {
            *error = std::string(kProgram) + "unknown desktop '" + options.desktop +
                     "' (gnome, cinnamon, mate, kde, xfce, sway or x11)";
            return 1;
        }
    } else if (options.output.empty()) {
        desktop = WallpaperDesktopFound(WallpaperSessionFromEnvironment());
        if (desktop == kDesktopNone) {
            *error = std::string(kProgram) +
                     "no desktop found (XDG_CURRENT_DESKTOP names none known, and no X display "
                     "or sway); name one with --desktop";
            return 1;
        }
    }
    // title prefixes every later message and names the desktop when there is one.
    const std::string title =
        std::string(kProgram) +
        (desktop != kDesktopNone ? WallpaperDesktopTitle(desktop) + std::string(": ") : "");
    // A running live background already shows the sky, so this counts as success without drawing
    // anything.
    if (desktop == kDesktopSway && options.output.empty() && WallpaperLiveBackgroundRunning()) {
        return 0;  // the live sky is the background already
    }

    std::vector<BackgroundPicture> pictures = WallpaperMonitors(desktop, options);
    const std::string folder = WallpaperPictureFolder();
    // The cache folder is needed only when handing over; --output writes wherever it names.
    if (options.output.empty()) {
        if (folder.empty()) {
            *error = title + "no folder for the pictures (neither XDG_CACHE_HOME nor HOME is set)";
            return 1;
        }
        std::string failure;
        if (WallpaperMakeFolder(folder, &failure) != 1) {
            *error = title + failure;
            return 1;
        }
    }
    std::vector<std::vector<uint8_t>> drawn(pictures.size());
    for (size_t k = 0; k < pictures.size(); ++k) {
        BackgroundPicture& picture = pictures[k];
        std::string failure;
        if (Draw(options, picture.width, picture.height, &drawn[k], &failure) != 1) {
            *error = title + failure;
            return 1;
        }
        // One-picture desktops share the key "all"; the others get one key per monitor name, from
        // which WallpaperNextPicture picks the file in the folder.
        picture.path =
            !options.output.empty()
                ? options.output
                : WallpaperNextPicture(folder,
                                       WallpaperMonitorKey(OnePicture(desktop) ? std::string("all")
                                                                               : picture.monitor));
        // Written whole beside its name and renamed into place: a failed
        // write leaves the picture the desktop shows now.
        if (WritePngFile(picture.path, picture.width, picture.height, drawn[k]) != 1) {
            *error = title + "cannot write " + picture.path;
            return 1;
        }
        if (desktop != kDesktopX11) {
            // Only the root window takes pixels; the others read the files.
            std::vector<uint8_t>().swap(drawn[k]);
        }
    }
    // With --output the file is the whole result; nothing is handed over or recorded.
    if (!options.output.empty()) {
        return 0;
    }
    std::string failure;
    if (HandOver(desktop, pictures, drawn, folder, &failure) != 1) {
        *error = title + failure;
        return 1;
    }
    return 0;
}

int WallpaperRestore(const WallpaperOptions& options, std::string* error) {
    const std::string folder = WallpaperPictureFolder();
    const std::string record = WallpaperRecordPath();
    std::vector<WallpaperDesktop> desktops;
    if (!options.desktop.empty()) {
        desktops.push_back(WallpaperDesktopNamed(options.desktop));
        if (desktops.front() == kDesktopNone) {
            *error = std::string(kProgram) + "unknown desktop '" + options.desktop + "'";
            return 1;
        }
    } else {
        // Without --desktop, every desktop that HandOver writes records for is tried, and those
        // with no record are skipped.
        desktops = {kDesktopGnome, kDesktopCinnamon, kDesktopMate, kDesktopXfce, kDesktopKde};
    }
    int status = 0;
    for (const WallpaperDesktop desktop : desktops) {
        const std::string title = WallpaperDesktopTitle(desktop);
        // These are the keys HandOver writes: Plasma's lock screen has its own key, and the other
        // desktops use their title.
        const std::string key = desktop == kDesktopKde ? kPlasmaLockRecord : title;
        const BackgroundSettings previous = WallpaperReadRecord(record, key);
        if (previous.empty()) {
            continue;
        }
        std::string failure;
        int restored = 0;
        if (desktop == kDesktopXfce) {
            restored = XfconfRestoreBackground(previous, folder, &failure);
        } else if (desktop == kDesktopKde) {
            restored = PlasmaRestoreLockScreen(ConfigFolder(), previous, folder, &failure);
        } else {
            restored = GSettingsRestoreBackground(GSettingsOf(desktop), previous, folder, &failure);
        }
        // Forgetting the entry after success means a second --restore finds nothing to do; a
        // failure to forget it is not reported.
        if (restored == 1) {
            WallpaperForgetRecord(record, key, &failure);
        } else {
            *error += (error->empty() ? "" : "\n") + std::string(kProgram) + title + ": " + failure;
            status = 1;
        }
    }
    return status;
}
