/*
 * One queue for the whole process, kept in file-level state: posted messages, input and paint
 * requests fed by the installed source, and timers held by the timer module. GetMessageA drains
 * them in a fixed order and otherwise waits through the source or sleeps until the next timer.
 * SendMessageA calls the window procedure at once on the queue thread and hands the call over from
 * any other thread. DestroyWindow sends WM_DESTROY and then purges everything the queue still
 * holds for that window.
 */
#include "platform/messages.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/timers.h"

namespace {

// Null means no poll and no wait, so GetMessageA can only sleep until timers.
const MessageSource* source = nullptr;
std::unordered_map<HWND, WNDPROC> procs;
std::deque<MSG> posted;
std::deque<MSG> input;
std::vector<HWND> paints;  // windows owed a WM_PAINT, in order of asking
// A second PostQuitMessage before the first is taken only replaces the code; one WM_QUIT is
// delivered.
bool quitPending = false;
int quitCode = 0;

// hwnd 0 matches every window; the range is inclusive, so first WM_KEYDOWN and last WM_CHAR takes
// 0x100 through 0x102; (0, 0) takes all messages.
bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd != 0 && m.hwnd != hwnd) {
        return false;
    }
    if (first == 0 && last == 0) {
        return true;
    }
    return m.message >= first && m.message <= last;
}

// The time is the tick count when the message is made, which for paint is when it is taken, not
// when it was asked for.
MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

int TakeFrom(std::deque<MSG>& queue, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Matches(*it, hwnd, first, last)) {
            *msg = *it;
            if (remove) {
                queue.erase(it);
            }
            return 1;
        }
    }
    return 0;
}

// WM_PAINT is made from the pending window list when looked at, with no parameters; a window
// leaves the list only when removed.
int TakePaint(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    for (auto it = paints.begin(); it != paints.end(); ++it) {
        MSG m = Make(*it, WM_PAINT, 0, 0);
        if (Matches(m, hwnd, first, last)) {
            *msg = m;
            if (remove) {
                paints.erase(it);
            }
            return 1;
        }
    }
    return 0;
}

// A range that leaves out WM_TIMER skips the timers without asking them; the window filter goes on
// to TimerTakeDue, with 0 passed as GetMessageA passes it.
int TakeTimer(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    MSG probe = Make(hwnd, WM_TIMER, 0, 0);
    if (!Matches(probe, 0, first, last)) {
        return 0;
    }
    return TimerTakeDue(hwnd, hwnd == 0, GetTickCount(), msg, remove);
}

// The result is read back from this struct as soon as MessageRunOnQueueThread returns, so the call
// relies on it having run by then.
struct SendArgs {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

void SendOnQueueThread(void* p) {
    auto* a = static_cast<SendArgs*>(p);
    a->result = SendMessageA(a->hwnd, a->message, a->wParam, a->lParam);
}

}  // namespace

void MessageSetSource(const MessageSource* s) {
    source = s;
}

// The installed source is kept.
void MessageReset() {
    procs.clear();
    posted.clear();
    input.clear();
    paints.clear();
    quitPending = false;
    quitCode = 0;
    TimerReset();
}

void MessageSetWindowProc(HWND hwnd, WNDPROC proc) {
    if (proc == nullptr) {
        procs.erase(hwnd);
    } else {
        procs[hwnd] = proc;
    }
}

WNDPROC MessageGetWindowProc(HWND hwnd) {
    auto it = procs.find(hwnd);
    return it == procs.end() ? nullptr : it->second;
}

// No merging: two moves queue two messages.
void MessageQueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    input.push_back(Make(hwnd, message, wParam, lParam));
}

// Asked for window 7 three times before a take, the queue still yields one WM_PAINT, at window 7's
// first place.
void MessageQueuePaint(HWND hwnd) {
    if (std::find(paints.begin(), paints.end(), hwnd) == paints.end()) {
        paints.push_back(hwnd);
    }
}

// Always 1; a window without a procedure is only found out at dispatch, where SendMessageA returns
// 0.
int PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    posted.push_back(Make(hwnd, message, wParam, lParam));
    return 1;
}

// On the queue thread the procedure runs inside the caller, so a procedure that sends to itself
// re-enters.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!MessageOnQueueThread()) {
        SendArgs args{hwnd, message, wParam, lParam, 0};
        MessageRunOnQueueThread(SendOnQueueThread, &args);
        return args.result;
    }
    WNDPROC proc = MessageGetWindowProc(hwnd);
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
}

int GetMessageA(MSG* msg) {
    for (;;) {
        // Posted messages come before the quit request, so anything posted before PostQuitMessage
        // is still delivered first.
        if (TakeFrom(posted, msg, 0, 0, 0, true)) {
            return 1;
        }
        if (quitPending) {
            quitPending = false;
            *msg = Make(0, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
            return 0;
        }
        if (source && source->poll) {
            source->poll();
        }
        if (TakeFrom(input, msg, 0, 0, 0, true) || TakePaint(msg, 0, 0, 0, true) ||
            TimerTakeDue(0, true, GetTickCount(), msg)) {
            return 1;
        }
        // Positive sleeps that long, zero loops again at once, negative with no source returns -1;
        // a source's wait gets the value as it is.
        int timeout = TimerNextDueIn(GetTickCount());
        if (source && source->wait) {
            source->wait(timeout);
        } else if (timeout > 0) {
            Sleep(static_cast<uint32_t>(timeout));
        } else if (timeout < 0) {
            return -1;  // nothing can ever arrive
        }
    }
}

// Never waits and never yields WM_QUIT; the source is polled first so fresh input can match.
int PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    bool take = (remove & PM_REMOVE) != 0;
    if (source && source->poll) {
        source->poll();
    }
    return TakeFrom(posted, msg, hwnd, first, last, take) ||
           TakeFrom(input, msg, hwnd, first, last, take) ||
           TakePaint(msg, hwnd, first, last, take) || TakeTimer(msg, hwnd, first, last, take);
}

int TranslateMessage(const MSG*) {
    // The message source queues WM_CHAR itself, right after its WM_KEYDOWN.
    return 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
    // A non-zero lParam is the timer procedure; it is called with the current tick, not the
    // message's time.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            if (source && source->setWindowText) {
                // lParam is read as a NUL-terminated title.
                source->setWindowText(hwnd, reinterpret_cast<const char*>(lParam));
            }
            return 1;
        case WM_ERASEBKGND:
            // The native window's background is the class's black.
            return 1;
        default:
            return 0;
    }
}

// Returns 0 for a window without a procedure, so destroying it twice does nothing the second time.
int DestroyWindow(HWND hwnd) {
    if (MessageGetWindowProc(hwnd) == nullptr) {
        return 0;
    }
    // Sent while the procedure is still registered, so WM_DESTROY reaches it; afterwards messages
    // for this window are dropped.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    procs.erase(hwnd);
    TimerKillWindow(hwnd);
    auto forWindow = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    std::erase_if(posted, forWindow);
    std::erase_if(input, forWindow);
    std::erase(paints, hwnd);
    if (source && source->destroyWindow) {
        source->destroyWindow(hwnd);
    }
    return 1;
}
