#pragma once

// The X display of the display tests. Where DISPLAY names none they skip;
// where it names one they must reach it and fail when they cannot, so a run
// that provides a display (the test command's Xvfb) never skips them
// silently.

// GoogleTest first: Xlib defines None, a name GoogleTest uses.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

// Whether DISPLAY names a display (set and not empty).
bool XDisplayNamed();

// Opens the display DISPLAY names, trying again for up to three seconds: a
// server that resets when its last client leaves refuses connections for a
// moment. nullptr when it still cannot be opened.
Display* OpenXDisplayRetrying();

// Waits until no other client holds the keyboard or the pointer (a saver or
// a daemon an earlier test ended may hold them for a moment); false if one
// still does after `timeoutMs`.
bool WaitForFreeInput(Display* dpy, int timeoutMs);

// In a test or a fixture's SetUp: skips the test when DISPLAY names no
// display.
#define SKIP_WITHOUT_X_DISPLAY()                                \
    do {                                                        \
        if (!XDisplayNamed()) {                                 \
            GTEST_SKIP() << "no X display: DISPLAY is not set"; \
        }                                                       \
    } while (false)

// In a test or a fixture's SetUp: skips the test without a display, else
// opens it into `dpy` (with the retries) and fails the test when it cannot.
#define OPEN_X_DISPLAY_OR_SKIP(dpy)                                                         \
    do {                                                                                    \
        SKIP_WITHOUT_X_DISPLAY();                                                           \
        (dpy) = OpenXDisplayRetrying();                                                     \
        ASSERT_NE((dpy), nullptr) << "cannot open the X display " << XDisplayName(nullptr); \
    } while (false)
