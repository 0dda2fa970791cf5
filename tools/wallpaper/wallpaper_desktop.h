#pragma once

#include <string>

// The desktops nocturo-wallpaper hands its pictures to.
enum WallpaperDesktop {
    kDesktopNone = 0,  // none found
    kDesktopGnome,
    kDesktopCinnamon,
    kDesktopMate,
    kDesktopKde,
    kDesktopXfce,
    kDesktopSway,
    kDesktopX11,  // the root window of any other X11 window manager
};

// The session as the environment describes it.
struct WallpaperSession {
    std::string currentDesktop;   // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string sessionType;      // XDG_SESSION_TYPE: x11, wayland, tty, ...
    bool waylandDisplay = false;  // WAYLAND_DISPLAY set
    bool xDisplay = false;        // DISPLAY set
    bool swaySocket = false;      // SWAYSOCK set
};

WallpaperSession WallpaperSessionFromEnvironment();

// The desktop --desktop names (any letter case), or kDesktopNone.
WallpaperDesktop WallpaperDesktopNamed(const std::string& name);

// The desktop of the session: the first entry of XDG_CURRENT_DESKTOP that
// names a known one; else sway when its socket is set; else the root window
// when there is an X display and no Wayland session; else none.
WallpaperDesktop WallpaperDesktopFound(const WallpaperSession& session);

// The name people know the desktop by, for messages ("GNOME", "X11 root window").
const char* WallpaperDesktopTitle(WallpaperDesktop desktop);

// True when Nocturo's live background (`nocturo --wayland-background`) runs
// for this user: the sky is on the desktop already, no picture is wanted.
bool WallpaperLiveBackgroundRunning();
