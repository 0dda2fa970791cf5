#include "platform/glx_box_present.h"

#include <GL/gl.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The window images are sent to, with its graphics context and whether its
// visual takes the back buffer's bytes as they are.
struct Presenter {
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    bool suitable = false;
    std::vector<uint8_t> pixels;  // one box, top row first
    std::vector<uint8_t> row;     // a row, while the box is turned over
};

Presenter presenter;

// A visual whose pixels are 32-bit words 0x..RRGGBB: what glReadPixels gives
// as BGRA bytes on a little-endian machine, and Xlib converts for a server
// of the other byte order.
bool SuitableVisual(Display* dpy, VisualID id, int depth, Visual** out) {
    XVisualInfo wanted{};
    wanted.visualid = id;
    int n = 0;
    XVisualInfo* found = XGetVisualInfo(dpy, VisualIDMask, &wanted, &n);
    bool suitable = false;
    if (found != nullptr && n > 0) {
        const XVisualInfo& v = found[0];
        suitable = (v.c_class == TrueColor || v.c_class == DirectColor) &&
                   (depth == 24 || depth == 32) && v.red_mask == 0xff0000ul &&
                   v.green_mask == 0x00ff00ul && v.blue_mask == 0x0000fful;
        *out = v.visual;
    }
    if (found != nullptr) {
        XFree(found);
    }
    return suitable;
}

bool Prepare(Display* dpy, Window window, VisualID visual, int depth) {
    if (presenter.window == window) {
        return presenter.suitable;
    }
    GlxForgetBoxPresenter(dpy);
    presenter.window = window;
    presenter.suitable = SuitableVisual(dpy, visual, depth, &presenter.visual);
    if (presenter.suitable) {
        presenter.gc = XCreateGC(dpy, window, 0, nullptr);
        presenter.suitable = presenter.gc != nullptr;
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
    presenter.row.resize(row);
    uint8_t* swap = presenter.row.data();
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::memcpy(swap, data + top * row, row);
        std::memcpy(data + top * row, data + bottom * row, row);
        std::memcpy(data + bottom * row, swap, row);
    }
}

}  // namespace

bool GlxPresentBoxesAsImages(Display* dpy, Window window, VisualID visual, int depth, int height,
                             const PresentBox* boxes, int count) {
    if (dpy == nullptr || !Prepare(dpy, window, visual, depth)) {
        return false;
    }
    if (count <= 0) {
        return true;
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
        if (b.width <= 0 || b.height <= 0) {
            continue;
        }
        ReadBox(b);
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
        image.red_mask = presenter.visual->red_mask;
        image.green_mask = presenter.visual->green_mask;
        image.blue_mask = presenter.visual->blue_mask;
        if (XInitImage(&image) == 0) {
            continue;
        }
        // Each image is in the request itself: the buffer may be reused at
        // once, and nothing needs to wait for the server.
        XPutImage(dpy, window, presenter.gc, &image, 0, 0, b.x, height - b.y - b.height,
                  static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
    }
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPopClientAttrib();
    XFlush(dpy);
    return true;
}

void GlxForgetBoxPresenter(Display* dpy) {
    if (presenter.gc != nullptr && dpy != nullptr) {
        XFreeGC(dpy, presenter.gc);
    }
    presenter = Presenter{};
}
