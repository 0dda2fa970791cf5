#include "platform/glx_context.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/glx_box_present.h"
#include "platform/x11_connection.h"
#include "platform/x11_window_table.h"

namespace {

GLXFBConfig* configs = nullptr;
int configCount = -1;

int Configs() {
    if (configCount < 0) {
        Display* dpy = X11Display();
        configCount = 0;
        if (dpy != nullptr) {
            int n = 0;
            configs = glXGetFBConfigs(dpy, DefaultScreen(dpy), &n);
            configCount = configs != nullptr ? n : 0;
        }
    }
    return configCount;
}

int Attribute(GLXFBConfig config, int attribute) {
    int value = 0;
    if (glXGetFBConfigAttrib(X11Display(), config, attribute, &value) != Success) {
        return 0;
    }
    return value;
}

int LowestBit(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Where each component sits in a pixel. A visual with channel masks says
// so itself; a colour-mapped visual has none, and its pixels are taken as
// red in the low bits, then green, then blue, the layout the palette of the
// window's colormap is built for.
void DescribeLayout(GLXFBConfig config, PixelFormatDescription* d) {
    XVisualInfo* vi = glXGetVisualFromFBConfig(X11Display(), config);
    if (vi != nullptr && vi->red_mask != 0 && vi->green_mask != 0 && vi->blue_mask != 0) {
        d->cRedShift = LowestBit(vi->red_mask);
        d->cGreenShift = LowestBit(vi->green_mask);
        d->cBlueShift = LowestBit(vi->blue_mask);
    } else {
        d->cRedShift = 0;
        d->cGreenShift = d->cRedBits;
        d->cBlueShift = d->cRedBits + d->cGreenBits;
    }
    if (vi != nullptr) {
        XFree(vi);
    }
}

void Describe(GLXFBConfig config, VisualID windowVisual, PixelFormatDescription* d) {
    int drawable = Attribute(config, GLX_DRAWABLE_TYPE);
    int visual = Attribute(config, GLX_VISUAL_ID);
    int visualType = Attribute(config, GLX_X_VISUAL_TYPE);
    d->dwFlags = PFD_SUPPORT_OPENGL;
    // A window can only take a configuration of its own visual.
    if ((drawable & GLX_WINDOW_BIT) && visual != 0 &&
        static_cast<VisualID>(visual) == windowVisual) {
        d->dwFlags |= PFD_DRAW_TO_WINDOW;
    }
    if (drawable & GLX_PIXMAP_BIT) {
        d->dwFlags |= PFD_DRAW_TO_BITMAP;
    }
    if (Attribute(config, GLX_DOUBLEBUFFER)) {
        d->dwFlags |= PFD_DOUBLEBUFFER;
    }
    // Only a writable colormap can take the saver's palette; the colours of
    // a static one are fixed, as on a display without palettes.
    if (visualType == GLX_PSEUDO_COLOR || visualType == GLX_GRAY_SCALE) {
        d->dwFlags |= PFD_NEED_PALETTE;
    }
    d->iPixelType =
        (Attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    d->cRedBits = Attribute(config, GLX_RED_SIZE);
    d->cGreenBits = Attribute(config, GLX_GREEN_SIZE);
    d->cBlueBits = Attribute(config, GLX_BLUE_SIZE);
    d->cColorBits = d->cRedBits + d->cGreenBits + d->cBlueBits;
    d->cDepthBits = Attribute(config, GLX_DEPTH_SIZE);
    DescribeLayout(config, d);
}

bool Info(DeviceContext dc, X11WindowInfo* info) {
    return dc != 0 && X11GetWindowInfo(static_cast<HWND>(dc), info);
}

}  // namespace

int GlxDescribePixelFormat(DeviceContext dc, int index, PixelFormatDescription* out) {
    X11WindowInfo info;
    if (!Info(dc, &info) || index < 1 || index > Configs()) {
        return 0;
    }
    Describe(configs[index - 1], info.visual, out);
    return configCount;
}

int GlxChoosePixelFormat(DeviceContext dc, const PixelFormatDescription* request) {
    X11WindowInfo info;
    if (!Info(dc, &info) || Configs() == 0) {
        return 0;
    }
    int drawable = GLX_WINDOW_BIT;
    if (request->dwFlags & PFD_DRAW_TO_BITMAP) {
        drawable |= GLX_PIXMAP_BIT;
    }
    int attributes[] = {
        GLX_X_RENDERABLE,
        True,
        GLX_DRAWABLE_TYPE,
        drawable,
        GLX_RENDER_TYPE,
        GLX_RGBA_BIT,
        GLX_DOUBLEBUFFER,
        (request->dwFlags & PFD_DOUBLEBUFFER) ? True : False,
        GLX_DEPTH_SIZE,
        request->cDepthBits,
        None,
    };
    int n = 0;
    Display* dpy = X11Display();
    GLXFBConfig* chosen = glXChooseFBConfig(dpy, DefaultScreen(dpy), attributes, &n);
    int result = 0;
    // The system's best match that can draw to this window.
    for (int i = 0; chosen != nullptr && i < n && result == 0; ++i) {
        if (static_cast<VisualID>(Attribute(chosen[i], GLX_VISUAL_ID)) != info.visual) {
            continue;
        }
        for (int j = 0; j < configCount; ++j) {
            if (configs[j] == chosen[i]) {
                result = j + 1;
                break;
            }
        }
    }
    if (chosen != nullptr) {
        XFree(chosen);
    }
    return result;
}

int GlxSetPixelFormat(DeviceContext dc, int index) {
    X11WindowInfo info;
    if (!Info(dc, &info) || index < 1 || index > Configs()) {
        return 0;
    }
    if (static_cast<VisualID>(Attribute(configs[index - 1], GLX_VISUAL_ID)) != info.visual) {
        return 0;
    }
    X11SetWindowFormat(static_cast<HWND>(dc), index);
    return 1;
}

int GlxDeviceColourDepth(DeviceContext dc) {
    X11WindowInfo info;
    return Info(dc, &info) ? info.depth : 0;
}

GlContext GlxCreateContext(DeviceContext dc) {
    X11WindowInfo info;
    int format = dc != 0 ? X11GetWindowFormat(static_cast<HWND>(dc)) : 0;
    if (!Info(dc, &info) || format < 1 || format > Configs()) {
        return 0;
    }
    X11BeginTrap();
    GLXContext context =
        glXCreateNewContext(X11Display(), configs[format - 1], GLX_RGBA_TYPE, nullptr, True);
    if (X11EndTrap() && context != nullptr) {
        glXDestroyContext(X11Display(), context);
        context = nullptr;
    }
    return reinterpret_cast<GlContext>(context);
}

int GlxMakeCurrent(DeviceContext dc, GlContext context) {
    Display* dpy = X11Display();
    if (dc == 0 || context == 0) {
        return glXMakeCurrent(dpy, None, nullptr) ? 1 : 0;
    }
    X11WindowInfo info;
    if (!Info(dc, &info) || info.gone) {
        return 0;
    }
    X11BeginTrap();
    Bool made = glXMakeCurrent(dpy, info.window, reinterpret_cast<GLXContext>(context));
    return X11EndTrap() == 0 && made ? 1 : 0;
}

void GlxDeleteContext(GlContext context) {
    if (context != 0) {
        glXDestroyContext(X11Display(), reinterpret_cast<GLXContext>(context));
    }
}

namespace {

using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

// The most pixels of a box sent as an image (a quarter of a megapixel).
constexpr int64_t kLargestImageBox = 512 * 512;

// The copy that keeps the back buffer, for the current context: only a
// software renderer, where each frame costs the processor and a frame that
// redraws only what changed pays off; a GPU swaps as usual. Decided once
// per context.
CopySubBuffer KeepingCopy() {
    static GLXContext decidedFor = nullptr;
    static CopySubBuffer copy = nullptr;
    GLXContext current = glXGetCurrentContext();
    if (current == decidedFor) {
        return copy;
    }
    decidedFor = current;
    copy = nullptr;
    Display* dpy = X11Display();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* extensions =
        dpy != nullptr ? glXQueryExtensionsString(dpy, DefaultScreen(dpy)) : nullptr;
    const bool software = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                  std::strstr(renderer, "softpipe") != nullptr ||
                                                  std::strstr(renderer, "swrast") != nullptr);
    if (current != nullptr && software && extensions != nullptr &&
        std::strstr(extensions, "GLX_MESA_copy_sub_buffer") != nullptr) {
        copy = reinterpret_cast<CopySubBuffer>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    }
    return copy;
}

// The window and size frames are shown at by copying, and whether a frame
// was swapped since GlxBackBufferKept was last asked. A copy leaves the
// drawable's buffers as they are, also in size: the first frame and a frame
// after the window's size changed are swapped instead, which makes Mesa take
// the new size (a new back buffer) for the frames after it.
Window copyingWindow = 0;
int copyingWidth = 0, copyingHeight = 0;
bool swappedSinceAsked = true;

}  // namespace

void GlxSwapBuffers(DeviceContext dc) {
    X11WindowInfo info;
    if (!Info(dc, &info) || info.gone) {
        return;
    }
    CopySubBuffer copy = KeepingCopy();
    if (copy != nullptr && info.window == copyingWindow && info.width == copyingWidth &&
        info.height == copyingHeight) {
        copy(X11Display(), info.window, 0, 0, info.width, info.height);
        return;
    }
    glXSwapBuffers(X11Display(), info.window);
    swappedSinceAsked = true;
    copyingWindow = copy != nullptr ? info.window : 0;
    copyingWidth = info.width;
    copyingHeight = info.height;
}

void GlxSwapBufferParts(DeviceContext dc, const PresentBox* boxes, int count) {
    X11WindowInfo info;
    if (!Info(dc, &info) || info.gone) {
        return;
    }
    CopySubBuffer copy = KeepingCopy();
    if (copy == nullptr || info.window != copyingWindow || info.width != copyingWidth ||
        info.height != copyingHeight || boxes == nullptr || count < 0) {
        GlxSwapBuffers(dc);
        return;
    }
    // Glx's copy waits for the server after each box; images need no wait
    // but a copy in this process. The small boxes of the stars, the flare
    // and the text go as images; a large one (a whole frame) is copied, and
    // no buffer of its size is kept.
    std::vector<PresentBox> small, large;
    for (int i = 0; i < count; ++i) {
        const PresentBox& b = boxes[i];
        const int left = std::max(b.x, 0), bottom = std::max(b.y, 0);
        const int right = std::min(b.x + b.width, info.width);
        const int top = std::min(b.y + b.height, info.height);
        if (left < right && bottom < top) {
            const PresentBox inside{left, bottom, right - left, top - bottom};
            const int64_t pixels = static_cast<int64_t>(inside.width) * inside.height;
            (pixels <= kLargestImageBox ? small : large).push_back(inside);
        }
    }
    if (!GlxPresentBoxesAsImages(X11Display(), info.window, info.visual, info.depth, info.height,
                                 small.data(), static_cast<int>(small.size()))) {
        large.insert(large.end(), small.begin(), small.end());
    }
    for (const PresentBox& b : large) {
        copy(X11Display(), info.window, b.x, b.y, b.width, b.height);
    }
}

int GlxPutImages(DeviceContext dc, const PresentImage* images, int count) {
    X11WindowInfo info;
    if (!Info(dc, &info) || info.gone || KeepingCopy() == nullptr || info.window != copyingWindow) {
        return 0;
    }
    return GlxPutImagesInWindow(X11Display(), info.window, info.visual, info.depth, info.width,
                                info.height, images, count)
               ? 1
               : 0;
}

int GlxBackBufferKept(DeviceContext dc) {
    X11WindowInfo info;
    const bool kept = Info(dc, &info) && !info.gone && !swappedSinceAsked &&
                      info.window == copyingWindow && KeepingCopy() != nullptr;
    swappedSinceAsked = false;
    return kept ? 1 : 0;
}

void GlxSetViewport(int width, int height) {
    glViewport(0, 0, width, height);
}
