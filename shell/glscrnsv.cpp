/*
 * Turns a screensaver command line into a SaverCommand and runs it: the settings dialog, a
 * full-screen, preview or test window, or a password change. A window run publishes its ShellState
 * through shellState, asks SaverConfigure for its GL options, creates the window, pumps messages
 * until the loop ends, reports the first failure noted and releases the window. The window
 * procedure reaches this file through the calls SaverInstallProcCalls installs: SaverFrameTick
 * draws one frame through the window record's hooks, and SaverNoteFailure records why a run
 * failed. The accessor functions read shellState and give 0 when no run is active.
 */
#include "shell/glscrnsv.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/timers.h"
#include "shell/sswindow.h"
#include "shell/sswproc.h"

// Points to the active run's local ShellState while RunWindowMode or RunConfigure runs, otherwise
// null.
ShellState* shellState = nullptr;
const WindowServices* shellServices = nullptr;

// The full-screen run copies its command's frame period here before starting.
UINT saverFramePeriodMs = kFramePeriodMs;
SaverFrameHook saverAfterFrameHook = nullptr;

namespace {

int bInFrame = 0;                  // a frame is being drawn: a tick arriving meanwhile is dropped
const char* runFailure = nullptr;  // why the window mode cannot go on

// The dialog runner in force until SaverSetDialogRunner installs another; it only prints to stderr
// and returns 0.
int NoDialog(HWND) {
    std::fputs("Nocturo.scr: the settings dialog is not available yet; nothing to configure.\n",
               stderr);
    return 0;
}

int (*dialogRunner)(HWND) = NoDialog;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest run of decimal digits, in 32-bit arithmetic with wrap-around.
uint32_t ReadNumber(const char*& p) {
    // "123x" gives 123 and leaves p at 'x'; with no digit it gives 0 and p does not move.
    uint32_t n = 0;
    while (IsDigit(*p)) {
        n = n * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    return n;
}

void SkipBlanks(const char*& p) {
    // Skips spaces only, not tabs.
    while (*p == ' ') {
        ++p;
    }
}

// Clears the window and option pointers, then publishes the state so the accessors see this run,
// and seeds rand.
void CommonSetup(ShellState* state) {
    state->mainWindow = nullptr;
    state->glWindow = nullptr;
    state->palette = nullptr;
    state->options = nullptr;
    shellState = state;
    SaverSeedRandom();
}

int RunWindowMode(RunMode mode, HWND previewParent, HWND hostWindow = 0) {
    runFailure = nullptr;
    ShellState state;
    state.windowCount = 0;
    // The preview parent is kept only in preview mode and the host window only in full-screen
    // mode.
    state.previewParent = mode == RUN_PREVIEW ? previewParent : 0;
    state.hostWindow = mode == RUN_FULL_SCREEN ? hostWindow : 0;
    state.mode = mode;
    CommonSetup(&state);

    const SaverContext* pssc = SaverConfigure();
    if (pssc == nullptr) {
        SaverAssertFailed("pssc", "glscrnsv");
    }
    state.options = pssc;
    state.glRequestFlags = 0;
    // Depth type 1 asks for a 16-bit and 2 for a 32-bit depth buffer; any other value asks for
    // none.
    if (pssc->iDepthType == 1) {
        state.glRequestFlags |= GL_REQUEST_DEPTH_16;
    } else if (pssc->iDepthType == 2) {
        state.glRequestFlags |= GL_REQUEST_DEPTH_32;
    }
    if (pssc->bDoubleBuffer != 0) {
        state.glRequestFlags |= GL_REQUEST_DOUBLE_BUFFER;
    }

    MSG msg;
    int exitCode = 0;
    bool otherInstance = false;
    if (SaverCreateMainWindow(&state, &otherInstance)) {
        state.glWindow = state.mainWindow;
        // Points into this function's local state, so it is valid only while this run lasts.
        state.glWindow->glConfig = &state.glRequestFlags;
        int got;
        // A positive result is a message to dispatch, 0 the quit message and a negative value the
        // end of all events.
        while ((got = GetMessageA(&msg)) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A loop that could never get another message ends as a failure.
        exitCode = got == 0 ? static_cast<int>(msg.wParam) : 1;
        if (got < 0) {
            SaverNoteFailure("no more events can arrive (no window, timer or display left)");
        }
    } else if (!otherInstance) {
        // No window could be made: a failure, not the quiet end of the
        // single-instance check.
        SaverNoteFailure(mode == RUN_PREVIEW ? "cannot make the preview's window"
                                             : "cannot make the saver's window");
        exitCode = 1;
    }

    // A failure noted at any point during the run, also from the window procedure, is printed and
    // turns the exit code into 1.
    if (runFailure != nullptr) {
        std::fprintf(stderr, "Nocturo.scr: %s\n", runFailure);
        exitCode = 1;
    }
    // Released on every path, including a window that could not be made.
    SaverReleasePasswordSupport();
    // A window of the shell's own releases its record at WM_DESTROY; an
    // adopted one is not destroyed, and its record is released here.
    if (state.mainWindow != nullptr && state.mainWindow->ownsWindow) {
        DestroyWindow(state.mainWindow->hwnd);
    }
    if (state.mainWindow != nullptr) {
        SaverReleaseWindow(state.mainWindow);
    }
    // The state is local, so it is unpublished before returning; the accessors then give 0.
    shellState = nullptr;
    return exitCode;
}

int RunConfigure(HWND owner) {
    // Preparing the dialog has nothing to do in this system and always goes on.
    ShellState state;
    state.mode = RUN_CONFIGURE;
    CommonSetup(&state);
    // The runner's result is the command's result.
    int result = dialogRunner(owner);
    shellState = nullptr;
    return result;
}

}  // namespace

uint32_t SaverGetGlWindow() {
    if (shellState == nullptr || shellState->glWindow == nullptr) {
        return 0;
    }
    return shellState->glWindow->hwnd;
}

int SaverIsPreview() {
    return shellState != nullptr && shellState->mode == RUN_PREVIEW ? 1 : 0;
}

int SaverGetViewports(SaverViewport* out, int capacity) {
    if (shellState == nullptr || shellState->glWindow == nullptr || out == nullptr) {
        return 0;
    }
    const SaverWindow* record = shellState->glWindow;
    // Copies at most capacity entries; a negative capacity copies none and returns 0.
    const int count = std::min(record->viewportCount, capacity);
    std::copy(record->viewports, record->viewports + std::max(count, 0), out);
    return std::max(count, 0);
}

int SaverGetScreenDpi() {
    // 0 when no DPI service is installed.
    return shellServices != nullptr && shellServices->screenDpi != nullptr
               ? shellServices->screenDpi()
               : 0;
}

int SaverBackBufferKept() {
    if (shellServices == nullptr || shellServices->backBufferKept == nullptr ||
        shellState == nullptr || shellState->glWindow == nullptr) {
        return 0;
    }
    return shellServices->backBufferKept(shellState->glWindow->dc);
}

int SaverImagesShown() {
    if (shellServices == nullptr || shellServices->putImages == nullptr || shellState == nullptr ||
        shellState->glWindow == nullptr) {
        return 0;
    }
    return shellServices->putImages(shellState->glWindow->dc, nullptr, 0);
}

// Skips the program name, quoted or not, then the blanks and control bytes after it: "\"C:\\a
// b.scr\" /p 123" gives "/p 123". An unclosed quote skips to the end, giving an empty text.
const char* SaverArgumentText(const char* commandLine) {
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') {
            ++p;
        }
        if (*p == '"') {
            ++p;
        }
    } else {
        while (static_cast<unsigned char>(*p) > 0x20) {
            ++p;
        }
    }
    while (*p != '\0' && static_cast<unsigned char>(*p) <= 0x20) {
        ++p;
    }
    return p;
}

// Skips spaces, '-' and '/', and the first other character decides: "/p 1234" is a preview in
// window 1234, "-S" full screen, an empty text or "/c" the dialog (only "/c" owned by the
// foreground window), and any unknown letter an invalid command. Nothing after the deciding letter
// is read except the number of 'p', 'l' and 'a'.
SaverCommand SaverParseCommand(const char* text) {
    SaverCommand command;
    const char* p = text;
    for (;;) {
        char c = *p;
        switch (c) {
            case '\0':
                command.action = ACTION_CONFIGURE;
                return command;
            case ' ':
            case '-':
            case '/':
                ++p;
                continue;
            case 's':
            case 'S':
                command.action = ACTION_FULL_SCREEN;
                return command;
            case 'p':
            case 'P':
            case 'l':
            case 'L':
                ++p;
                SkipBlanks(p);
                command.action = ACTION_PREVIEW;
                command.window = ReadNumber(p);
                return command;
            case 'c':
            case 'C':
                command.action = ACTION_CONFIGURE;
                command.ownerIsForeground = true;
                return command;
            case 'a':
            case 'A':
                ++p;
                SkipBlanks(p);
                command.action = ACTION_CHANGE_PASSWORD;
                command.window = ReadNumber(p);
                return command;
            case 'w':
            case 'W':
                command.action = ACTION_TEST_WINDOW;
                return command;
            default:
                command.action = ACTION_INVALID;
                return command;
        }
    }
}

int SaverRunCommand(const SaverCommand& command) {
    // Installed first so that frame ticks and failures from the window procedure reach this file
    // during any run.
    SaverInstallProcCalls();
    switch (command.action) {
        case ACTION_CONFIGURE: {
            HWND owner = 0;
            if (command.ownerIsForeground && shellServices != nullptr) {
                owner = shellServices->getForegroundWindow();
            }
            return RunConfigure(owner);
        }
        case ACTION_FULL_SCREEN: {
            HWND host = 0;
            // A host that cannot be resolved rejects the command with -1 before any window is
            // made.
            if (!SaverResolveHost(command, &host)) {
                return -1;
            }
            saverFramePeriodMs = command.framePeriodMs;
            return RunWindowMode(RUN_FULL_SCREEN, 0, host);
        }
        case ACTION_PREVIEW:
            // A preview needs a window number that names an existing window.
            if (command.window == 0 || !shellServices->isWindow(command.window)) {
                return -1;
            }
            return RunWindowMode(RUN_PREVIEW, command.window);
        case ACTION_TEST_WINDOW:
            return RunWindowMode(RUN_TEST_WINDOW, 0);
        case ACTION_CHANGE_PASSWORD: {
            // The password change runs only when bWin9x is set; otherwise it is rejected.
            if (!bWin9x) {
                return -1;
            }
            HWND owner = command.window;
            if (owner == 0 || !shellServices->isWindow(owner)) {
                // A missing or dead owner falls back to the foreground window.
                owner = shellServices->getForegroundWindow();
            }
            return SaverChangePassword(owner);
        }
        case ACTION_HELP:
        case ACTION_VERSION:
            return 0;  // the program prints the texts
        case ACTION_WAYLAND_BACKGROUND:
        case ACTION_WAYLAND_SAVER:  // the program runs them (WaylandRun)
        case ACTION_INVALID:
            break;
    }
    return -1;
}

bool SaverResolveHost(const SaverCommand& command, HWND* host) {
    *host = 0;
    if (command.host == HOST_WINDOW) {
        if (command.window == 0 || !shellServices->isWindow(command.window)) {
            return false;
        }
        *host = command.window;
    } else if (command.host == HOST_ROOT) {
        // The daemon's or the locker's window when it names one that exists;
        // a hack run by hand draws in the root window. Either way the saver is
        // passive, as hacks are: ending it is its host's business.
        HWND daemon = SaverDaemonWindow(std::getenv("XSCREENSAVER_WINDOW"));
        *host =
            daemon != 0 && shellServices->isWindow(daemon) ? daemon : shellServices->rootWindow();
    }
    return true;
}

void SaverSetDialogRunner(int (*runner)(HWND owner)) {
    // A null runner puts back the default.
    dialogRunner = runner ? runner : NoDialog;
}

void SaverSeedRandom() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Seeds from the millisecond part of the current time, 0 to 999, then discards ten values.
    srand(static_cast<unsigned>(now.tv_nsec / 1000000L));
    for (int i = 0; i < 10; ++i) {
        (void)rand();
    }
}

void SaverFrameTick() {
    // The yield before the frame happened on the way in (SaverWndProc).
    if (bMinimized || bInFrame || shellState == nullptr) {
        return;
    }
    // Set before the hooks run, so a tick arriving during them returns at once.
    bInFrame = 1;
    SaverWindow* record = shellState->glWindow;
    // The frame hook draws, the after-frame hook runs with the same argument, then the frame is
    // presented; a record without a frame hook draws and presents nothing.
    if (record != nullptr && record->frameHook != nullptr) {
        record->frameHook(record->hookArgument);
        if (saverAfterFrameHook != nullptr) {
            saverAfterFrameHook(record->hookArgument);
        }
        SaverPresent(record);
    }
    bInFrame = 0;
}

void SaverNoteFailure(const char* cause) {
    // Only the first cause is kept; RunWindowMode clears it at the start of each run.
    if (runFailure == nullptr) {
        runFailure = cause;
    }
}

const char* SaverFailure() {
    return runFailure;
}

void SaverInstallProcCalls() {
    SaverProcSetCalls(SaverProcCalls{SaverFrameTick, SaverNoteFailure});
}

// Puts every piece of this file's state back to its start values and reinstalls the procedure
// calls.
void SaverResetForTests() {
    SaverInstallProcCalls();
    shellState = nullptr;
    runFailure = nullptr;
    bInFrame = 0;
    saverFramePeriodMs = kFramePeriodMs;
    saverAfterFrameHook = nullptr;
    SaverHooksReset();
    dialogRunner = NoDialog;
    SaverProcReset();
}
