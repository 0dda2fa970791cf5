/*
 * Makes the saver's main window for each run mode, gives a window record its pixel format, palette
 * and GL context, and drives the record's hooks through resize, presentation and release.
 * SaverCreateMainWindowWith comes first and stores its record as shellState->mainWindow.
 * SaverStartGl then needs the record's DC and glConfig, and copies the registered hooks into the
 * record once its context is current. SaverSetViewport and SaverResize keep the size and
 * per-monitor viewports in step, SaverPresent swaps either the changed parts or the whole back
 * buffer, and SaverReleaseWindow undoes it all in reverse order.
 */
#include "shell/sswindow.h"

#include <algorithm>
#include <cstdlib>

#include "platform/timers.h"
#include "shell/monitor_layout.h"
#include "shell/palette.h"
#include "shell/win9x_password.h"

const char kSaverClassName[] = "WindowsScreenSaverClass";

// A pointer rather than a direct Sleep call, so the retry wait in SaverSetPixelFormat can be
// replaced; it defaults to Sleep.
void (*saverPixelFormatWait)(uint32_t ms) = Sleep;

namespace {
// Five tries a second apart: a pixel format that cannot be set makes SaverSetPixelFormat return
// only after about five seconds, since it also waits after the last try.
constexpr int kPixelFormatAttempts = 5;
constexpr uint32_t kPixelFormatRetryMs = 1000;
}  // namespace

// Parses a window id from an environment value, returning 0 for anything that is not one whole
// positive number fitting 32 bits. Base 0 takes 0x for hex and a leading 0 for octal, so " 0x2a "
// gives 42 and "052" also 42, while "42abc", "0" and "0x100000000" all give 0.
uint32_t SaverDaemonWindow(const char* value) {
    if (value == nullptr) {
        return 0;
    }
    while (*value == ' ' || *value == '\t') {
        ++value;
    }
    // strtoull accepts a leading sign; refusing it keeps "+5" or "-1" from being read as ids.
    if (*value == '\0' || *value == '-' || *value == '+') {
        return 0;
    }
    char* end = nullptr;
    unsigned long long id = std::strtoull(value, &end, 0);  // 0x... hex, otherwise decimal
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    // end == value means no digits were read; *end != '\0' means text other than blanks followed
    // the number.
    if (end == value || end == nullptr || *end != '\0' || id == 0 || id > 0xFFFFFFFFull) {
        return 0;
    }
    return static_cast<uint32_t>(id);
}

// Creates the main window for state->mode, stores its record in state->mainWindow and returns 1.
// Returns 0 with no window for the configure mode, on any platform failure, and when another saver
// instance is already running, which alone sets *otherInstance.
int SaverCreateMainWindowWith(ShellState* state, WNDPROC proc, bool* otherInstance) {
    const WindowServices* ws = shellServices;
    *otherInstance = false;
    WindowCreate create;
    create.className = kSaverClassName;
    create.proc = proc;
    create.arrowCursor = state->mode == RUN_TEST_WINDOW;

    switch (state->mode) {
        case RUN_FULL_SCREEN: {
            if (state->hostWindow != 0) {
                // Told where to draw (-root, -window-id): that window, as the
                // daemon's, and input is its owner's.
                int width = 0, height = 0;
                // The adopted window's client area sets the record's size; a host window whose
                // size cannot be read makes no window.
                if (!ws->getClientSize(state->hostWindow, &width, &height)) {
                    return 0;
                }
                state->passive = true;
                create.kind = kWindowAdopted;
                create.parent = state->hostWindow;
                create.width = width;
                create.height = height;
                break;
            }
            // Another full-screen instance already showing is brought to the front instead of
            // starting a second one.
            HWND other = ws->findWindow("ScreenSaverClass", "Screen Saver");
            if (other != 0 && ws->isWindow(other)) {
                ws->setForegroundWindow(other);
                *otherInstance = true;
                return 0;
            }
            if (bWin9x) {
                SaverLoadPasswordSupport();
            }
            // Under a screen-saver daemon the saver draws into the daemon's window.
            HWND daemon = SaverDaemonWindow(std::getenv("XSCREENSAVER_WINDOW"));
            int width = 0, height = 0;
            // The daemon's window is used only when the variable names a live window whose size
            // can be read; otherwise the shell covers the whole screen itself.
            if (daemon != 0 && ws->isWindow(daemon) && ws->getClientSize(daemon, &width, &height)) {
                create.kind = kWindowAdopted;
                create.parent = daemon;
                create.width = width;
                create.height = height;
            } else {
                create.kind = kWindowFullScreen;
                create.width = ws->screenWidth();
                create.height = ws->screenHeight();
            }
            break;
        }
        case RUN_PREVIEW: {
            state->passive = true;
            int width = 0, height = 0;
            // The preview fills its parent's client area; an unreadable parent size makes no
            // window.
            if (!ws->getClientSize(state->previewParent, &width, &height)) {
                return 0;
            }
            create.kind = kWindowChild;
            create.parent = state->previewParent;
            create.width = width;
            create.height = height;
            break;
        }
        case RUN_TEST_WINDOW:
            state->passive = true;
            create.kind = kWindowTopLevel;
            // Half the screen each way: on a 1920 by 1080 screen the test window is 960 by 540.
            create.width = ws->screenWidth() >> 1;
            create.height = ws->screenHeight() >> 1;
            break;
        case RUN_CONFIGURE:
            return 0;
    }

    auto* record = new SaverWindow;
    // Adopted windows belong to their host, so the record does not own them.
    record->ownsWindow = create.kind != kWindowAdopted;
    // A daemon makes one window per monitor itself; the shell's own
    // full-screen window spans them all.
    record->perMonitor = create.kind == kWindowFullScreen;
    record->width = create.width;
    record->height = create.height;
    // The record is handed over as the creation parameter, so it exists before the window; if
    // creation fails it goes through SaverReleaseWindow.
    create.createParam = record;
    HWND hwnd = ws->createWindow(&create);
    if (hwnd == 0) {
        SaverReleaseWindow(record);
        return 0;
    }
    ws->showWindow(hwnd);
    // The preview is a child of another window and does not take the foreground.
    if (state->mode != RUN_PREVIEW) {
        ws->setForegroundWindow(hwnd);
    }
    // The DC is taken now and kept in the record; SaverStartGl reuses it and SaverReleaseWindow
    // releases it.
    record->dc = ws->getDC(hwnd);
    state->mainWindow = record;
    return 1;
}

// Returns the index of a pixel format for the request flags, or 0. It scans the device's formats
// for one that supports GL, draws to a window, has the requested buffering and RGBA colour of the
// device's exact depth, and needs no system palette when that is refused. With a depth request the
// first with enough depth bits wins: for flags 0x03 on a 32-bit display, the first acceptable
// double-buffered format with 16 or more depth bits.
int SaverChoosePixelFormat(DeviceContext dc, uint32_t flags) {
    const WindowServices* ws = shellServices;
    int deviceDepth = ws->deviceColourDepth(dc);
    int requiredDepth = 0;
    // With both depth bits set, 16 wins because it is tested first.
    if (flags & GL_REQUEST_DEPTH_16) {
        requiredDepth = 16;
    } else if (flags & GL_REQUEST_DEPTH_32) {
        requiredDepth = 32;
    }
    bool wantDouble = (flags & GL_REQUEST_DOUBLE_BUFFER) != 0;
    bool noSystemPalette = (flags & GL_REQUEST_NO_SYSTEM_PALETTE) != 0;

    PixelFormatDescription d;
    // Asking for format 1 returns the number of formats the device has; 0 or less means none can
    // be described.
    int count = ws->describePixelFormat(dc, 1, &d);
    if (count <= 0) {
        return 0;
    }
    int fallback = 0;
    for (int i = 1; i <= count; ++i) {
        // A format that cannot be described ends the search with 0 rather than being skipped.
        if (ws->describePixelFormat(dc, i, &d) == 0) {
            return 0;
        }
        bool acceptable = (d.dwFlags & PFD_SUPPORT_OPENGL) && (d.dwFlags & PFD_DRAW_TO_WINDOW) &&
                          ((d.dwFlags & PFD_DOUBLEBUFFER) != 0) == wantDouble &&
                          d.iPixelType == PFD_TYPE_RGBA && d.cColorBits == deviceDepth &&
                          !(noSystemPalette && (d.dwFlags & PFD_NEED_SYSTEM_PALETTE));
        if (!acceptable) {
            continue;
        }
        if (requiredDepth > 0) {
            if (d.cDepthBits >= requiredDepth) {
                return i;
            }
        } else if (d.cDepthBits == 0) {
            return i;
        } else {
            // Without a depth request a format with depth bits is only a fallback; a later one
            // replaces an earlier one, so the last such format is returned when every acceptable
            // format has depth.
            fallback = i;
        }
    }
    if (fallback != 0) {
        return fallback;
    }
    // No listed format fits, so the platform is asked to choose the nearest match to a request
    // built from the same flags.
    PixelFormatDescription request;
    request.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
    if (wantDouble) {
        request.dwFlags |= PFD_DOUBLEBUFFER;
    }
    if (noSystemPalette) {
        request.dwFlags |= PFD_DRAW_TO_BITMAP;
    }
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = deviceDepth;
    request.cDepthBits = requiredDepth;
    return ws->choosePixelFormat(dc, &request);
}

// Tries up to kPixelFormatAttempts times to choose and set a format, waiting after each failure;
// on success fills *chosen with the set format's description and returns 1.
int SaverSetPixelFormat(DeviceContext dc, uint32_t flags, PixelFormatDescription* chosen) {
    for (int attempt = 0; attempt < kPixelFormatAttempts; ++attempt) {
        int format = SaverChoosePixelFormat(dc, flags);
        if (format != 0 && shellServices->setPixelFormat(dc, format)) {
            shellServices->describePixelFormat(dc, format, chosen);
            return 1;
        }
        saverPixelFormatWait(kPixelFormatRetryMs);
    }
    return 0;
}

// Gives the record a pixel format, the palette when the format needs one, and a GL context made
// current on its DC, returning 1; each failure returns 0. Only on success are the registered hooks
// copied in; hooks registered later change the record only when it is shellState->glWindow, and
// only for the frame, reshape and free hooks.
int SaverStartGl(SaverWindow* record) {
    const WindowServices* ws = shellServices;
    if (record->glConfig == nullptr) {
        return 0;
    }
    if (record->dc == 0) {
        record->dc = ws->getDC(record->hwnd);
        if (record->dc == 0) {
            return 0;
        }
    }
    uint32_t flags = *record->glConfig;
    // The preview always refuses formats that need the system palette.
    if (shellState != nullptr && shellState->mode == RUN_PREVIEW) {
        flags |= GL_REQUEST_NO_SYSTEM_PALETTE;
    }
    // Recorded before the format is set; SaverPresent reads it to decide whether to swap at all.
    record->doubleBuffered = (flags & GL_REQUEST_DOUBLE_BUFFER) != 0;
    PixelFormatDescription chosen;
    if (!SaverSetPixelFormat(record->dc, flags, &chosen)) {
        return 0;
    }
    // Displays of 256 colours or fewer need a logical palette, realised in
    // the foreground before the context is made.
    if (chosen.dwFlags & PFD_NEED_PALETTE) {
        // One palette serves the whole run: the first record that needs one makes it and stores it
        // in shellState, later records only realise it.
        if (shellState != nullptr && shellState->palette == nullptr) {
            bool fullScreen = shellState->mode == RUN_FULL_SCREEN;
            SaverPalette* pal = SaverPaletteCreate(record->dc, chosen, fullScreen);
            if (pal == nullptr) {
                return 0;
            }
            pal->messageHandler =
                fullScreen ? SaverPaletteFullScreenMessage : SaverPaletteWindowedMessage;
            shellState->palette = pal;
        }
        if (shellState != nullptr && shellState->palette != nullptr) {
            SaverPaletteRealize(shellState->palette, record->hwnd, record->dc, false);
        }
    }
    GlContext context = ws->createContext(record->dc);
    if (context == 0) {
        return 0;
    }
    // A context that cannot be made current is deleted so it does not outlive the failed start.
    if (!ws->makeCurrent(record->dc, context)) {
        ws->deleteContext(context);
        return 0;
    }
    record->initHook = SaverCurrentInitHook();
    record->frameHook = SaverCurrentFrameHook();
    record->reshapeHook = SaverCurrentReshapeHook();
    record->freeHook = SaverCurrentFreeHook();
    record->glContext = context;
    return 1;
}

// Sets the GL viewport to the whole window when a context exists and recomputes the per-monitor
// viewports; viewportCount 0 stands for one picture over the whole window.
void SaverSetViewport(SaverWindow* record) {
    if (record->glContext != 0) {
        shellServices->setViewport(record->width, record->height);
    }
    record->viewportCount = 0;
    // Only the shell's own full-screen window is split by monitor, and only where the platform can
    // list monitors; at most kSaverMaxViewports are used.
    if (record->perMonitor && shellServices->getMonitors != nullptr) {
        MonitorRect monitors[kSaverMaxViewports];
        const int count = shellServices->getMonitors(monitors, kSaverMaxViewports);
        // The full-screen window stands at the screen's top left corner.
        record->viewportCount = SaverLayOutViewports(0, 0, record->width, record->height, monitors,
                                                     count, record->viewports, kSaverMaxViewports);
    }
}

// Stores the new size before the viewports are recomputed from it; the scene's reshape hook is
// told only once its hooks have started.
void SaverResize(SaverWindow* record, int width, int height) {
    record->width = width;
    record->height = height;
    SaverSetViewport(record);
    if (record->hooksStarted && record->reshapeHook != nullptr) {
        record->reshapeHook(record->hookArgument, width, height);
    }
}

namespace {

// The pictures the scene made without GL, over the parts just shown.
void PresentImages(SaverWindow* record) {
    // Read from the registry at each present rather than copied into the record, so a newly set
    // images hook takes effect on the next frame.
    const SaverImagesHook hook = SaverCurrentImagesHook();
    if (hook == nullptr || shellServices->putImages == nullptr) {
        return;
    }
    SaverImage images[kSaverMaxImages];
    // The copy loop and the clamp below both stop at kSaverMaxImages whatever count the hook
    // returns, and a count of 0 or less puts nothing.
    const int count = hook(record->hookArgument, images, kSaverMaxImages);
    PresentImage shown[kSaverMaxImages];
    for (int i = 0; i < count && i < kSaverMaxImages; ++i) {
        const SaverViewport& b = images[i].box;
        shown[i] = {{b.x, b.y, b.width, b.height}, images[i].pixels, images[i].stride};
    }
    if (count > 0) {
        shellServices->putImages(record->dc, shown, std::min(count, kSaverMaxImages));
    }
}

}  // namespace

// Shows the finished frame; single-buffered records are not swapped. With a damage hook, a
// platform that can swap parts and started hooks, a count of 0 or more swaps just those boxes and
// then puts the scene's images over them; a negative count such as -1 falls through to swapping
// the whole back buffer, which shows no images.
void SaverPresent(SaverWindow* record) {
    if (!record->doubleBuffered) {
        return;
    }
    // Only the parts the frame changed, where the scene says which and the
    // platform can show parts.
    const SaverDamageHook damage = SaverCurrentDamageHook();
    if (damage != nullptr && shellServices->swapBufferParts != nullptr && record->hooksStarted) {
        SaverViewport boxes[kSaverMaxDamageBoxes];
        const int count = damage(record->hookArgument, boxes, kSaverMaxDamageBoxes);
        if (count >= 0) {
            PresentBox parts[kSaverMaxDamageBoxes];
            for (int i = 0; i < count; ++i) {
                parts[i] = {boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height};
            }
            // A count of 0 still calls the platform with no parts, and the images are still put.
            shellServices->swapBufferParts(record->dc, parts, count);
            PresentImages(record);
            return;
        }
    }
    shellServices->swapBuffers(record->dc);
}

// Detaches the record from the run's table and pointers, calls the free hook while the context is
// still current, then unbinds and deletes the context, releases the DC and frees the record. Also
// used for a record whose window creation failed.
void SaverReleaseWindow(SaverWindow* record) {
    if (shellState != nullptr) {
        WindowTableRemove(shellState, record->hwnd);
        if (shellState->glWindow == record) {
            shellState->glWindow = nullptr;
        }
        if (shellState->mainWindow == record) {
            shellState->mainWindow = nullptr;
        }
    }
    if (record->hooksStarted && record->freeHook != nullptr) {
        record->freeHook(record->hookArgument);  // its context is still current
    }
    if (record->glContext != 0) {
        // Unbinding comes after the free hook, which still draws on this context.
        shellServices->makeCurrent(0, 0);
        shellServices->deleteContext(record->glContext);
    }
    if (record->dc != 0) {
        shellServices->releaseDC(record->hwnd, record->dc);
    }
    delete record;
}
