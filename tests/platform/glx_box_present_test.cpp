// Pictures made without GL shown in a real X window (the test command's
// Xvfb): rows the right way up, bytes in the visual's order, the parts
// outside the window left out and the rest of the window untouched.

#include "tests/support/x_display.h"  // GoogleTest before Xlib

#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "platform/glx_box_present.h"

namespace {

constexpr int kWidth = 6, kHeight = 5;
constexpr unsigned long kBackground = 0x102030;

// The colour the test gives pixel (column, row) of its picture (row 0 the
// bottom): red, green and blue all differ, so a turned row or a swapped
// byte shows.
uint32_t Colour(int column, int row) {
    return static_cast<uint32_t>((16 * (column + 1) + row) << 16 | (50 + row) << 8 |
                                 (150 + column));
}

TEST(PutImages, LandTheRightWayUpInTheVisualsOrderAndStayInsideTheWindow) {
    Display* dpy = nullptr;
    OPEN_X_DISPLAY_OR_SKIP(dpy);
    const int screen = DefaultScreen(dpy);
    XVisualInfo visual{};
    ASSERT_NE(XMatchVisualInfo(dpy, screen, 24, TrueColor, &visual), 0);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), visual.visual, AllocNone);
    set.background_pixel = kBackground;
    set.border_pixel = 0;
    set.override_redirect = True;
    const Window window = XCreateWindow(
        dpy, RootWindow(dpy, screen), 0, 0, kWidth, kHeight, 0, 24, InputOutput, visual.visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWOverrideRedirect, &set);
    XSelectInput(dpy, window, StructureNotifyMask);
    XMapWindow(dpy, window);
    XEvent event;
    do {
        XWindowEvent(dpy, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);

    // Three by three pixels (RGB and an unused byte, the bottom row first),
    // one column left of the window and one row above it.
    constexpr int kSide = 3;
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const uint32_t c = Colour(column, row);
            uint8_t* p = &pixels[static_cast<size_t>((row * kSide + column) * 4)];
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
            p[3] = 0;
        }
    }
    const PresentImage images[2] = {
        {{-1, kHeight - 2, kSide, kSide}, pixels.data(), kSide * 4},
        {{0, 0, 2, 2}, nullptr, 8},  // no pixels: nothing shown
    };
    ASSERT_TRUE(GlxPutImagesInWindow(dpy, window, visual.visualid, 24, kWidth, kHeight, images, 2));
    XSync(dpy, False);

    XImage* shown = XGetImage(dpy, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    for (int y = 0; y < kHeight; ++y) {
        const int glRow = kHeight - 1 - y;  // GL rows count from the bottom
        for (int x = 0; x < kWidth; ++x) {
            const int column = x + 1, row = glRow - (kHeight - 2);
            const bool inPicture = column < kSide && row >= 0 && row < kSide;
            const unsigned long want = inPicture ? Colour(column, row) : kBackground;
            EXPECT_EQ(XGetPixel(shown, x, y) & 0xffffff, want) << "at " << x << ", " << y;
        }
    }
    XDestroyImage(shown);
    XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
}

}  // namespace
