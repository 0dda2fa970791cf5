/*
 * Unit tests of the shell's window procedures and whole saver runs, against a fake platform and a
 * fake scene that record their calls in `fake.calls` and keep counters the tests read back.
 * WindowProcTest builds a run as the shell does: it configures, creates the main window, and hands
 * that window to GL, but never enters the message loop. Each test then sends messages with
 * SendMessageA and drains posted ones with PeekMessageA and DispatchMessageA. A first WM_PAINT
 * posts WM_SS_START_GL and then WM_SS_START_TIMER, so GL and the frame timer start only once those
 * are dispatched. The global `shellState`, the fakes, the timer clock and the message queue
 * outlive each test, so teardown resets them. SaverRunTest instead drives SaverRunCommand through
 * the real loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/timers.h"
#include "shell/glscrnsv.h"
#include "shell/sswindow.h"
#include "shell/sswproc.h"
#include "tests/shell/fake_platform.h"
#include "tests/shell/fake_scene.h"

namespace {

// Matches the exact recorded string anywhere in the calls, whatever its position.
bool Has(const std::string& call) {
    return std::find(fake.calls.begin(), fake.calls.end(), call) != fake.calls.end();
}

// Gives the first match's position, or `fake.calls.size()` when the call was never recorded.
size_t IndexOf(const std::string& call) {
    return static_cast<size_t>(std::find(fake.calls.begin(), fake.calls.end(), call) -
                               fake.calls.begin());
}

// Is a WM_CLOSE waiting? (Takes it off the queue.)
bool ClosePosted(HWND hwnd) {
    MSG msg;
    bool found = false;
    // Drains every pending WM_CLOSE, so a close posted by one message is not counted again by the
    // next check.
    while (PeekMessageA(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
        found = true;
    }
    return found;
}

// A run set up as the shell does it, without entering the message loop, so
// that each test can hand the procedures the messages it wants.
class WindowProcTest : public ::testing::Test {
  protected:
    // Open points the global `shellState` at this member, so the fixture must outlive the window.
    ShellState state;
    HWND hwnd = 0;

    void SetUp() override {
        ResetFakePlatform();
        ResetFakeScene();
        // Without this, a value inherited from the environment or left by an earlier test would
        // make a full-screen run adopt a daemon window.
        unsetenv("XSCREENSAVER_WINDOW");
    }
    void TearDown() override {
        // DestroyWindow clears `mainWindow` (see DestroyReleasesInOrderAndQuits), so tests that
        // already destroyed their window skip this.
        if (shellState != nullptr && shellState->mainWindow != nullptr) {
            DestroyWindow(shellState->mainWindow->hwnd);
        }
        SaverResetForTests();
        MessageReset();
    }
    // `shellState` is set before SaverConfigure and the window is created after it, which is why
    // the scene sees no GL window while configuring. ASSERT_EQ here returns from Open only, not
    // from the calling test.
    void Open(RunMode mode, HWND parent = 0) {
        state.mode = mode;
        state.previewParent = parent;
        shellState = &state;
        state.options = SaverConfigure();
        state.glRequestFlags = GL_REQUEST_DOUBLE_BUFFER | GL_REQUEST_DEPTH_16;
        bool other = false;
        ASSERT_EQ(SaverCreateMainWindow(&state, &other), 1);
        state.glWindow = state.mainWindow;
        state.glWindow->glConfig = &state.glRequestFlags;
        hwnd = state.mainWindow->hwnd;
    }
    // Dispatches the two start messages the paint posts, so GL and the frame timer are running on
    // return.
    void PaintAndStart() {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        DispatchPending();
    }
};

TEST_F(WindowProcTest, WindowPerRunMode) {
    // Odd sizes show the halving rounds down: 1281 / 2 = 640 and 1023 / 2 = 511, at the origin.
    fake.screenWidth = 1281;
    fake.screenHeight = 1023;
    Open(RUN_TEST_WINDOW);
    EXPECT_EQ(fake.lastCreate.kind, kWindowTopLevel);
    EXPECT_EQ(fake.lastCreate.x, 0);
    EXPECT_EQ(fake.lastCreate.y, 0);
    EXPECT_EQ(fake.lastCreate.width, 640);
    EXPECT_EQ(fake.lastCreate.height, 511);
    EXPECT_TRUE(fake.lastCreate.arrowCursor);
    EXPECT_STREQ(fake.lastCreate.className, "WindowsScreenSaverClass");
    EXPECT_EQ(state.mainWindow->width, 640);
    EXPECT_TRUE(state.mainWindow->ownsWindow);
    // The test window is brought to the foreground; a preview is not, at 435.
    EXPECT_TRUE(Has("foreground " + std::to_string(hwnd)));
    EXPECT_EQ(state.windowCount, 1);
    EXPECT_EQ(WindowTableFind(&state, hwnd), state.mainWindow);
}

TEST_F(WindowProcTest, PreviewFillsItsParentAndStaysInTheBackground) {
    // The fake platform treats only the handles in `existing` as real windows, so a preview parent
    // must be listed.
    fake.existing.push_back(321);
    Open(RUN_PREVIEW, 321);
    EXPECT_EQ(fake.lastCreate.kind, kWindowChild);
    EXPECT_EQ(fake.lastCreate.parent, 321u);
    EXPECT_EQ(fake.lastCreate.width, 200);
    EXPECT_EQ(fake.lastCreate.height, 150);
    EXPECT_FALSE(Has("foreground " + std::to_string(hwnd)));
    EXPECT_EQ(SaverIsPreview(), 1);
}

TEST_F(WindowProcTest, FullScreenUnderADaemonAdoptsItsWindow) {
    fake.existing.push_back(0x2a00005);
    // The daemon's id is given in hex and names an existing window, so it is adopted and not
    // owned.
    setenv("XSCREENSAVER_WINDOW", "0x2a00005", 1);
    Open(RUN_FULL_SCREEN);
    EXPECT_EQ(fake.lastCreate.kind, kWindowAdopted);
    EXPECT_EQ(hwnd, 0x2a00005u);
    EXPECT_FALSE(state.mainWindow->ownsWindow);
}

TEST_F(WindowProcTest, FullScreenWithoutAUsableDaemonWindowCoversTheScreen) {
    // 1280x1024 is the fake's default screen, which the test window halves to 640x512 at 557.
    setenv("XSCREENSAVER_WINDOW", "12345", 1);  // names no window
    Open(RUN_FULL_SCREEN);
    EXPECT_EQ(fake.lastCreate.kind, kWindowFullScreen);
    EXPECT_EQ(fake.lastCreate.width, 1280);
    EXPECT_EQ(fake.lastCreate.height, 1024);
    EXPECT_TRUE(state.mainWindow->ownsWindow);
    EXPECT_GT(fake.cursorHidden, 0);
}

TEST_F(WindowProcTest, ToldWhereToDrawAdoptsThatWindowPassivelyWhateverTheDaemonSays) {
    // -window-id (and -root without a daemon) beat XSCREENSAVER_WINDOW and
    // another saver's window: no single-instance check, no grabs, input ignored.
    fake.existing.push_back(0x2a00005);
    fake.existing.push_back(0x3c00001);
    fake.otherSaver = 0x3c00001;
    setenv("XSCREENSAVER_WINDOW", "0x2a00005", 1);
    // `hostWindow` names a window to draw in and wins over both the daemon's window and the other
    // saver's window.
    state.hostWindow = 0x3c00001;
    Open(RUN_FULL_SCREEN);
    EXPECT_EQ(fake.lastCreate.kind, kWindowAdopted);
    EXPECT_EQ(hwnd, 0x3c00001u);
    EXPECT_FALSE(state.mainWindow->ownsWindow);
    // No cursor hiding, and neither a key nor a button posts a close.
    EXPECT_EQ(fake.cursorHidden, 0);
    SendMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    SendMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(ClosePosted(hwnd));
}

// HOST_ROOT falls back to the root window when the daemon value is garbage or names no window.
// HOST_WINDOW ignores the daemon and fails when its own window does not exist.
TEST_F(WindowProcTest, HostOfEachFullScreenForm) {
    fake.existing.push_back(0x2a00005);
    struct Case {
        SaverHost host;
        uint32_t window;
        const char* daemon;  // XSCREENSAVER_WINDOW, or null
        bool ok;
        HWND expected;
    } cases[] = {
        {HOST_OWN, 0, nullptr, true, 0},
        {HOST_OWN, 0, "0x2a00005", true, 0},  // the run finds the daemon itself
        {HOST_ROOT, 0, nullptr, true, fake.rootWindow},
        {HOST_ROOT, 0, "garbage", true, fake.rootWindow},
        {HOST_ROOT, 0, "0x2a00005", true, 0x2a00005},
        {HOST_ROOT, 0, "0x2a00006", true, fake.rootWindow},  // names no window
        {HOST_WINDOW, 0x2a00005, "0x1", true, 0x2a00005},
        {HOST_WINDOW, 0x2a00006, nullptr, false, 0},  // names no window
    };
    for (const Case& c : cases) {
        if (c.daemon != nullptr) {
            setenv("XSCREENSAVER_WINDOW", c.daemon, 1);
        } else {
            unsetenv("XSCREENSAVER_WINDOW");
        }
        SaverCommand command;
        command.action = ACTION_FULL_SCREEN;
        command.host = c.host;
        command.window = c.window;
        // Starting from 99 shows that SaverResolveHost writes the host in every case, even a
        // failing one, where it becomes 0.
        HWND host = 99;
        // The host kind and window are streamed so that a failing row can be told apart.
        EXPECT_EQ(SaverResolveHost(command, &host), c.ok) << c.host << " " << c.window;
        EXPECT_EQ(host, c.expected) << c.host << " " << c.window;
    }
}

// Hex with either prefix case, decimal, and surrounding spaces all parse. Empty, zero, negative,
// trailing junk, a bare prefix and ids past 32 bits all give 0, as does null.
TEST(DaemonWindowTest, HexAndDecimalIds) {
    struct Case {
        const char* value;
        uint32_t id;
    } cases[] = {
        {"0x2a00005", 0x2a00005},
        {"0X1F", 0x1f},
        {"44040197", 44040197},
        {" 77 ", 77},
        {"", 0},
        {"0", 0},
        {"-5", 0},
        {"12abc", 0},
        {"0x", 0},
        {"0x100000000", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaverDaemonWindow(c.value), c.id) << c.value;
    }
    EXPECT_EQ(SaverDaemonWindow(nullptr), 0u);
}

TEST_F(WindowProcTest, GlStartsOnlyAfterTheFirstPaintAndOnce) {
    // A known starting priority shows it is raised to -10 during initialisation and put back to 5
    // afterwards.
    fake.priority = 5;
    Open(RUN_TEST_WINDOW);
    EXPECT_EQ(scene.glWindowDuringConfigure, 0u);  // no window while configuring
    DispatchPending();
    EXPECT_EQ(scene.inits, 0);  // never painted, never started
    // -1 means no timer is set yet: nothing starts before the first paint.
    EXPECT_EQ(TimerNextDueIn(GetTickCount()), -1);

    SendMessageA(hwnd, WM_PAINT, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_SS_START_GL);
    DispatchMessageA(&msg);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_SS_START_TIMER);
    DispatchMessageA(&msg);

    EXPECT_EQ(scene.inits, 1);
    EXPECT_EQ(scene.initArgument, hwnd);
    EXPECT_EQ(scene.glWindowDuringInit, hwnd);
    EXPECT_EQ(fake.priorityDuringInit, -10);  // raised for the initialisation
    EXPECT_EQ(fake.priority, 5);              // and put back
    EXPECT_EQ(fake.current, 77u);
    // The pixel format must be set before the context is created, and the context before it is
    // made current; 77 is the context the fake hands out.
    EXPECT_LT(IndexOf("setFormat 1"), IndexOf("createContext"));
    EXPECT_LT(IndexOf("createContext"), IndexOf("makeCurrent 77"));
    EXPECT_EQ(fake.viewportWidth, 640);
    EXPECT_EQ(fake.viewportHeight, 512);
    EXPECT_EQ(bTimerRunning, 1);
    EXPECT_GE(TimerNextDueIn(GetTickCount()), 0);

    SendMessageA(hwnd, WM_PAINT, 0, 0);
    // A second paint posts no start messages, so there is nothing to dispatch and no second
    // initialisation.
    EXPECT_EQ(DispatchPending(), 0);  // later paints start nothing
    EXPECT_EQ(scene.inits, 1);
}

// The timers' clock, held by the test: the frame timer's period is read off
// it, whatever the speed of the machine.
uint32_t heldTickCount = 0;
// The clock is handed to TimerSetClock; it reads the global, so a test moves time by assigning
// `heldTickCount`.
uint32_t HeldTickCount() {
    return heldTickCount;
}

// Worked trace for period 20 from 5000: due in 20; at 5019 nothing is taken; at 5020 one WM_TIMER
// with the frame id; the next round starts at 5020.
TEST_F(WindowProcTest, TheFrameTimerTicksAtThePeriodAskedFor) {
    // 32 ms unless -delay asks for another period; each tick comes one
    // period after the last, not sooner.
    for (UINT period : {kFramePeriodMs, 20u, 100u}) {
        heldTickCount = 5000;
        TimerSetClock(HeldTickCount);
        saverFramePeriodMs = period;
        Open(RUN_TEST_WINDOW);
        PaintAndStart();
        ASSERT_EQ(bTimerRunning, 1) << period;
        MSG tick;
        for (int n = 1; n <= 3; ++n) {
            const uint32_t start = heldTickCount;
            EXPECT_EQ(TimerNextDueIn(start), static_cast<int>(period)) << period << " " << n;
            EXPECT_EQ(TimerTakeDue(hwnd, false, start + period - 1, &tick), 0) << period;
            heldTickCount = start + period;
            ASSERT_EQ(TimerTakeDue(hwnd, false, heldTickCount, &tick), 1) << period << " " << n;
            EXPECT_EQ(tick.message, static_cast<UINT>(WM_TIMER));
            EXPECT_EQ(tick.wParam, kFrameTimerId);
        }
        // Repeats TearDown and SetUp by hand so that each period starts from a clean window, timer
        // and fake. Clearing the clock restores the real one.
        DestroyWindow(hwnd);
        SaverResetForTests();
        MessageReset();
        TimerSetClock(nullptr);
        ResetFakePlatform();
        ResetFakeScene();
    }
}

// The clock stays at 5000 throughout, so the waiting tick cannot come from time passing.
TEST_F(WindowProcTest, TheFirstFrameIsDrawnWithoutWaitingAPeriod) {
    heldTickCount = 5000;
    TimerSetClock(HeldTickCount);
    Open(RUN_TEST_WINDOW);
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    MSG msg;
    for (UINT start : {WM_SS_START_GL, WM_SS_START_TIMER}) {
        ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
        ASSERT_EQ(msg.message, start);
        DispatchMessageA(&msg);
    }
    // The clock has not moved: a tick is waiting all the same, and the
    // timer still first falls due a whole period on.
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, kFrameTimerId);
    DispatchMessageA(&msg);
    EXPECT_EQ(scene.frames, 1);
    // Drawing the immediate frame does not move the schedule: the next tick is still one whole
    // period from the start.
    EXPECT_EQ(TimerNextDueIn(heldTickCount), static_cast<int>(kFramePeriodMs));
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    TimerSetClock(nullptr);
}

// The scene's answers to the shell after a frame: the parts it changed (or
// -1, a whole frame) and the pictures it made without GL.
int partsAnswer = 0;
// Two 4-byte pixels; the second picture points at the second one.
const uint8_t kPixels[8] = {1, 2, 3, 0, 4, 5, 6, 0};
// Damage hook. It returns `partsAnswer` unchanged when that is negative (a whole frame) or when
// there is room for fewer than two boxes. Otherwise it fills two boxes and returns 2, whatever
// non-negative value `partsAnswer` holds.
int TwoParts(uint32_t, SaverViewport* boxes, int capacity) {
    if (partsAnswer < 0 || capacity < 2) {
        return partsAnswer;
    }
    boxes[0] = {0, 0, 10, 20};
    boxes[1] = {30, 40, 5, 6};
    return 2;
}
// Images hook. It returns no pictures when fewer than two fit, else two boxes with their pixel
// pointers and strides (4 and 8 bytes).
int TwoPictures(uint32_t, SaverImage* images, int capacity) {
    if (capacity < 2) {
        return 0;
    }
    images[0] = {{1, 2, 1, 1}, kPixels, 4};
    images[1] = {{7, 8, 2, 1}, kPixels + 4, 8};
    return 2;
}

TEST_F(WindowProcTest, AFrameOverTheLastShowsItsPartsThenTheScenesPictures) {
    Open(RUN_TEST_WINDOW);
    PaintAndStart();
    SaverSetDamageHook(TwoParts);
    SaverSetImagesHook(TwoPictures);
    // With the fake accepting pictures, the shell reports it can show them.
    EXPECT_EQ(SaverImagesShown(), 1);
    partsAnswer = 2;
    // Clearing the calls lets IndexOf compare only this frame's `parts` and `images` entries.
    fake.calls.clear();
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    ASSERT_EQ(fake.partsShown.size(), 2u);
    EXPECT_EQ(fake.partsShown[1].x, 30);
    EXPECT_EQ(fake.partsShown[1].height, 6);
    ASSERT_EQ(fake.imagesShown.size(), 2u);
    const PresentImage& second = fake.imagesShown[1];
    EXPECT_EQ(second.box.x, 7);
    EXPECT_EQ(second.box.y, 8);
    EXPECT_EQ(second.box.width, 2);
    EXPECT_EQ(second.box.height, 1);
    EXPECT_EQ(second.pixels, kPixels + 4);
    EXPECT_EQ(second.stride, 8);
    EXPECT_LT(IndexOf("parts 2"), IndexOf("images 2"));  // the pictures go over the parts
    // A frame of parts is shown without a buffer swap.
    EXPECT_EQ(fake.swaps, 0);

    // A whole frame is swapped, and its pictures are in it already.
    partsAnswer = -1;
    fake.imagesShown.clear();
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(fake.swaps, 1);
    EXPECT_TRUE(fake.imagesShown.empty());

    // A window that cannot take pictures says so.
    fake.takesImages = 0;
    EXPECT_EQ(SaverImagesShown(), 0);
}

TEST_F(WindowProcTest, FrameTicksDrawPresentAndRespectTheGuards) {
    Open(RUN_TEST_WINDOW);
    PaintAndStart();
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(scene.frames, 1);
    EXPECT_EQ(scene.frameArgument, hwnd);
    EXPECT_EQ(fake.swaps, 1);

    // While minimised, ticks draw nothing.
    SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(scene.frames, 1);
    // The restore's lParam carries 300x200, which becomes the viewport.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    EXPECT_EQ(fake.viewportWidth, 300);
    EXPECT_EQ(fake.viewportHeight, 200);
    SendMessageA(hwnd, WM_TIMER, 9, 0);  // any timer id draws
    EXPECT_EQ(scene.frames, 2);

    // A tick that arrives while a frame is being drawn is dropped.
    scene.onFrame = [](int) { SendMessageA(SaverGetGlWindow(), WM_TIMER, kFrameTimerId, 0); };
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(scene.frames, 3);
    EXPECT_EQ(fake.swaps, 3);
}

int replacementFrames = 0;
// Frame hook that only counts calls, showing whether the shell called it instead of the scene.
void ReplacementFrame(uint32_t) {
    ++replacementFrames;
}

TEST_F(WindowProcTest, FrameHookRegisteredLaterStillTakesEffect) {
    replacementFrames = 0;
    Open(RUN_TEST_WINDOW);
    PaintAndStart();
    SaverSetFrameHook(ReplacementFrame);
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(replacementFrames, 1);
    // The hook replaces the scene's frame even though GL started before it was installed.
    EXPECT_EQ(scene.frames, 0);
}

TEST_F(WindowProcTest, FailedGlStartClosesTheWindowAfterFiveTries) {
    // Static because the lambda assigned to `saverPixelFormatWait` takes no captures.
    static int waits = 0;
    waits = 0;
    saverPixelFormatWait = [](uint32_t ms) {
        EXPECT_EQ(ms, 1000u);
        ++waits;
    };
    fake.failSetFormat = true;
    Open(RUN_FULL_SCREEN);
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_SS_START_GL, WM_SS_START_GL, PM_REMOVE));
    DispatchMessageA(&msg);
    // Puts the real Sleep back so later tests wait for real.
    saverPixelFormatWait = Sleep;
    // Each of the five failed pixel-format attempts is followed by one 1000 ms wait; after the
    // fifth, a close is posted and the scene is never initialised.
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "setFormat 1"), 5);
    EXPECT_EQ(scene.inits, 0);
    EXPECT_TRUE(ClosePosted(hwnd));
}

TEST_F(WindowProcTest, ContextFailureAlsoCloses) {
    fake.failContext = true;
    Open(RUN_TEST_WINDOW);
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_SS_START_GL, WM_SS_START_GL, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_EQ(scene.inits, 0);
    EXPECT_TRUE(ClosePosted(hwnd));
}

// Teardown releases the current context, deletes it, releases the device context and only then
// destroys the window. The loop then sees a quit with exit code 0.
TEST_F(WindowProcTest, DestroyReleasesInOrderAndQuits) {
    Open(RUN_TEST_WINDOW);
    PaintAndStart();
    fake.calls.clear();
    DestroyWindow(hwnd);
    EXPECT_EQ(bTimerRunning, 0);
    EXPECT_EQ(TimerNextDueIn(GetTickCount()), -1);  // the frame timer is gone
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"makeCurrent 0", "deleteContext", "releaseDC",
                                                    "destroy " + std::to_string(hwnd)}));
    EXPECT_EQ(state.mainWindow, nullptr);
    EXPECT_EQ(state.windowCount, 0);
    EXPECT_EQ(SaverGetGlWindow(), 0u);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg), 0);
    EXPECT_EQ(msg.wParam, 0u);
}

// Deactivating the application (WM_ACTIVATEAPP with 0) closes, but activation, the wheel, releases
// and WM_CHAR do not. SC_SCREENSAVE is handled with 0 and posts no close.
TEST_F(WindowProcTest, FullScreenClosesOnKeysButtonsAndLeavingNotOnWheelOrRelease) {
    Open(RUN_FULL_SCREEN);
    PaintAndStart();
    struct Case {
        UINT message;
        WPARAM wParam;
        bool closes;
    } cases[] = {
        {WM_KEYDOWN, 'A', true},           {WM_SYSKEYDOWN, VK_MENU, true},
        {WM_LBUTTONDOWN, 0, true},         {WM_RBUTTONDOWN, 0, true},
        {WM_MBUTTONDOWN, 0, true},         {WM_ACTIVATEAPP, 0, true},
        {WM_ACTIVATEAPP, 1, false},        {WM_ACTIVATE, WA_ACTIVE, false},
        {WM_MOUSEWHEEL, 120 << 16, false}, {WM_KEYUP, 'A', false},
        {WM_LBUTTONUP, 0, false},          {WM_CHAR, 'a', false},
    };
    for (const Case& c : cases) {
        SendMessageA(hwnd, c.message, c.wParam, 0);
        EXPECT_EQ(ClosePosted(hwnd), c.closes) << c.message << " " << c.wParam;
    }
    EXPECT_EQ(SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_FALSE(ClosePosted(hwnd));
}

// The cursor position is read from the platform. A close comes once |dx| + |dy| from the reference
// point reaches 5, and that position then becomes the new reference.
TEST_F(WindowProcTest, MouseMovementAddsUpFromTheReferencePoint) {
    fake.cursorX = 500;
    fake.cursorY = 400;
    Open(RUN_FULL_SCREEN);  // the reference point is taken here
    struct Step {
        int x, y;
        bool closes;
    } steps[] = {
        {503, 401, false},  // sum 4
        {502, 398, false},  // sum 4 the other way
        {503, 400, false},  // 3 right
        {505, 400, true},   // 2 more: sum 5; this is the new reference point
        {509, 400, false},  // 4 from there
        {505, 405, true},   // sum 5 from (505, 400)
    };
    for (const Step& s : steps) {
        fake.cursorX = s.x;
        fake.cursorY = s.y;
        // The message's own coordinates play no part.
        SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
        EXPECT_EQ(ClosePosted(hwnd), s.closes) << s.x << "," << s.y;
    }
}

TEST_F(WindowProcTest, PreviewAndTestWindowIgnoreInputAndLeaveTheCursor) {
    fake.existing.push_back(321);
    // ResetFakePlatform clears `existing`, so the parent 321 is listed again after each reset. The
    // moved cursor and every input message must post no close.
    for (RunMode mode : {RUN_PREVIEW, RUN_TEST_WINDOW}) {
        ResetFakePlatform();
        fake.existing.push_back(321);
        Open(mode, 321);
        PaintAndStart();
        fake.cursorX += 100;
        for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                             WM_MBUTTONDOWN, WM_MOUSEMOVE, WM_ACTIVATEAPP}) {
            SendMessageA(hwnd, message, message == WM_KEYDOWN ? 'A' : 0, 0);
            EXPECT_FALSE(ClosePosted(hwnd)) << mode << " " << message;
        }
        EXPECT_EQ(fake.cursorHidden, 0) << mode;
        DestroyWindow(hwnd);
        SaverResetForTests();
        // A fresh ShellState keeps the first mode's fields out of the second run.
        state = ShellState{};
    }
}

TEST_F(WindowProcTest, TestWindowClosesOnEscapeOnlyAndTakesItsTitle) {
    Open(RUN_TEST_WINDOW);
    // Keys other than Escape are handled, returning 0, without closing the test window.
    EXPECT_EQ(SendMessageA(hwnd, WM_KEYDOWN, 'Q', 0), 0);
    EXPECT_FALSE(ClosePosted(hwnd));
    SendMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(ClosePosted(hwnd));
    // The test window passes its new text to the platform as the title.
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Moon"));
    EXPECT_TRUE(Has("title Moon"));
}

TEST_F(WindowProcTest, FullScreenKeepsItsEmptyTitle) {
    Open(RUN_FULL_SCREEN);
    EXPECT_EQ(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Moon")), 0);
    EXPECT_FALSE(Has("title Moon"));
}

TEST_F(WindowProcTest, PreviewPassesHelpToItsParent) {
    fake.existing.push_back(321);
    fake.parentOf = 321;
    Open(RUN_PREVIEW, 321);
    // A preview handles WM_HELP by posting it to its parent, returning 1. The message carries the
    // parent's handle in wParam and the original lParam.
    EXPECT_EQ(SendMessageA(hwnd, WM_HELP, 0, 42), 1);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, 321, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_HELP);
    EXPECT_EQ(msg.wParam, 321u);
    EXPECT_EQ(msg.lParam, 42);
}

// Whole runs through the real message loop and the real 32 ms timer.
class SaverRunTest : public ::testing::Test {
  protected:
    // Only the fakes are reset; each run builds and clears its own shell state.
    void SetUp() override {
        ResetFakePlatform();
        ResetFakeScene();
    }
    void TearDown() override { SaverResetForTests(); }
};

TEST_F(SaverRunTest, TestWindowAnimatesUntilEscape) {
    // Escape is queued as input during the third frame, so the loop ends after exactly three
    // frames and three swaps.
    scene.onFrame = [](int frame) {
        if (frame == 3) {
            MessageQueueInput(SaverGetGlWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
    };
    // The fake platform shows the window without painting it; paint it once.
    fake.nextWindow = 100;
    MessageQueuePaint(100);
    EXPECT_EQ(SaverRunCommand(SaverParseCommand("/w")), 0);
    EXPECT_EQ(scene.configures, 1);
    EXPECT_EQ(scene.inits, 1);
    EXPECT_EQ(scene.frames, 3);
    EXPECT_EQ(fake.swaps, 3);
    // A finished run clears the global state and destroys its window.
    EXPECT_EQ(shellState, nullptr);
    EXPECT_TRUE(Has("destroy 100"));
}

TEST_F(SaverRunTest, NullOptionsStopTheProgram) {
    // A null options answer from the scene's configure makes the run exit with a message matching
    // the pattern.
    scene.returnNull = true;
    EXPECT_DEATH(SaverRunCommand(SaverParseCommand("/w")), "pssc");
}

TEST_F(SaverRunTest, NoGlContextEndsTheRunAsAFailureWithItsCause) {
    fake.failContext = true;
    fake.nextWindow = 100;
    MessageQueuePaint(100);
    testing::internal::CaptureStderr();
    // The run returns 1 and prints the cause on stderr, yet still destroys its window without
    // initialising or drawing.
    EXPECT_EQ(SaverRunCommand(SaverParseCommand("/w")), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "Nocturo.scr: no OpenGL context for the window (no usable GLX pixel format "
              "or context)\n");
    EXPECT_EQ(scene.inits, 0);
    EXPECT_EQ(scene.frames, 0);
    EXPECT_TRUE(Has("destroy 100"));
}

TEST_F(SaverRunTest, FailedWindowCreationEndsWithoutALoopAsAFailure) {
    fake.failCreate = true;
    // When creation fails, the loop is never entered: the run returns 1 with nothing initialised
    // and the global state cleared.
    EXPECT_EQ(SaverRunCommand(SaverParseCommand("/w")), 1);
    EXPECT_EQ(scene.inits, 0);
    EXPECT_EQ(shellState, nullptr);
}

}  // namespace
