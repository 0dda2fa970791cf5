#pragma once

#include <cstdint>

// EGL on the Wayland platform: one desktop OpenGL compatibility context
// for the whole run (the scene draws with the fixed-function pipeline), and
// one window surface per Wayland surface, made current in turn.

struct wl_display;
struct wl_surface;
struct wl_egl_window;

struct EglWindow {
    wl_egl_window* native = nullptr;
    void* surface = nullptr;        // EGLSurface
    int32_t width = 0, height = 0;  // buffer pixels
};

// A box of buffer pixels, from the lower left as GL counts them.
struct EglDamageBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Opens EGL on the connection and makes the context; false, with the reason
// in *why, when the system's EGL cannot.
bool EglWindowInit(wl_display* display, const char** why);
// Releases the context and the EGL display (every window released first).
void EglWindowTerminate();

bool EglWindowCreate(EglWindow* window, wl_surface* surface, int32_t width, int32_t height);
// The next buffer is this size (wl_egl_window_resize).
void EglWindowResize(EglWindow* window, int32_t width, int32_t height);
// Makes the context current on the window (null: on no surface).
bool EglWindowMakeCurrent(const EglWindow* window);
// Shows the frame drawn: with boxes, tells the compositor only those
// changed where EGL can say so (EGL_KHR/EXT_swap_buffers_with_damage);
// otherwise the whole buffer.
bool EglWindowSwap(EglWindow* window, const EglDamageBox* boxes, int count);
void EglWindowDestroy(EglWindow* window);
