#pragma once

#include <cstdint>

// The hook interface between the saver shell and the scene it hosts. The
// shell defines the Saver* operations; a host without the shell (the
// offscreen snapshot tool, tests) links nocturo_shell_headless instead.

// The scene's GL options.
struct SaverContext {
    int32_t bDoubleBuffer;  // nonzero: a double-buffered pixel format
    int32_t iDepthType;     // 1: depth buffer of at least 16 bits, 2: at least 32, else none
};

// The hooks take the handle of the GL surface (the window) they are for,
// with the GL context current on it: init once when the surface gets its
// context, frame for every frame (the host presents it afterwards), reshape
// when the surface's size changes, free before the surface or its context
// goes. A host with several surfaces calls them for each surface in turn.
using SaverInitHook = int (*)(uint32_t window);
using SaverFrameHook = void (*)(uint32_t window);
using SaverReshapeHook = void (*)(uint32_t window, int width, int height);
using SaverFreeHook = void (*)(uint32_t window);

void SaverSetInitHook(SaverInitHook hook);
void SaverSetFrameHook(SaverFrameHook hook);
void SaverSetReshapeHook(SaverReshapeHook hook);
void SaverSetFreeHook(SaverFreeHook hook);
// The GL window's handle, or 0 before it exists.
uint32_t SaverGetGlWindow();
// 1 in preview mode.
int SaverIsPreview();

// A part of the GL window, in GL's window coordinates (pixels, origin at the
// lower left), as glViewport takes them.
struct SaverViewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
constexpr int kSaverMaxViewports = 16;

// The damage hook: the parts of the surface the last frame changed, in GL
// window coordinates. Fills at most `capacity` boxes and returns their count
// (0: the frame changed nothing), or -1 when the whole surface is to be
// shown. A host that shows frames by copying shows only these parts; a
// Wayland host damages only these. Asked after the frame hook (and after
// anything the host drew over the frame).
using SaverDamageHook = int (*)(uint32_t window, SaverViewport* boxes, int capacity);
void SaverSetDamageHook(SaverDamageHook hook);
// The most boxes a damage hook is asked for.
constexpr int kSaverMaxDamageBoxes = 128;
// A picture the scene made without GL, to show at `box` (GL window
// coordinates) over the parts the frame changed: 8-bit red, green, blue and
// an unused byte a pixel, `stride` bytes a row, the bottom row first. The
// pixels stay the scene's and last until its next frame.
struct SaverImage {
    SaverViewport box;
    const uint8_t* pixels = nullptr;
    int32_t stride = 0;
};
// The images hook: asked after the damage hook where the host shows images
// (SaverImagesShown). Fills at most `capacity` images and returns their
// count. Their pixels are not in the back buffer: the next frame must not
// take the back buffer's pixels there for what is on the screen.
using SaverImagesHook = int (*)(uint32_t window, SaverImage* images, int capacity);
void SaverSetImagesHook(SaverImagesHook hook);
// The most images an images hook is asked for.
constexpr int kSaverMaxImages = 128;
// 1 when the host shows the pictures of the images hook after the parts the
// damage hook names, for frames drawn over the last one. Asked once a frame.
int SaverImagesShown();
// The parts of the GL window that each show a whole picture: one per monitor
// when the shell covers the screen with a window of its own. Fills at most
// `capacity` entries and returns their count; 0 means one picture over the
// whole window (a daemon's window, the preview, the test window, a host
// without monitors).
int SaverGetViewports(SaverViewport* out, int capacity);
// The desktop's font resolution in dots per inch, or 0 when it sets none.
int SaverGetScreenDpi();
// 1 when the host showed the frames since the last call without disturbing
// the GL window's back buffer: the next frame starts from the last one drawn
// and may draw only what changes. 0 when the back buffer's contents are
// undefined. Asked once for each frame drawn.
int SaverBackBufferKept();

// Supplied by the scene: registers its hooks and returns its GL options.
const SaverContext* SaverConfigure();
