#include "shell/wayland_run.h"

#include <GL/gl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/egl_window.h"
#include "platform/timers.h"
#include "platform/wl_display.h"
#include "platform/wl_input.h"
#include "platform/wl_outputs.h"
#include "platform/wl_window.h"
#include "shell/glscrnsv.h"
#include "shell/sswproc.h"

namespace {

// One output's picture: its layer surface, its EGL surface and what the
// scene was told of it.
struct Surface {
    WlLayerWindow* window = nullptr;
    EglWindow egl;
    bool sceneStarted = false;                // the init hook ran for it
    int32_t sceneWidth = 0, sceneHeight = 0;  // the size the scene was given
};

struct Run {
    WaylandRunMode mode = WAYLAND_BACKGROUND;
    std::vector<Surface*> surfaces;
    HWND nextHandle = 1;
    const Surface* current = nullptr;  // the surface being drawn
    int signalFd = -1;
    int status = kWaylandExitDone;
    const char* failure = nullptr;  // the first cause of a failed end
};

Run run;

void EndRun(int status, const char* failure) {
    if (run.failure == nullptr && failure != nullptr) {
        run.failure = failure;
        run.status = status;
    }
    PostQuitMessage(status);
}

void ReleaseSurface(Surface* surface) {
    WlInputForgetWindow(surface->window);
    // The scene lets go of the surface's record with the context current on it.
    SaverFreeHook freeHook = SaverCurrentFreeHook();
    if (surface->sceneStarted && freeHook != nullptr && EglWindowMakeCurrent(&surface->egl)) {
        freeHook(surface->window->hwnd);
    }
    EglWindowDestroy(&surface->egl);
    const HWND hwnd = surface->window->hwnd;
    WlLayerWindowDestroy(surface->window);
    MessageSetWindowProc(hwnd, nullptr);
    TimerKillWindow(hwnd);
    delete surface;
}

void ReleaseSurfaceOf(const WlOutput* output) {
    auto found = std::find_if(run.surfaces.begin(), run.surfaces.end(),
                              [&](const Surface* s) { return s->window->output == output; });
    if (found != run.surfaces.end()) {
        Surface* surface = *found;
        run.surfaces.erase(found);
        ReleaseSurface(surface);
    }
}

// The shell's input rules end the saver: WM_CLOSE destroys the surface's
// window, and its WM_DESTROY ends the run with 0.
LRESULT SaverSurfaceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(kWaylandExitDone);
        return 0;
    }
    return SaverDefaultProc(hwnd, message, wParam, lParam);
}

// The background ignores input.
LRESULT BackgroundSurfaceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE || message == WM_DESTROY) {
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void OutputChanged(WlOutput* output) {
    for (Surface* s : run.surfaces) {
        if (s->window->output == output) {
            s->window->frameDue = true;  // a new scale shows at the next frame
            return;
        }
    }
    const bool saver = run.mode == WAYLAND_SAVER;
    WlLayerWindow* window = WlLayerWindowCreate(
        output, saver ? WlLayer::kOverlay : WlLayer::kBackground, run.nextHandle);
    if (window == nullptr) {
        return;
    }
    ++run.nextHandle;
    auto* surface = new Surface;
    surface->window = window;
    run.surfaces.push_back(surface);
    MessageSetWindowProc(window->hwnd, saver ? SaverSurfaceProc : BackgroundSurfaceProc);
}

void OutputRemoving(WlOutput* output) {
    ReleaseSurfaceOf(output);
}

void GlobalRemoved(uint32_t name) {
    WlOutputRemove(name);
    WlInputRemoveSeat(name);
}

void PointerFound(int x, int y) {
    // The reference point of the threshold: where the pointer was first seen.
    procState.refX = x;
    procState.refY = y;
}

// Draws one frame on a surface the compositor asked a frame of.
void DrawSurface(Surface* surface) {
    WlLayerWindow* window = surface->window;
    int32_t width = 0, height = 0;
    WlLayerWindowBufferSize(*window, &width, &height);
    if (width <= 0 || height <= 0) {
        return;
    }
    if (surface->egl.native == nullptr) {
        if (!EglWindowCreate(&surface->egl, window->surface, width, height)) {
            EndRun(kWaylandExitFailed, "EGL cannot make a window surface");
            return;
        }
    } else {
        EglWindowResize(&surface->egl, width, height);
    }
    if (!EglWindowMakeCurrent(&surface->egl)) {
        EndRun(kWaylandExitFailed, "EGL cannot draw on the surface");
        return;
    }
    run.current = surface;
    glViewport(0, 0, width, height);
    // Each surface has its own record in the scene, all in the one context.
    if (!surface->sceneStarted) {
        surface->sceneStarted = true;
        SaverInitHook init = SaverCurrentInitHook();
        if (init != nullptr && init(window->hwnd) == 0) {
            EndRun(kWaylandExitFailed, "the scene could not start");
            return;
        }
        glViewport(0, 0, width, height);
    }
    if (width != surface->sceneWidth || height != surface->sceneHeight) {
        surface->sceneWidth = width;
        surface->sceneHeight = height;
        SaverReshapeHook reshape = SaverCurrentReshapeHook();
        if (reshape != nullptr) {
            reshape(window->hwnd, width, height);
        }
    }
    SaverFrameHook frame = SaverCurrentFrameHook();
    if (frame != nullptr) {
        frame(window->hwnd);
    }
    if (saverAfterFrameHook != nullptr) {
        saverAfterFrameHook(window->hwnd);
    }
    WlLayerWindowApplyScale(window);
    WlLayerWindowRequestFrame(window);
    EglWindowSwap(&surface->egl, nullptr, 0);
    run.current = nullptr;
}

void FrameTick(HWND, UINT, uintptr_t, uint32_t) {
    // Surfaces the compositor withdrew go first.
    bool closed = false;
    for (auto it = run.surfaces.begin(); it != run.surfaces.end();) {
        if ((*it)->window->closed) {
            ReleaseSurface(*it);
            it = run.surfaces.erase(it);
            closed = true;
        } else {
            ++it;
        }
    }
    // A saver the compositor took every surface from shows nothing more:
    // it ends as if ended by input.
    if (closed && run.surfaces.empty() && run.mode == WAYLAND_SAVER) {
        PostQuitMessage(kWaylandExitDone);
        return;
    }
    for (Surface* surface : std::vector<Surface*>(run.surfaces)) {
        if (surface->window->configured && surface->window->frameDue) {
            DrawSurface(surface);
        }
    }
    if (!WlFlush()) {
        EndRun(kWaylandExitFailed, "the Wayland compositor went away");
    }
}

// The message queue's source: the compositor's events and the signals.
void Poll(int timeoutMs) {
    if (!WlFlush()) {
        EndRun(kWaylandExitFailed, "the Wayland compositor went away");
        return;
    }
    pollfd fds[2] = {{WlFd(), POLLIN, 0}, {run.signalFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) < 0) {
        return;  // a signal not ours; the caller comes back
    }
    if ((fds[1].revents & POLLIN) != 0) {
        signalfd_siginfo info{};
        if (read(run.signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            PostQuitMessage(kWaylandExitDone);
        }
    }
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0 ||
        ((fds[0].revents & POLLIN) != 0 && !WlReadAndDispatch())) {
        EndRun(kWaylandExitFailed, "the Wayland compositor went away");
        return;
    }
    WlDispatchPending();
}

void PollNow() {
    Poll(0);
}

const MessageSource kWaylandSource = {PollNow, Poll, nullptr, nullptr};

// The window services the shell's input rules use.
void CursorPosition(int* x, int* y) {
    WlInputPointerPosition(x, y);
}

void HideCursor() {
    WlInputHidePointer(true);
}

// The resolution of the surface being drawn: its scale times 96, so that
// the text grows with the scale as on a high-resolution X screen.
int SurfaceDpi() {
    if (run.current == nullptr) {
        return 0;
    }
    return static_cast<int>(std::lround(96.0 * WlLayerWindowScale(*run.current->window).factor));
}

int NormalPriority() {
    return 0;
}

void KeepPriority(int) {}

WindowServices WaylandServices() {
    WindowServices services{};
    services.getCursorPos = CursorPosition;
    services.hideCursor = HideCursor;
    services.screenDpi = SurfaceDpi;
    services.getPriority = NormalPriority;
    services.setPriority = KeepPriority;
    return services;
}

// SIGTERM and SIGINT arrive through a descriptor the loop waits on.
int BlockEndSignals(sigset_t* previous) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, previous);
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

void TearDown(const sigset_t& previousMask) {
    for (Surface* surface : run.surfaces) {
        ReleaseSurface(surface);
    }
    run.surfaces.clear();
    EglWindowTerminate();
    WlInputRelease();
    WlOutputsClear();
    WlDisconnect();
    MessageSetSource(nullptr);
    if (run.signalFd >= 0) {
        close(run.signalFd);
    }
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

}  // namespace

int WaylandRun(WaylandRunMode mode, const char* program) {
    SaverInstallProcCalls();
    const char* word = mode == WAYLAND_SAVER ? "--wayland-saver" : "--wayland-background";
    const char* session = std::getenv("WAYLAND_DISPLAY");
    if (session == nullptr || *session == '\0') {
        std::fprintf(stderr, "%s: %s needs a Wayland session (WAYLAND_DISPLAY is not set)\n",
                     program, word);
        return kWaylandExitNoSession;
    }
    run = Run{};
    run.mode = mode;
    WlOutputsSetHandlers(OutputChanged, OutputRemoving);
    WlGlobalHandlers handlers;
    handlers.outputAdded = WlOutputAdd;
    handlers.globalRemoved = GlobalRemoved;
    if (mode == WAYLAND_SAVER) {
        handlers.seatAdded = WlInputAddSeat;
    }
    sigset_t previousMask;
    run.signalFd = BlockEndSignals(&previousMask);
    int status = kWaylandExitFailed;
    const char* why = nullptr;
    if (!WlConnect(handlers)) {
        std::fprintf(stderr, "%s: cannot connect to the Wayland compositor '%s'\n", program,
                     session);
    } else if (wlClient.layerShell == nullptr) {
        std::fprintf(stderr,
                     "%s: this Wayland compositor has no layer shell; for the desktop's "
                     "background use nocturo-wallpaper\n",
                     program);
    } else if (!EglWindowInit(wlClient.display, &why)) {
        std::fprintf(stderr, "%s: %s\n", program, why);
    } else {
        WlOutputsBindLogical();
        WlRoundtrip();
        ShellState state;
        state.mode = RUN_FULL_SCREEN;
        state.passive = mode == WAYLAND_BACKGROUND;
        shellState = &state;
        const WindowServices services = WaylandServices();
        shellServices = &services;
        SaverSeedRandom();
        state.options = SaverConfigure();
        if (mode == WAYLAND_SAVER) {
            WlInputSetPointerFound(PointerFound);
            WlInputHidePointer(true);
        }
        MessageSetSource(&kWaylandSource);
        SetTimer(0, 0, saverFramePeriodMs, FrameTick);
        MSG msg;
        while (GetMessageA(&msg) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        status = run.failure != nullptr ? run.status : kWaylandExitDone;
        if (run.failure != nullptr) {
            std::fprintf(stderr, "%s: %s\n", program, run.failure);
        }
        WlInputSetPointerFound(nullptr);
        shellState = nullptr;
        shellServices = nullptr;
    }
    TearDown(previousMask);
    WlOutputsSetHandlers(nullptr, nullptr);
    return status;
}
