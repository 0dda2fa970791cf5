/*
 * Provides the window, cursor and screen services over X11, together with GLX functions, in one
 * WindowServices table. CreateWindow makes a full-screen, child or top-level window, or adopts an
 * existing one. It records the window in the shared table under its X id as the HWND, sets its
 * window procedure and sends WM_CREATE. ShowWindow maps it and sends WM_SHOWWINDOW. A full-screen
 * window's keyboard and pointer grabs wait in its inputPending flag until SwapBuffers or
 * SwapBufferParts presents a frame, and FindWindow locates windows by the class property
 * SetClassAndName writes and by their name.
 */
#include "platform/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/glx_context.h"
#include "platform/process.h"
#include "platform/timers.h"
#include "platform/x11_monitors.h"
#include "platform/x11_window_internal.h"
#include "resources/app_icon.h"

using namespace x11_internal;

namespace {

// Made on first use by BlankCursor and kept for the life of the connection.
Cursor blankCursor = None;

// On failure the fields keep their earlier values.
void ReadVisual(XWin* w) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, w->window, &a)) {
        w->visual = XVisualIDFromVisual(a.visual);
        w->depth = a.depth;
        w->width = a.width;
        w->height = a.height;
    }
}

Cursor BlankCursor() {
    if (blankCursor == None) {
        char bits[1] = {0};
        // A 1×1 zero bitmap used as both source and mask gives a cursor that draws nothing; the
        // bitmap can be freed once the cursor exists.
        Pixmap pixmap = XCreateBitmapFromData(dpy, DefaultRootWindow(dpy), bits, 1, 1);
        XColor black{};
        blankCursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
    }
    return blankCursor;
}

// Created windows take these events; adopted windows get a set without focus changes.
constexpr long kOwnEvents = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask |
                            PointerMotionMask | FocusChangeMask;

// The class the saver gave the window, kept where FindWindow looks (the
// test window shows another class to the desktop).
constexpr const char* kInternalClassProperty = "_NOCTURO_WINDOW_CLASS";

void SetClassAndName(Window window, const char* className, WindowKind kind) {
    // Written on every kind of window, before the WM_CLASS, which differs by kind.
    const Atom internal = XInternAtom(dpy, kInternalClassProperty, False);
    XChangeProperty(dpy, window, internal, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(className),
                    static_cast<int>(std::strlen(className)));
    XClassHint hint;
    if (kind != kWindowTopLevel) {
        // Full screen and preview: the saver's class and no title, as the
        // screen-saver hosts know them.
        hint.res_name = const_cast<char*>("Nocturo.scr");
        hint.res_class = const_cast<char*>(className);
        XSetClassHint(dpy, window, &hint);
        XStoreName(dpy, window, "");
        return;
    }
    // The test window is a program window like any other: a taskbar shows
    // its name and icon.
    static const char kName[] = "Nocturo";
    hint.res_name = const_cast<char*>("nocturo");
    hint.res_class = const_cast<char*>(kName);
    XSetClassHint(dpy, window, &hint);
    XStoreName(dpy, window, kName);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kName),
                    static_cast<int>(sizeof kName - 1));
    const std::vector<unsigned long> icon = AppIconWindowProperty();
    if (!icon.empty()) {
        XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));
    }
}

// The class the saver gave a window: its own property, else WM_CLASS.
std::string InternalClass(Window window) {
    std::string found;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Looked up without being created, so searching windows adds no atom to the server.
    const Atom internal = XInternAtom(dpy, kInternalClassProperty, True);
    // The length 256 is in 32-bit units, so up to 1024 bytes of the class are read.
    if (internal != None &&
        XGetWindowProperty(dpy, window, internal, 0, 256, False, XA_STRING, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 8) {
        found.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (!found.empty()) {
        return found;
    }
    XClassHint hint{};
    // For windows without the property, the class part of WM_CLASS is used.
    if (XGetClassHint(dpy, window, &hint)) {
        found = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return found;
}

HWND CreateWindow(const WindowCreate* c) {
    if (dpy == nullptr) {
        return 0;
    }
    int screen = DefaultScreen(dpy);
    XWin w;
    w.kind = c->kind;
    // An adopted window belongs to another client; its X id becomes the HWND and nothing is
    // created.
    if (c->kind == kWindowAdopted) {
        w.window = c->parent;
        X11BeginTrap();
        XSelectInput(dpy, w.window,
                     ExposureMask | StructureNotifyMask | KeyPressMask | PointerMotionMask);
        // If even this selection fails, the window cannot be used and no table entry is made.
        if (X11EndTrap()) {
            return 0;
        }
        // Only one client may select button presses on a window; take them
        // only when nobody else has.
        X11BeginTrap();
        XSelectInput(dpy, w.window,
                     ExposureMask | StructureNotifyMask | KeyPressMask | PointerMotionMask |
                         ButtonPressMask);
        // The X server refuses a second client's button-press selection, so the earlier mask is
        // put back.
        if (X11EndTrap()) {
            XSelectInput(dpy, w.window,
                         ExposureMask | StructureNotifyMask | KeyPressMask | PointerMotionMask);
        }
    } else {
        XSetWindowAttributes a{};
        unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
        a.background_pixel = BlackPixel(dpy, screen);
        a.border_pixel = BlackPixel(dpy, screen);
        a.event_mask = kOwnEvents;
        Window parent = RootWindow(dpy, screen);
        if (c->kind == kWindowFullScreen) {
            // Override-redirect keeps a window manager from placing or decorating the full-screen
            // window.
            a.override_redirect = True;
            a.cursor = BlankCursor();
            mask |= CWOverrideRedirect | CWCursor;
        } else if (c->kind == kWindowChild) {
            parent = c->parent;
        }
        if (c->kind != kWindowFullScreen) {
            mask |= CWCursor;
            // Other windows show an arrow only when asked; otherwise they get the blank cursor.
            a.cursor = c->arrowCursor ? XCreateFontCursor(dpy, XC_left_ptr) : BlankCursor();
        }
        int width = c->width > 0 ? c->width : 1;  // X windows are never 0 wide
        int height = c->height > 0 ? c->height : 1;
        X11BeginTrap();
        w.window = XCreateWindow(dpy, parent, c->x, c->y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, mask, &a);
        if (X11EndTrap() || w.window == 0) {
            return 0;
        }
        SetClassAndName(w.window, c->className, c->kind);
        if (c->kind == kWindowChild) {
            // Hear of the parent's size changes (its owner's own event mask
            // is its owner's; this one is ours).
            w.parent = parent;
            X11BeginTrap();
            XSelectInput(dpy, parent, StructureNotifyMask);
            X11EndTrap();
        }
        if (c->kind == kWindowTopLevel) {
            XSizeHints hints{};
            // Marking position and size as user-specified makes a window manager keep the
            // requested geometry.
            hints.flags = USPosition | USSize;
            hints.x = c->x;
            hints.y = c->y;
            hints.width = width;
            hints.height = height;
            XSetWMNormalHints(dpy, w.window, &hints);
            // With WM_DELETE_WINDOW listed, a window manager's close arrives as a client message
            // instead of ending the connection.
            XSetWMProtocols(dpy, w.window, &wmDeleteWindow, 1);
        }
    }
    ReadVisual(&w);
    HWND hwnd = static_cast<HWND>(w.window);
    // The table entry and the procedure exist before WM_CREATE is sent, so the procedure can
    // already find the window.
    windows[hwnd] = w;
    MessageSetWindowProc(hwnd, c->proc);
    CREATESTRUCTA create;
    create.lpCreateParams = c->createParam;
    create.hwndParent = c->parent;
    create.x = c->x;
    create.y = c->y;
    // An adopted window reports the size the server gave, since the caller's request did not shape
    // it; other windows report the request as given, before the 1-pixel floor.
    create.cx = c->kind == kWindowAdopted ? w.width : c->width;
    create.cy = c->kind == kWindowAdopted ? w.height : c->height;
    SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    return hwnd;
}

void WaitViewable(Window window) {
    // Polls up to 200 times at 5 ms intervals, about a second, and returns early when the
    // attributes cannot be read.
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, window, &a) || a.map_state == IsViewable) {
            return;
        }
        Sleep(5);
    }
}

void TakeInput(Window window) {
    // Another client may hold a grab for a moment (a menu, a key being
    // released); try for about a second, then run without.
    for (int i = 0; i < 20; ++i) {
        // Both grabs still report events to this client's own windows (owner_events True); a grab
        // that still fails after 20 tries is given up.
        if (XGrabKeyboard(dpy, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
            GrabSuccess) {
            break;
        }
        Sleep(50);
    }
    for (int i = 0; i < 20; ++i) {
        if (XGrabPointer(dpy, window, True, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, BlankCursor(), CurrentTime) == GrabSuccess) {
            break;
        }
        Sleep(50);
    }
}

void ShowWindow(HWND hwnd) {
    XWin* w = Find(hwnd);
    if (w == nullptr) {
        return;
    }
    if (w->kind != kWindowAdopted) {
        XMapRaised(dpy, w->window);
        if (w->kind != kWindowChild) {
            // Focus can only be given to a window on screen (a window manager
            // maps a top-level window a moment later).
            WaitViewable(w->window);
        }
        if (w->kind == kWindowFullScreen) {
            // The keyboard and pointer are taken only once the first frame
            // is on screen (SwapBuffers), so a saver still reading its
            // settings and pictures, or one that cannot draw, never locks
            // the screen.
            w->inputPending = true;
        }
        XFlush(dpy);
    } else {
        // The daemon's window is on screen already and will not be exposed
        // for us: paint it once as a newly shown window would be.
        MessageQueuePaint(hwnd);
    }
    // Sent for every kind of window, adopted ones included.
    SendMessageA(hwnd, WM_SHOWWINDOW, 1, 0);
}

void SetForegroundWindow(HWND hwnd) {
    XWin* w = Find(hwnd);
    if (w != nullptr && w->kind == kWindowAdopted) {
        return;  // the daemon decides
    }
    // Windows not in the table are raised and focused as well; errors from a vanished window are
    // trapped.
    X11BeginTrap();
    XRaiseWindow(dpy, hwnd);
    XWindowAttributes a;
    // X refuses focus to a window that is not viewable, so focus is set only when it is.
    if (XGetWindowAttributes(dpy, hwnd, &a) && a.map_state == IsViewable) {
        XSetInputFocus(dpy, hwnd, RevertToParent, CurrentTime);
    }
    X11EndTrap();
}

HWND GetForegroundWindow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // No focus and pointer-root focus both read as no foreground window.
    return focus == None || focus == PointerRoot ? 0 : static_cast<HWND>(focus);
}

int IsWindow(HWND hwnd) {
    if (hwnd == 0 || dpy == nullptr) {
        return 0;
    }
    XWindowAttributes a;
    X11BeginTrap();
    Status ok = XGetWindowAttributes(dpy, hwnd, &a);
    // Any existing X window passes, not only the saver's own.
    return X11EndTrap() == 0 && ok ? 1 : 0;
}

bool Matches(Window window, const char* className, const char* title) {
    // Both the class and the name must match exactly.
    bool match = InternalClass(window) == className;
    if (match) {
        char* name = nullptr;
        match = XFetchName(dpy, window, &name) && name != nullptr && std::strcmp(name, title) == 0;
        if (name != nullptr) {
            XFree(name);
        }
    }
    return match;
}

HWND FindWindow(const char* className, const char* title) {
    X11BeginTrap();
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned n = 0;
    HWND found = 0;
    // Two levels are searched, the root's children and their children, which covers one frame
    // around each window.
    if (XQueryTree(dpy, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && found == 0; ++i) {
            if (Matches(children[i], className, title)) {
                found = static_cast<HWND>(children[i]);
                continue;
            }
            // Under a window manager the top-level window sits in a frame.
            Window r = 0, p = 0, *inner = nullptr;
            unsigned m = 0;
            if (XQueryTree(dpy, children[i], &r, &p, &inner, &m)) {
                for (unsigned j = 0; j < m && found == 0; ++j) {
                    if (Matches(inner[j], className, title)) {
                        found = static_cast<HWND>(inner[j]);
                    }
                }
                if (inner != nullptr) {
                    XFree(inner);
                }
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    X11EndTrap();
    return found;
}

HWND GetParent(HWND hwnd) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    X11BeginTrap();
    Status ok = XQueryTree(dpy, hwnd, &root, &parent, &children, &n);
    if (children != nullptr) {
        XFree(children);
    }
    // A top-level window without a frame has the root as its parent and gives 0, as does any
    // error; under a window manager the frame is returned.
    if (X11EndTrap() || !ok || parent == root) {
        return 0;
    }
    return static_cast<HWND>(parent);
}

int GetClientSize(HWND hwnd, int* width, int* height) {
    XWindowAttributes a;
    X11BeginTrap();
    Status ok = XGetWindowAttributes(dpy, hwnd, &a);
    // On failure the outputs are left untouched.
    if (X11EndTrap() || !ok) {
        return 0;
    }
    *width = a.width;
    *height = a.height;
    return 1;
}

HWND ScreenRootWindow() {
    return dpy != nullptr ? static_cast<HWND>(DefaultRootWindow(dpy)) : 0;
}

int ScreenWidth() {
    return DisplayWidth(dpy, DefaultScreen(dpy));
}
int ScreenHeight() {
    return DisplayHeight(dpy, DefaultScreen(dpy));
}

int GetMonitors(MonitorRect* out, int capacity) {
    return X11GetMonitors(dpy, out, capacity);
}
int ScreenDpi() {
    return X11ScreenDpi(dpy);
}

void GetCursorPos(int* x, int* y) {
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    // x and y receive root coordinates; the other outputs are discarded.
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, x, y, &wx, &wy, &mask);
}

void HideCursor() {
    for (auto& [hwnd, w] : windows) {
        // A daemon's window keeps the daemon's cursor.
        if (w.kind != kWindowAdopted && !w.gone) {
            // Windows marked gone are skipped.
            XDefineCursor(dpy, w.window, BlankCursor());
        }
    }
}

DeviceContext GetDC(HWND hwnd) {
    // The device context is the HWND itself, and only for windows in the table; ReleaseDC has
    // nothing to undo.
    return Find(hwnd) != nullptr ? hwnd : 0;
}
void ReleaseDC(HWND, DeviceContext) {}

// Input that arrived while the window was not yet on screen is taken once
// a frame shows.
void TakePendingInput(DeviceContext dc) {
    XWin* w = Find(static_cast<HWND>(dc));
    if (w != nullptr && w->inputPending && !w->gone) {
        // The flag is cleared before grabbing, so the grabs are tried at most once per window.
        w->inputPending = false;
        TakeInput(w->window);
        XFlush(dpy);
    }
}

void SwapBuffers(DeviceContext dc) {
    // Input is taken only after the frame is presented.
    GlxSwapBuffers(dc);
    TakePendingInput(dc);
}

void SwapBufferParts(DeviceContext dc, const PresentBox* boxes, int count) {
    GlxSwapBufferParts(dc, boxes, count);
    TakePendingInput(dc);
}

// Aggregate initialisation is by position, so this order must follow the fields of WindowServices.
const WindowServices kServices = {
    CreateWindow,
    ShowWindow,
    SetForegroundWindow,
    GetForegroundWindow,
    IsWindow,
    FindWindow,
    GetParent,
    GetClientSize,
    ScreenWidth,
    ScreenHeight,
    GetCursorPos,
    HideCursor,
    GetDC,
    ReleaseDC,
    GlxDeviceColourDepth,
    GlxDescribePixelFormat,
    GlxChoosePixelFormat,
    GlxSetPixelFormat,
    GlxCreateContext,
    GlxMakeCurrent,
    GlxDeleteContext,
    SwapBuffers,
    GlxSetViewport,
    PlatformGetPriority,
    PlatformSetPriority,
    ScreenRootWindow,
    GetMonitors,
    ScreenDpi,
    GlxBackBufferKept,
    SwapBufferParts,
    GlxPutImages,
};

}  // namespace

const WindowServices* X11WindowServices() {
    return &kServices;
}
int X11TopLevelWindows(HWND* out, int max) {
    int n = 0;
    for (const auto& [hwnd, w] : windows) {
        // At most max handles are written, in ascending HWND order; windows marked gone are left
        // out.
        if (n < max && !w.gone && (w.kind == kWindowTopLevel || w.kind == kWindowFullScreen)) {
            out[n++] = hwnd;
        }
    }
    return n;
}
