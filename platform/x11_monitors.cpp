/*
 * Finds the monitor rectangles of a display from the RandR 1.5 monitor list or from Xinerama,
 * whichever lists more. It also reads the screen's DPI from the Xft.dpi entry of the server's
 * resource string. Each lister writes at most capacity rectangles and returns how many it wrote,
 * or 0 when its extension is absent or fails.
 */
#include "platform/x11_monitors.h"

#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/x11_connection.h"

namespace {

int RandrMonitors(Display* dpy, MonitorRect* out, int capacity) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Monitor lists need RandR 1.5 or later: 1.4 is refused, while 1.5 and 2.0 pass.
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1) {
        return 0;
    }
    int count = 0;
    X11BeginTrap();
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
    // A trapped error means the loop below copies nothing, so the list is freed and 0 returned.
    const int failed = X11EndTrap();
    if (monitors == nullptr) {
        return 0;
    }
    int n = 0;
    for (int i = 0; !failed && i < count && n < capacity; ++i) {
        out[n++] = MonitorRect{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
    }
    XRRFreeMonitors(monitors);
    return n;
}

int XineramaMonitors(Display* dpy, MonitorRect* out, int capacity) {
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(dpy, &eventBase, &errorBase) || !XineramaIsActive(dpy)) {
        return 0;
    }
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(dpy, &count);
    if (screens == nullptr) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < count && n < capacity; ++i) {
        out[n++] =
            MonitorRect{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height};
    }
    XFree(screens);
    return n;
}

}  // namespace

int X11GetMonitors(Display* dpy, MonitorRect* out, int capacity) {
    if (dpy == nullptr || out == nullptr || capacity <= 0) {
        return 0;
    }
    // RandR first; Xinerama where it lists more screens (a server whose
    // RandR sees only its first screen, as under Xinerama proper).
    const int n = RandrMonitors(dpy, out, capacity);
    MonitorRect screens[64];
    // The local buffer holds 64, and also capping at capacity keeps the copy into out within its
    // bounds. For example, RandR 1 and Xinerama 2 returns Xinerama's two; on a tie RandR's list
    // stays.
    const int m = XineramaMonitors(dpy, screens, std::min(capacity, 64));
    if (m > n) {
        std::copy(screens, screens + m, out);
        return m;
    }
    return n;
}

int X11ScreenDpi(Display* dpy) {
    if (dpy == nullptr) {
        return 0;
    }
    const char* resources = XResourceManagerString(dpy);
    if (resources == nullptr) {
        return 0;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) {
        return 0;
    }
    int dpi = 0;
    char* type = nullptr;
    XrmValue value;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        char* end = nullptr;
        const double read = std::strtod(value.addr, &end);
        // Values from 1 to 10000 are rounded, so "96.4" gives 96; unparsable, missing or
        // out-of-range values leave 0.
        if (end != value.addr && std::isfinite(read) && read >= 1.0 && read <= 10000.0) {
            dpi = static_cast<int>(std::lround(read));
        }
    }
    XrmDestroyDatabase(database);
    return dpi;
}
