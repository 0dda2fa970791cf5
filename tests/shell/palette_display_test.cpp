// GoogleTest first: Xlib defines None, which GoogleTest uses as a name.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11_palette.h"
#include "platform/x11_window.h"
#include "shell/glscrnsv.h"
#include "shell/palette.h"
#include "shell/sswindow.h"
#include "shell/sswproc.h"
#include "tests/shell/fake_scene.h"
#include "tests/support/x_display.h"

namespace {

// The X11 colour-map services with every call counted.
int paletteCalls = 0;
// Holds the real X11 palette services; each kCounting entry forwards to it, so it must be set
// before any counted call.
const PaletteServices* x11 = nullptr;

// Each lambda uses the comma operator to bump paletteCalls and then return whatever the real
// service returns, so a single nonzero count shows the palette code was entered.
const PaletteServices kCounting = {
    [] { return ++paletteCalls, x11->getDefaultPalette(); },
    [](PaletteHandle h, int s, int n, PALETTEENTRY* o) {
        return ++paletteCalls, x11->getPaletteEntries(h, s, n, o);
    },
    [](uint16_t v, int n, const PALETTEENTRY* e) {
        return ++paletteCalls, x11->createPalette(v, n, e);
    },
    [](PaletteHandle h) { return ++paletteCalls, x11->deletePalette(h); },
    [](DeviceContext dc, PaletteHandle h, int bg) {
        return ++paletteCalls, x11->selectPalette(dc, h, bg);
    },
    [](DeviceContext dc) { return ++paletteCalls, x11->realizePalette(dc); },
    [](PaletteHandle h) { return ++paletteCalls, x11->unrealizeObject(h); },
    [](DeviceContext dc) { return ++paletteCalls, x11->getSystemPaletteUse(dc); },
    [](DeviceContext dc, uint32_t u) { return ++paletteCalls, x11->setSystemPaletteUse(dc, u); },
    [](int e) { return ++paletteCalls, x11->getSysColor(e); },
    [](int n, const int* e, const COLORREF* c) {
        return ++paletteCalls, x11->setSysColors(n, e, c);
    },
    [] { ++paletteCalls, x11->broadcastSysColorChange(); },
};

// On a true-colour display (every X server here: GLX serves no colour-mapped
// visuals) the whole life of the saver window passes without a palette.
TEST(PaletteOnX11Test, TrueColourDisplayNeverEntersThePaletteCode) {
    // Reached (with the retries) before the window services open it too.
    Display* testDisplay = nullptr;
    OPEN_X_DISPLAY_OR_SKIP(testDisplay);
    // The window services open their own connection, separate from testDisplay; this test's
    // connection stays open until the end.
    ASSERT_EQ(X11Open(), 1) << "cannot open the X display " << XDisplayName(nullptr);
    shellServices = X11WindowServices();
    MessageSetSource(X11MessageSource());
    x11 = X11PaletteServices();
    // Installed after x11 is set so that every palette call the shell makes through
    // paletteServices is counted.
    paletteServices = &kCounting;
    ResetFakeScene();

    ShellState state;
    state.mode = RUN_TEST_WINDOW;
    shellState = &state;
    state.options = SaverConfigure();
    // Double buffer and a 16-bit depth, the same request the fake-platform palette tests use.
    state.glRequestFlags = GL_REQUEST_DOUBLE_BUFFER | GL_REQUEST_DEPTH_16;
    bool other = false;
    ASSERT_EQ(SaverCreateMainWindow(&state, &other), 1);
    state.glWindow = state.mainWindow;
    state.glWindow->glConfig = &state.glRequestFlags;
    HWND hwnd = state.mainWindow->hwnd;
    DeviceContext dc = state.mainWindow->dc;
    // A depth above 8 bits is the true-colour precondition that the rest of the test depends on.
    ASSERT_GT(shellServices->deviceColourDepth(dc), 8);

    PixelFormatDescription d;
    // Asked for format 1, describePixelFormat returns the number of formats, which bounds the loop
    // below.
    int formats = shellServices->describePixelFormat(dc, 1, &d);
    ASSERT_GT(formats, 0);
    for (int i = 1; i <= formats; ++i) {
        ASSERT_GT(shellServices->describePixelFormat(dc, i, &d), 0);
        // No format may ask for a palette, otherwise the shell would be right to build one.
        EXPECT_EQ(d.dwFlags & PFD_NEED_PALETTE, 0u) << "format " << i;
    }

    ASSERT_EQ(SaverStartGl(state.mainWindow), 1);
    EXPECT_NE(state.mainWindow->glContext, 0u);
    EXPECT_EQ(state.palette, nullptr);
    for (UINT m :
         {WM_ACTIVATE, WM_SYSCOLORCHANGE, WM_QUERYNEWPALETTE, WM_PALETTECHANGED, WM_SS_REALIZE}) {
        // Each of these messages must be answered with 0 without touching the palette services.
        EXPECT_EQ(SendMessageA(hwnd, m, 1, 0), 0) << m;
    }
    EXPECT_EQ(paletteCalls, 0);

    // Even when asked directly, the back end leaves a true-colour window's
    // colormap alone.
    Display* dpy = X11Display();
    XWindowAttributes before;
    ASSERT_TRUE(XGetWindowAttributes(dpy, hwnd, &before));
    std::vector<PALETTEENTRY> grey(256);
    // 256 value-initialised entries go straight to the real back end, bypassing the counting
    // wrapper.
    PaletteHandle palette = x11->createPalette(kLogPaletteVersion, 256, grey.data());
    ASSERT_NE(palette, 0u);
    EXPECT_NE(x11->selectPalette(dc, palette, 0), 0u);
    // Realising on a true-colour window reports -1, and the check below shows the colormap stayed
    // the same.
    EXPECT_EQ(x11->realizePalette(dc), -1);
    XWindowAttributes after;
    ASSERT_TRUE(XGetWindowAttributes(dpy, hwnd, &after));
    EXPECT_EQ(after.colormap, before.colormap);
    x11->deletePalette(palette);

    // Reset so that only calls made while the window is destroyed are counted.
    paletteCalls = 0;
    DestroyWindow(hwnd);
    EXPECT_EQ(paletteCalls, 0);
    // Destroying the window also clears the state's main window pointer.
    EXPECT_EQ(state.mainWindow, nullptr);
    shellState = nullptr;
    XCloseDisplay(testDisplay);
}

}  // namespace
