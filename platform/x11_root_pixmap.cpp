/*
 * Lists the monitors of the default screen and paints RGBA pictures into one screen-sized pixmap
 * that becomes the root window's background. X11SetRootBackground draws every valid picture at its
 * place on a black fill. It then frees a pixmap an earlier setter left, names the new pixmap in
 * both root properties, sets it as the background and switches the connection to RetainPermanent
 * so the pixmap outlives the process. Both entry points share the process's single connection
 * through Open, and RandR names are matched to monitors by exact rectangle.
 */
#include "platform/x11_root_pixmap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11_monitors.h"
#include "platform/x11_window.h"

namespace {

// Caps the rectangles listed; monitors beyond this many are dropped.
constexpr int kMaxMonitors = 16;

// The process's one connection (whose error trap the monitor calls use).
// It is left open: the pixmap it makes must outlive the program, which its
// close-down mode sees to when the process ends.
Display* Open(std::string* error) {
    // X11Open signals success with 1.
    if (X11Open() != 1) {
        *error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    return X11Display();
}

// RandR's name of the monitor at a rectangle, or "".
std::string RandrName(Display* dpy, const MonitorRect& rect) {
    int count = 0;
    X11BeginTrap();
    XRRMonitorInfo* monitors = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
    const int failed = X11EndTrap();
    std::string name;
    // The first rectangle match with a non-empty atom name ends the search; a trapped error leaves
    // the name empty.
    for (int i = 0; monitors != nullptr && !failed && i < count && name.empty(); ++i) {
        if (monitors[i].x == rect.x && monitors[i].y == rect.y && monitors[i].width == rect.width &&
            monitors[i].height == rect.height) {
            char* text = XGetAtomName(dpy, monitors[i].name);
            name = text != nullptr ? text : "";
            XFree(text);
        }
    }
    if (monitors != nullptr) {
        XRRFreeMonitors(monitors);
    }
    return name;
}

// Counts the zero bits below a mask's lowest set bit: 0xFF0000 gives 16, and a zero mask gives 0.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The pixmap an earlier setter left behind, freed with its owner's
// resources when both properties name it (it was kept with RetainPermanent).
void FreeOldPixmap(Display* dpy, Window root, Atom rootId, Atom esetrootId) {
    // Accepts only a single 32-bit item of type PIXMAP; anything else reads as None.
    auto read = [&](Atom atom) -> Pixmap {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap pixmap = None;
        if (XGetWindowProperty(dpy, root, atom, 0, 1, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            type == XA_PIXMAP && format == 32 && count == 1 && data != nullptr) {
            pixmap = *reinterpret_cast<Pixmap*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return pixmap;
    };
    const Pixmap old = read(rootId);
    // Both properties must name the same pixmap, so a pixmap left by a setter that wrote only one
    // of them is not touched.
    if (old != None && old == read(esetrootId)) {
        X11BeginTrap();
        // XKillClient on a resource id frees every resource of the client that created it, here
        // the earlier setter's retained connection.
        XKillClient(dpy, old);
        // The sync lets any error from a stale id arrive while the trap is set.
        XSync(dpy, False);
        X11EndTrap();
    }
}

}  // namespace

std::vector<BackgroundPicture> X11ListMonitors(std::string* error) {
    std::vector<BackgroundPicture> list;
    Display* dpy = Open(error);
    if (dpy == nullptr) {
        return list;
    }
    MonitorRect rects[kMaxMonitors];
    int count = X11GetMonitors(dpy, rects, kMaxMonitors);
    // With no monitor found, the whole screen stands as one monitor.
    if (count == 0) {
        rects[0] = MonitorRect{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)),
                               DisplayHeight(dpy, DefaultScreen(dpy))};
        count = 1;
    }
    for (int k = 0; k < count; ++k) {
        BackgroundPicture monitor;
        monitor.monitor = RandrName(dpy, rects[k]);
        monitor.x = rects[k].x;
        monitor.y = rects[k].y;
        monitor.width = rects[k].width;
        monitor.height = rects[k].height;
        list.push_back(monitor);
    }
    return list;
}

int X11SetRootBackground(const std::vector<RootPicture>& pictures, std::string* error) {
    Display* dpy = Open(error);
    if (dpy == nullptr) {
        return 0;
    }
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    Visual* visual = DefaultVisual(dpy, screen);
    const int depth = DefaultDepth(dpy, screen);
    // Pixels are built from the visual's channel masks, which only a true-colour visual of 15 or
    // more bits provides.
    if (visual->c_class != TrueColor || depth < 15) {
        *error = "the screen has no true-colour visual";
        return 0;
    }
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);
    const Pixmap pixmap =
        XCreatePixmap(dpy, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                      static_cast<unsigned>(depth));
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    // Areas that no picture covers stay black.
    XSetForeground(dpy, gc, BlackPixel(dpy, screen));
    XFillRectangle(dpy, pixmap, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    const int shifts[3] = {Shift(visual->red_mask), Shift(visual->green_mask),
                           Shift(visual->blue_mask)};
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    for (const RootPicture& picture : pictures) {
        const BackgroundPicture& place = picture.place;
        // A picture is skipped unless its data is exactly width × height × 4 bytes; 1920 × 1080,
        // for example, needs 8294400.
        if (picture.rgba == nullptr || place.width <= 0 || place.height <= 0 ||
            picture.rgba->size() !=
                static_cast<size_t>(place.width) * static_cast<size_t>(place.height) * 4) {
            continue;
        }
        XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(place.width),
                                     static_cast<unsigned>(place.height), 32, 0);
        if (image == nullptr) {
            continue;
        }
        // The image was created without data; this buffer is freed along with it by XDestroyImage.
        image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) *
                                                     static_cast<size_t>(place.height)));
        if (image->data == nullptr) {
            XDestroyImage(image);
            continue;
        }
        const uint8_t* p = picture.rgba->data();
        for (int y = 0; y < place.height; ++y) {
            for (int x = 0; x < place.width; ++x, p += 4) {
                unsigned long pixel = 0;
                for (int c = 0; c < 3; ++c) {
                    // Each channel's 8 bits scaled to its mask's width.
                    const unsigned long top = masks[c] >> shifts[c];
                    // Rounds to the nearest value. With a 5-bit mask top is 31, so 255 gives 31
                    // and 128 gives (3968 + 127) / 255 = 16; with 8 bits the value is unchanged.
                    // The fourth byte, alpha, is not used.
                    pixel |= ((p[c] * top + 127) / 255) << shifts[c];
                }
                XPutPixel(image, x, y, pixel);
            }
        }
        // Later pictures overwrite earlier ones where their places overlap.
        XPutImage(dpy, pixmap, gc, image, 0, 0, place.x, place.y,
                  static_cast<unsigned>(place.width), static_cast<unsigned>(place.height));
        XDestroyImage(image);
    }
    XFreeGC(dpy, gc);
    const Atom rootId = XInternAtom(dpy, "_XROOTPMAP_ID", False);
    const Atom esetrootId = XInternAtom(dpy, "ESETROOT_PMAP_ID", False);
    // The old pixmap is freed before the properties are replaced, while they still name it.
    FreeOldPixmap(dpy, root, rootId, esetrootId);
    XChangeProperty(dpy, root, rootId, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XChangeProperty(dpy, root, esetrootId, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XClearWindow(dpy, root);
    // Keeps the pixmap and the connection's other resources after it closes; these are what a
    // later setter's FreeOldPixmap releases.
    XSetCloseDownMode(dpy, RetainPermanent);
    // Ensures the server has processed all of the above before 1 is returned.
    XSync(dpy, False);
    return 1;
}
