/*
 * Helpers for the X display tests: one reads DISPLAY, one opens the display with retries, and one
 * probes whether the keyboard and pointer can be grabbed.
 */
#include "tests/support/x_display.h"

#include <chrono>
#include <cstdlib>
#include <thread>

bool XDisplayNamed() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && name[0] != '\0';
}

Display* OpenXDisplayRetrying() {
    using Clock = std::chrono::steady_clock;
    // Retries every 10 ms until a connection succeeds or three seconds pass; XOpenDisplay(nullptr)
    // uses DISPLAY.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    Display* dpy = XOpenDisplay(nullptr);
    while (dpy == nullptr && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        dpy = XOpenDisplay(nullptr);
    }
    return dpy;
}

bool WaitForFreeInput(Display* dpy, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const Window root = DefaultRootWindow(dpy);
    for (;;) {
        // Input counts as free only when both root-window grabs succeed; the pointer grab is tried
        // only after the keyboard grab succeeded.
        const bool free = XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync,
                                        CurrentTime) == GrabSuccess &&
                          XGrabPointer(dpy, root, False, 0, GrabModeAsync, GrabModeAsync, 0, 0,
                                       CurrentTime) == GrabSuccess;
        // Releases both grabs whatever the outcome, and syncs so the release reaches the server
        // before returning or retrying.
        XUngrabKeyboard(dpy, CurrentTime);
        XUngrabPointer(dpy, CurrentTime);
        XSync(dpy, False);
        if (free) {
            return true;
        }
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
