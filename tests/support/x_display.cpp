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
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    Display* dpy = XOpenDisplay(nullptr);
    while (dpy == nullptr && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        dpy = XOpenDisplay(nullptr);
    }
    return dpy;
}
