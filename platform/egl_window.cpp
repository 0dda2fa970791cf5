/*
 * Keeps one EGL display, config and desktop OpenGL compatibility context for the process in
 * file-scope state. EglWindowInit makes them on a Wayland connection, and EglWindowTerminate
 * releases them. Each EglWindow pairs a wl_egl_window with an EGL window surface on that shared
 * config. EglWindowCreate works only after a successful init and leaves the context current on the
 * new surface. Swaps pass damage boxes through whichever damage entry point init found, or else
 * swap the whole buffer.
 */
#include "platform/egl_window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-egl.h>

#include <string>
#include <vector>

namespace {

// EGL_NO_DISPLAY means not initialised, and the window calls refuse to work until init succeeds.
EGLDisplay display = EGL_NO_DISPLAY;
EGLConfig config = nullptr;
EGLContext context = EGL_NO_CONTEXT;
PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC swapWithDamage = nullptr;

// Pads both strings with spaces so only whole tokens match: looking for "A" in "AB C" searches "
// AB C " for " A " and finds nothing.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// Tearing down whatever init has made so far leaves all four globals reset after any failure.
bool Fail(const char** why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    EglWindowTerminate();
    return false;
}

}  // namespace

bool EglWindowInit(wl_display* wayland, const char** why) {
    // Starting from a reset lets init run again without keeping a previous display or context.
    EglWindowTerminate();
    display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wayland, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        // Cleared so that Fail's terminate does not call eglTerminate on a display that never
        // initialised.
        display = EGL_NO_DISPLAY;
        return Fail(why, "EGL cannot use the Wayland display");
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return Fail(why, "EGL offers no desktop OpenGL");
    }
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE,
        EGL_WINDOW_BIT,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_BIT,
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_DEPTH_SIZE,
        16,
        EGL_NONE,
    };
    EGLint count = 0;
    // Asking for one result writes EGL's first (preferred) match straight into the shared config.
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        return Fail(why, "EGL has no window configuration with a depth buffer");
    }
    // The compatibility profile: the scene draws with the fixed-function
    // pipeline and display lists.
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return Fail(why, "EGL cannot make an OpenGL compatibility context");
    }
    // KHR is tried before EXT, and one pointer type serves both. When neither is listed, or the
    // lookup returns null, swapWithDamage stays null and swaps cover the whole buffer.
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (HasExtension(extensions, "EGL_KHR_swap_buffers_with_damage")) {
        swapWithDamage = reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(
            eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
    } else if (HasExtension(extensions, "EGL_EXT_swap_buffers_with_damage")) {
        swapWithDamage = reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(
            eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
    }
    return true;
}

void EglWindowTerminate() {
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) {
            eglDestroyContext(display, context);
        }
        eglTerminate(display);
        eglReleaseThread();
    }
    display = EGL_NO_DISPLAY;
    config = nullptr;
    context = EGL_NO_CONTEXT;
    swapWithDamage = nullptr;
}

bool EglWindowCreate(EglWindow* window, wl_surface* surface, int32_t width, int32_t height) {
    // Rejected before any Wayland object is made, so a failure here leaves nothing to destroy.
    if (display == EGL_NO_DISPLAY || width <= 0 || height <= 0) {
        return false;
    }
    window->native = wl_egl_window_create(surface, width, height);
    if (window->native == nullptr) {
        return false;
    }
    EGLSurface made = eglCreatePlatformWindowSurface(display, config, window->native, nullptr);
    if (made == EGL_NO_SURFACE) {
        wl_egl_window_destroy(window->native);
        window->native = nullptr;
        return false;
    }
    window->surface = made;
    window->width = width;
    window->height = height;
    // Frames are paced by the surface's frame callbacks, never by a swap
    // that waits.
    if (eglMakeCurrent(display, made, made, context) == EGL_TRUE) {
        eglSwapInterval(display, 0);
    }
    return true;
}

void EglWindowResize(EglWindow* window, int32_t width, int32_t height) {
    // Only a changed size is sent, with no shift of the surface origin.
    if (window->native != nullptr && (width != window->width || height != window->height)) {
        wl_egl_window_resize(window->native, width, height, 0, 0);
        window->width = width;
        window->height = height;
    }
}

bool EglWindowMakeCurrent(const EglWindow* window) {
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    // A null window drops the surface binding while naming the same context.
    EGLSurface surface = window != nullptr ? window->surface : EGL_NO_SURFACE;
    return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

bool EglWindowSwap(EglWindow* window, const EglDamageBox* boxes, int count) {
    if (display == EGL_NO_DISPLAY || window->surface == nullptr) {
        return false;
    }
    // Each box becomes four EGLints (x, y, width, height) in one flat array, and count stays the
    // number of boxes: two boxes give 8 ints with count 2.
    if (swapWithDamage != nullptr && boxes != nullptr && count > 0) {
        std::vector<EGLint> rects;
        rects.reserve(static_cast<size_t>(count) * 4);
        for (int i = 0; i < count; ++i) {
            rects.insert(rects.end(), {boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height});
        }
        return swapWithDamage(display, window->surface, rects.data(), count) == EGL_TRUE;
    }
    return eglSwapBuffers(display, window->surface) == EGL_TRUE;
}

void EglWindowDestroy(EglWindow* window) {
    if (window->surface != nullptr && display != EGL_NO_DISPLAY) {
        // The binding is dropped only when this surface is the current draw surface, and the
        // context stays named in that call.
        EGLSurface current = eglGetCurrentSurface(EGL_DRAW);
        if (current == window->surface) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
        }
        eglDestroySurface(display, window->surface);
    }
    // The native window is destroyed after the EGL surface built on it.
    if (window->native != nullptr) {
        wl_egl_window_destroy(window->native);
    }
    *window = EglWindow{};
}
