#include "platform/glx_box_present.h"

#include <GL/gl.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// What the last window's visual allows, and the buffers a box is read into.
// No server resource is kept: a graphics context is made for each frame
// (two requests, no reply), so nothing outlives the window or the connection.
struct Presenter {
    VisualID visual = 0;
    int depth = 0;
    bool known = false;
    bool suitable = false;
    unsigned long masks[3] = {0, 0, 0};
    std::vector<uint8_t> pixels;  // one box, top row first
};

Presenter presenter;

// A visual whose pixels are 32-bit words 0x..RRGGBB: what glReadPixels gives
// as BGRA bytes on a little-endian machine, and Xlib converts for a server
// of the other byte order.
bool Suitable(Display* dpy, VisualID id, int depth) {
    if (presenter.known && presenter.visual == id && presenter.depth == depth) {
        return presenter.suitable;
    }
    presenter.known = true;
    presenter.visual = id;
    presenter.depth = depth;
    presenter.suitable = false;
    XVisualInfo wanted{};
    wanted.visualid = id;
    int n = 0;
    XVisualInfo* found = XGetVisualInfo(dpy, VisualIDMask, &wanted, &n);
    if (found != nullptr && n > 0) {
        const XVisualInfo& v = found[0];
        presenter.suitable = (v.c_class == TrueColor || v.c_class == DirectColor) &&
                             (depth == 24 || depth == 32) && v.red_mask == 0xff0000ul &&
                             v.green_mask == 0x00ff00ul && v.blue_mask == 0x0000fful;
        presenter.masks[0] = v.red_mask;
        presenter.masks[1] = v.green_mask;
        presenter.masks[2] = v.blue_mask;
    }
    if (found != nullptr) {
        XFree(found);
    }
    return presenter.suitable;
}

// Reads the box (GL window coordinates) into `presenter.pixels` with the
// top row first.
void ReadBox(const PresentBox& b) {
    const size_t row = static_cast<size_t>(b.width) * 4;
    const size_t rows = static_cast<size_t>(b.height);
    presenter.pixels.resize(row * rows);
    uint8_t* data = presenter.pixels.data();
    glReadPixels(b.x, b.y, b.width, b.height, GL_BGRA, GL_UNSIGNED_BYTE, data);
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(data + top * row, data + (top + 1) * row, data + bottom * row);
    }
}

// Sends `presenter.pixels` (BGRA words, the top row first) to the window
// at the box (GL window coordinates). The image is in the request itself:
// the buffer may be reused at once, and nothing waits for the server.
void PutPixels(Display* dpy, Window window, GC gc, int depth, int height, const PresentBox& b) {
    XImage image{};
    image.width = b.width;
    image.height = b.height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(presenter.pixels.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = b.width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = presenter.masks[0];
    image.green_mask = presenter.masks[1];
    image.blue_mask = presenter.masks[2];
    if (XInitImage(&image) != 0) {
        XPutImage(dpy, window, gc, &image, 0, 0, b.x, height - b.y - b.height,
                  static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
    }
}

// Whether images may go to the window (a suitable visual); with any to
// send, `gc` is a graphics context made for them, else null.
bool StartPut(Display* dpy, Window window, VisualID visual, int depth, int count, GC* gc) {
    *gc = nullptr;
    if (dpy == nullptr || !Suitable(dpy, visual, depth)) {
        return false;
    }
    if (count > 0) {
        *gc = XCreateGC(dpy, window, 0, nullptr);
        return *gc != nullptr;
    }
    return true;
}

}  // namespace

bool GlxPresentBoxesAsImages(Display* dpy, Window window, VisualID visual, int depth, int height,
                             const PresentBox* boxes, int count) {
    GC gc = nullptr;
    if (!StartPut(dpy, window, visual, depth, count, &gc)) {
        return false;
    }
    if (gc == nullptr) {
        return true;  // nothing to send
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    for (int i = 0; i < count; ++i) {
        const PresentBox& b = boxes[i];
        if (b.width > 0 && b.height > 0) {
            ReadBox(b);
            PutPixels(dpy, window, gc, depth, height, b);
        }
    }
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPopClientAttrib();
    XFreeGC(dpy, gc);
    XFlush(dpy);
    return true;
}

bool GlxPutImagesInWindow(Display* dpy, Window window, VisualID visual, int depth, int width,
                          int height, const PresentImage* images, int count) {
    GC gc = nullptr;
    if (!StartPut(dpy, window, visual, depth, count, &gc)) {
        return false;
    }
    if (gc == nullptr) {
        return true;  // nothing to send
    }
    for (int i = 0; i < count; ++i) {
        const PresentImage& image = images[i];
        // The part inside the window, its rows turned top first and its
        // bytes into the visual's order.
        const PresentBox& b = image.box;
        const int left = std::max(b.x, 0), bottom = std::max(b.y, 0);
        const int right = std::min(b.x + b.width, width), top = std::min(b.y + b.height, height);
        if (image.pixels == nullptr || left >= right || bottom >= top) {
            continue;
        }
        const PresentBox inside{left, bottom, right - left, top - bottom};
        presenter.pixels.resize(static_cast<size_t>(inside.width) *
                                static_cast<size_t>(inside.height) * 4);
        uint8_t* out = presenter.pixels.data();
        for (int y = top - 1; y >= bottom; --y) {
            const uint8_t* in = image.pixels + static_cast<ptrdiff_t>(y - b.y) * image.stride +
                                static_cast<ptrdiff_t>(left - b.x) * 4;
            for (int x = left; x < right; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 0xff;
            }
        }
        PutPixels(dpy, window, gc, depth, height, inside);
    }
    XFreeGC(dpy, gc);
    XFlush(dpy);
    return true;
}
