/*
 * Handles the saver window's messages through a chain of procedures: TestWndProc to SaverWndProc
 * to GlWndProc, then BaseWndProc for creation, sizing and GL start, and SaverDefaultProc for
 * everything else, ending in DefWindowProcA. Each procedure takes the messages it owns and passes
 * the rest down. The first WM_PAINT posts the GL start and then the frame timer, so GL and the
 * init hook run from the queue after the window exists, and each timer tick calls the installed
 * frame call. Shared state lives in procState (the cursor reference point and the close and check
 * flags) and the b* flags, which SaverProcReset restores.
 */
#include "shell/sswproc.h"

#include <cstdlib>

#include "platform/process.h"
#include "platform/timers.h"
#include "shell/palette.h"
#include "shell/sswindow.h"

// Holds the cursor reference point plus closeApproved and checkInProgress; once closeApproved is
// set, input, paint and timer messages skip the saver's own handling.
ProcState procState;
// Set by the first WM_PAINT so the GL start and the timer are posted once; only SaverProcReset
// clears it again.
int bFirstPaint = 0;
// Lets WM_DESTROY kill the frame timer only when WM_SS_START_TIMER started it.
int bTimerRunning = 0;
int bMinimized = 0;

namespace {

// Copied in by SaverProcSetCalls; each call is checked for null before use.
SaverProcCalls procCalls;

void ReadCursor(int* x, int* y) {
    *x = 0;
    *y = 0;
    // The outputs start at 0,0 so they hold a defined value if the service leaves them unwritten.
    shellServices->getCursorPos(x, y);
}

bool Passive() {
    return shellState != nullptr && shellState->passive;
}

// Gives null for a window that BaseWndProc's WM_CREATE did not register, and for any window while
// no shell state exists.
SaverWindow* RecordOf(HWND hwnd) {
    return shellState != nullptr ? WindowTableFind(shellState, hwnd) : nullptr;
}

// Starts GL on the window if needed, then calls the initialisation hook at
// a raised priority and covers the window with the viewport.
void StartGlAndInit(HWND hwnd) {
    SaverWindow* record = RecordOf(hwnd);
    if (record == nullptr) {
        return;
    }
    if (record->glContext == 0 && !SaverStartGl(record)) {
        // The pixel format was tried five times a second apart; a saver that
        // cannot draw says so instead of showing a black window.
        if (procCalls.noteFailure != nullptr) {
            procCalls.noteFailure(
                "no OpenGL context for the window (no usable GLX pixel format or context)");
        }
        // The close is queued, so this return leaves the record in place and no viewport is set on
        // a window without GL.
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    if (record->glContext != 0 && record->initHook != nullptr) {
        // The caller's priority is saved and restored around the init hook; hooksStarted is set
        // only after the hook returns.
        int priority = shellServices->getPriority();
        shellServices->setPriority(kPriorityHigh);
        record->hookArgument = hwnd;
        record->initHook(hwnd);
        record->hooksStarted = true;
        shellServices->setPriority(priority);
    }
    // Runs whenever the record was found and GL did not fail, even with no init hook.
    SaverSetViewport(record);
}

// The palette's handler answers the palette messages; without a palette
// (every display of more than 256 colours) they are answered with 0.
LRESULT PaletteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SaverPalette* pal = shellState != nullptr ? shellState->palette : nullptr;
    if (pal == nullptr || pal->messageHandler == nullptr) {
        return 0;
    }
    return pal->messageHandler(hwnd, message, wParam, lParam);
}

}  // namespace

// In the test window, WM_SETTEXT skips SaverWndProc, which would swallow it, and of the keys only
// Escape gets through: it posts WM_CLOSE and then passes the key down, while any other key press
// returns 0.
LRESULT TestWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            return GlWndProc(hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
                return SaverWndProc(hwnd, message, wParam, lParam);
            }
            return 0;
        default:
            return SaverWndProc(hwnd, message, wParam, lParam);
    }
}

LRESULT SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // No input method is attached to the saver's windows on X11, so
            // there is nothing to detach here or give back at WM_DESTROY.
            ReadCursor(&procState.refX, &procState.refY);
            // Reading the cursor first fixes the reference point for the movement threshold in
            // SaverDefaultProc; a passive window keeps its cursor visible.
            if (!Passive()) {
                shellServices->hideCursor();
            }
            return GlWndProc(hwnd, message, wParam, lParam);
        case WM_DESTROY:
            // Quits the message loop before GlWndProc releases the record and its GL.
            PostQuitMessage(0);
            return GlWndProc(hwnd, message, wParam, lParam);
        case WM_SETTEXT:
            // A plain saver window drops title changes; TestWndProc routes them past this.
            return 0;
        case WM_PAINT:
            // After a close is approved, painting goes straight to DefWindowProcA, so the
            // first-paint GL start is no longer posted.
            if (procState.closeApproved) {
                return DefWindowProcA(hwnd, message, wParam, lParam);
            }
            if (!Passive()) {
                shellServices->hideCursor();
            }
            return GlWndProc(hwnd, message, wParam, lParam);
        case WM_HELP:
        case WM_CONTEXTMENU:
            if (!Passive()) {
                GlWndProc(hwnd, message, wParam, lParam);
            } else {
                // A passive window hands help and context-menu requests to a live parent, with the
                // parent's handle as wParam; both branches answer 1.
                HWND parent = shellServices->getParent(hwnd);
                if (parent != 0 && shellServices->isWindow(parent)) {
                    PostMessageA(parent, message, parent, lParam);
                }
            }
            return 1;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Once the close is approved, input no longer reaches the GL chain or the closing
            // rules of SaverDefaultProc.
            if (procState.closeApproved) {
                return DefWindowProcA(hwnd, message, wParam, lParam);
            }
            return GlWndProc(hwnd, message, wParam, lParam);
        case WM_SYSCOMMAND:
            // An active saver refuses window switching and a further screen-saver start; a passive
            // one passes these on.
            if (!Passive() &&
                (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE)) {
                return 0;
            }
            return GlWndProc(hwnd, message, wParam, lParam);
        case WM_TIMER:
            if (procState.closeApproved) {
                return 0;
            }
            // Yields the rest of the time slice before each frame.
            Sleep(0);
            return GlWndProc(hwnd, message, wParam, lParam);
        default:
            return GlWndProc(hwnd, message, wParam, lParam);
    }
}

LRESULT GlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
        case WM_ERASEBKGND:
        case WM_SS_START_GL:
            return BaseWndProc(hwnd, message, wParam, lParam);
        case WM_DESTROY: {
            // The frame timer is killed before the record is released.
            if (bTimerRunning) {
                KillTimer(hwnd, kFrameTimerId);
                bTimerRunning = 0;
            }
            if (shellState != nullptr) {
                if (shellState->palette != nullptr) {
                    SaverWindow* gl = shellState->glWindow;
                    // The palette is torn down with the GL window's device context, or with 0 when
                    // there is no GL window.
                    SaverPaletteTearDown(gl != nullptr ? gl->dc : 0);
                }
                SaverWindow* record = RecordOf(hwnd);
                if (record != nullptr) {
                    // After this, the window has no record, so RecordOf gives null for it.
                    SaverReleaseWindow(record);
                }
            }
            PostQuitMessage(0);
            return 0;
        }
        case WM_SIZE:
            // Any other WM_SIZE, including a restore, clears the flag.
            bMinimized = wParam == SIZE_MINIMIZED;
            return BaseWndProc(hwnd, message, wParam, lParam);
        case WM_ACTIVATE:
            if (shellState != nullptr) {
                // LOWORD(wParam) is 0 only for deactivation; the high word is ignored.
                shellState->active = LOWORD(wParam) != 0;
            }
            return shellState != nullptr && shellState->palette != nullptr
                       ? PaletteMessage(hwnd, message, wParam, lParam)
                       : 0;
        case WM_SYSCOLORCHANGE:
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
        case WM_SS_REALIZE:
            return shellState != nullptr && shellState->palette != nullptr
                       ? PaletteMessage(hwnd, message, wParam, lParam)
                       : 0;
        case WM_PAINT:
            // The GL start is queued ahead of the timer start, so the context and the init hook
            // exist before the first tick.
            if (!bFirstPaint) {
                bFirstPaint = 1;
                PostMessageA(hwnd, WM_SS_START_GL, 0, 0);
                PostMessageA(hwnd, WM_SS_START_TIMER, 0, 0);
            }
            return SaverDefaultProc(hwnd, message, wParam, lParam);
        case WM_TIMER:
            if (procCalls.frameTick != nullptr) {
                procCalls.frameTick();
            }
            return 0;
        case WM_SS_START_TIMER:
            if (shellState != nullptr && shellState->mode == RUN_PREVIEW) {
                Sleep(0);
            }
            bTimerRunning = 1;
            SetTimer(hwnd, kFrameTimerId, saverFramePeriodMs, nullptr);
            // The first frame is drawn now rather than a period later.
            PostMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
            return BaseWndProc(hwnd, message, wParam, lParam);
        default:
            return SaverDefaultProc(hwnd, message, wParam, lParam);
    }
}

LRESULT BaseWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            // lpCreateParams carries the record given at creation; with no shell state or no
            // record, the window stays out of the table and later lookups find nothing.
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            auto* record = static_cast<SaverWindow*>(create->lpCreateParams);
            if (shellState != nullptr && record != nullptr) {
                WindowTableAdd(shellState, hwnd, record);
                record->hwnd = hwnd;
                record->width = create->cx;
                record->height = create->cy;
            }
            return 0;
        }
        case WM_SIZE: {
            SaverWindow* record = RecordOf(hwnd);
            if (record != nullptr) {
                // lParam packs the client size: 0x02D00500 gives width 0x500 = 1280 and height
                // 0x2D0 = 720.
                SaverResize(record, LOWORD(static_cast<uintptr_t>(lParam)),
                            HIWORD(static_cast<uintptr_t>(lParam)));
            }
            return 0;
        }
        case WM_SS_START_GL:
            // Reached through the message that the first WM_PAINT posts.
            StartGlAndInit(hwnd);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT SaverDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Passive windows, and any window whose close is already approved, get none of the closing
    // rules.
    if (Passive() || procState.closeApproved) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_CLOSE) {
        // On Win9x a failed password check swallows the close and moves the reference point to the
        // current cursor, so the same position does not close again at once.
        if (bWin9x && !SaverPasswordCheck(hwnd, WM_SS_VERIFY_PASSWORD)) {
            ReadCursor(&procState.refX, &procState.refY);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_SS_VERIFY_PASSWORD) {
        if (bWin9x) {
            // The message id handed to SaverPasswordCheck is answered here by SaverPasswordVerify,
            // on Win9x only.
            return SaverPasswordVerify(hwnd);
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // While a password check runs, input posts no further closes.
    if (procState.checkInProgress) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_SHOWWINDOW:
            if (wParam != 0) {
                // Hides the cursor only when the window is being shown, not when it is hidden.
                shellServices->hideCursor();
            }
            break;
        case WM_ACTIVATEAPP:
            // Losing activation to another application closes the saver.
            if (wParam == 0) {
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case WM_SETCURSOR:
            shellServices->hideCursor();
            // Answers 1 without passing on to DefWindowProcA, so the hidden cursor is not set
            // again.
            return 1;
        case WM_MOUSEMOVE: {
            int x = 0, y = 0;
            ReadCursor(&x, &y);
            // Distances add up from the reference point, so slow movement counts.
            if (std::abs(x - procState.refX) + std::abs(y - procState.refY) > kMoveThreshold) {
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
                procState.refX = x;
                procState.refY = y;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void SaverProcSetCalls(const SaverProcCalls& calls) {
    // The struct is copied, so the caller's copy need not outlive this call.
    procCalls = calls;
}

int SaverCreateMainWindow(ShellState* state, bool* otherInstance) {
    // Only the test-window mode gets TestWndProc; every other mode uses SaverWndProc.
    return SaverCreateMainWindowWith(
        state, state->mode == RUN_TEST_WINDOW ? TestWndProc : SaverWndProc, otherInstance);
}

void SaverProcReset() {
    // bWin9x is cleared too, so after a reset the password path stays off until it is set again.
    procState = ProcState{};
    bWin9x = 0;
    bFirstPaint = 0;
    bTimerRunning = 0;
    bMinimized = 0;
}
