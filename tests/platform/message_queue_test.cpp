#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/timers.h"

namespace {

// A clock the test moves by hand, and a message source whose waiting moves it.
uint32_t fakeNow = 1000;
uint32_t FakeClock() {
    return fakeNow;
}
int waits = 0;
void FakePoll() {}
void FakeWait(int timeoutMs) {
    ++waits;
    fakeNow += timeoutMs > 0 ? static_cast<uint32_t>(timeoutMs) : 1;
}
std::vector<HWND> nativeDestroyed;
void FakeDestroy(HWND hwnd) {
    nativeDestroyed.push_back(hwnd);
}
std::string lastTitle;
void FakeSetText(HWND, const char* text) {
    lastTitle = text;
}
const MessageSource kFakeSource = {FakePoll, FakeWait, FakeDestroy, FakeSetText};

std::vector<std::string> seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(std::to_string(hwnd) + ":" + std::to_string(message) + ":" +
                   std::to_string(wParam));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<uintptr_t> threadTicks;
void ThreadTimerProc(HWND hwnd, UINT message, uintptr_t id, uint32_t) {
    EXPECT_EQ(hwnd, 0u);
    EXPECT_EQ(message, WM_TIMER);
    threadTicks.push_back(id);
}

class MessageQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MessageReset();
        fakeNow = 1000;
        waits = 0;
        seen.clear();
        threadTicks.clear();
        nativeDestroyed.clear();
        TimerSetClock(FakeClock);
        MessageSetSource(&kFakeSource);
        MessageSetWindowProc(7, RecordingProc);
    }
    void TearDown() override {
        MessageSetSource(nullptr);
        TimerSetClock(nullptr);
        MessageReset();
    }
    // Runs the loop until WM_QUIT or n messages.
    std::vector<UINT> Pump(int n) {
        std::vector<UINT> got;
        MSG msg;
        for (int i = 0; i < n; ++i) {
            if (GetMessageA(&msg) <= 0) {
                got.push_back(WM_QUIT);
                break;
            }
            got.push_back(msg.message);
            DispatchMessageA(&msg);
        }
        return got;
    }
};

TEST_F(MessageQueueTest, OrderIsPostedThenQuitThenInputThenPaintThenTimer) {
    SetTimer(7, 1, 32, nullptr);
    fakeNow += 40;  // the timer is due from the start
    MessageQueuePaint(7);
    MessageQueuePaint(7);  // asked twice, painted once
    MessageQueueInput(7, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(7, WM_USER + 1, 0, 0);
    PostMessageA(7, WM_USER + 2, 0, 0);
    EXPECT_EQ(Pump(5),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_PAINT, WM_TIMER}));

    PostMessageA(7, WM_USER, 0, 0);
    PostQuitMessage(3);
    MessageQueueInput(7, WM_KEYDOWN, 'A', 0);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg), 1);
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_EQ(GetMessageA(&msg), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueueTest, MissedTicksOfOneTimerMergeAndKeepThePhase) {
    SetTimer(7, 1, 32, nullptr);
    fakeNow += 32 * 5 + 10;  // five periods missed
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 1u);
    // Nothing else is due: the next tick waits for the next period boundary.
    EXPECT_EQ(TimerNextDueIn(fakeNow), 32 - 10);
    ASSERT_EQ(GetMessageA(&msg), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(fakeNow, 1000u + 32 * 6);
}

TEST_F(MessageQueueTest, TimersOnlyWhenNothingElseWaits) {
    SetTimer(7, 1, 32, nullptr);
    fakeNow += 100;
    for (int i = 0; i < 3; ++i) {
        PostMessageA(7, WM_USER, 0, 0);
    }
    EXPECT_EQ(Pump(4), (std::vector<UINT>{WM_USER, WM_USER, WM_USER, WM_TIMER}));
}

TEST_F(MessageQueueTest, ThreadTimerCallsItsProcedureAndWindowTimerTheWindow) {
    uintptr_t a = SetTimer(0, 0, 32, ThreadTimerProc);
    uintptr_t b = SetTimer(0, 0, 32, ThreadTimerProc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);  // a thread timer's id is chosen for it
    SetTimer(7, 5, 50, nullptr);
    Pump(4);  // the wait moves the fake clock on to each due time
    EXPECT_EQ(threadTicks.size(), 3u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "7:" + std::to_string(WM_TIMER) + ":5");
    EXPECT_GE(waits, 1);
}

TEST_F(MessageQueueTest, KilledTimerNeverFiresAndNothingLeftReportsFailure) {
    SetTimer(7, 1, 32, nullptr);
    fakeNow += 100;
    EXPECT_EQ(KillTimer(7, 1), 1);
    EXPECT_EQ(KillTimer(7, 1), 0);
    MessageSetSource(nullptr);  // no input can come either
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg), -1);
}

TEST_F(MessageQueueTest, PeekRemovesOnlyMatchingMessages) {
    SetTimer(7, 1, 32, nullptr);
    fakeNow += 40;
    PostMessageA(7, WM_USER, 0, 0);
    MSG msg;
    ASSERT_EQ(PeekMessageA(&msg, 7, WM_TIMER, WM_TIMER, PM_NOREMOVE), 1);
    ASSERT_EQ(PeekMessageA(&msg, 7, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(PeekMessageA(&msg, 7, WM_TIMER, WM_TIMER, PM_REMOVE), 0);
    EXPECT_EQ(PeekMessageA(&msg, 8, 0, 0, PM_REMOVE), 0);  // another window has nothing
    ASSERT_EQ(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(msg.message, WM_USER);
}

TEST_F(MessageQueueTest, SentMessagesRunAtOnceAndDestroyCleansUp) {
    SetTimer(7, 1, 32, nullptr);
    PostMessageA(7, WM_USER, 0, 0);
    SendMessageA(7, WM_USER + 9, 4, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "7:" + std::to_string(WM_USER + 9) + ":4");

    // Default processing of WM_CLOSE destroys: WM_DESTROY is sent first,
    // then the window, its messages and its timers are forgotten.
    SendMessageA(7, WM_CLOSE, 0, 0);
    EXPECT_EQ(seen.back(), "7:" + std::to_string(WM_DESTROY) + ":0");
    EXPECT_EQ(nativeDestroyed, (std::vector<HWND>{7}));
    EXPECT_EQ(MessageGetWindowProc(7), nullptr);
    EXPECT_EQ(TimerNextDueIn(fakeNow), -1);
    MSG msg;
    EXPECT_EQ(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE), 0);
    EXPECT_EQ(DestroyWindow(7), 0);
}

TEST_F(MessageQueueTest, DefaultSetTextReachesTheNativeWindow) {
    SendMessageA(7, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Moon"));
    EXPECT_EQ(lastTitle, "Moon");
}

// A window procedure that sends on from inside a sent message: the inner
// message runs to its end before the outer one goes on, and each result
// comes back to its own sender; what is posted meanwhile waits its turn.
std::vector<std::string> nesting;
LRESULT NestingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message < WM_USER) {
        return 0;
    }
    const std::string name = std::to_string(message - WM_USER);
    nesting.push_back("enter " + name);
    LRESULT result = static_cast<LRESULT>(wParam);
    if (message == WM_USER + 1) {
        PostMessageA(hwnd, WM_USER + 9, 0, 0);
        result += SendMessageA(8, WM_USER + 2, 20, 0);
    } else if (message == WM_USER + 2) {
        result += SendMessageA(7, WM_USER + 3, 300, 0);
    }
    nesting.push_back("leave " + name);
    return result;
}

TEST_F(MessageQueueTest, SentMessagesNestAndReturnTheirResultsToTheirSenders) {
    nesting.clear();
    MessageSetWindowProc(7, NestingProc);
    MessageSetWindowProc(8, NestingProc);
    EXPECT_EQ(SendMessageA(7, WM_USER + 1, 1, 0), 321);
    EXPECT_EQ(nesting, (std::vector<std::string>{"enter 1", "enter 2", "enter 3", "leave 3",
                                                 "leave 2", "leave 1"}));
    MSG msg;
    ASSERT_EQ(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(msg.message, WM_USER + 9) << "the posted message waited in the queue";
}

TEST_F(MessageQueueTest, PostedMessagesKeepTheirOrderAcrossWindowsAndAheadOfInput) {
    MessageSetWindowProc(8, RecordingProc);
    MessageQueueInput(8, WM_KEYDOWN, 'A', 0);
    for (WPARAM i = 0; i < 4; ++i) {
        PostMessageA(i % 2 == 0 ? 7 : 8, WM_USER, i, 0);
    }
    Pump(5);
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "7:" + std::to_string(WM_USER) + ":0", "8:" + std::to_string(WM_USER) + ":1",
                  "7:" + std::to_string(WM_USER) + ":2", "8:" + std::to_string(WM_USER) + ":3",
                  "8:" + std::to_string(WM_KEYDOWN) + ":" + std::to_string('A')}));
}

// Sent from another thread once the queue is claimed: the procedure runs on
// the queue's thread, and the sender gets its result.
std::thread::id ranOn;
LRESULT ThreadProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_USER) {
        ranOn = std::this_thread::get_id();
        return static_cast<LRESULT>(wParam * 2);
    }
    return 0;
}

TEST_F(MessageQueueTest, AMessageSentFromAnotherThreadRunsOnTheQueueThread) {
    MessageClaimQueueThread();
    ASSERT_TRUE(MessageOnQueueThread());
    MessageSetWindowProc(7, ThreadProc);
    LRESULT result = 0;
    std::thread worker([&result] { result = SendMessageA(7, WM_USER, 21, 0); });
    // The worker waits until the call has run here, so it is joined only
    // once the call came (or, when it never comes, has returned by itself).
    const bool arrived = MessageWaitThreadCall(5000) == 1;
    if (arrived) {
        EXPECT_EQ(MessageRunThreadCalls(), 1);
    }
    worker.join();
    EXPECT_TRUE(arrived) << "the call never reached the queue's thread";
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(TimerClockTest, TickCountAdvancesWithSleep) {
    uint32_t before = GetTickCount();
    Sleep(20);
    uint32_t elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 2000u);
}

}  // namespace
