#include "scene/moon_cache.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene/moon_pass.h"
#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/scene_view.h"

namespace {

// Pixels added round the projected glow sphere: the glow's linear filtering
// and the rasteriser's rounding reach at most a pixel past it.
constexpr int32_t kMargin = 3;

bool HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at != nullptr; at = std::strstr(at + 1, name)) {
        if ((at == all || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) {
            return true;
        }
    }
    return false;
}

int GlMajorVersion() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr ? std::atoi(version) : 0;
}

double Angle(const double a[3], const double b[3]) {
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                      dot);
}

// Whether the Moon drawn with view `a` differs visibly from one drawn with
// `b`: a turn of the face or of the sphere by more than kMoonCacheTurn (a
// point on the limb moves by under a pixel below it), or a night side half
// a grey level brighter or darker, the disc or the Earth's shadow on it
// grown or moved by as much as a turn of kMoonCacheTurn moves the limb.
bool ViewMoved(const MoonView& a, const MoonView& b) {
    auto apart = [](double x, double y) { return std::fabs(x - y) > kMoonCacheTurn; };
    if (a.lunarLaw != b.lunarLaw || a.shadow.present != b.shadow.present ||
        apart(a.sizeScale, b.sizeScale) || apart(a.shadow.x, b.shadow.x) ||
        apart(a.shadow.y, b.shadow.y) || apart(a.shadow.umbra, b.shadow.umbra) ||
        apart(a.shadow.penumbra, b.shadow.penumbra)) {
        return true;
    }
    constexpr double kDegrees = 0.017453292519943295;
    auto turned = [](double x, double y) {
        return std::fabs(std::remainder(x - y, 360.0)) * kDegrees > kMoonCacheTurn;
    };
    return turned(a.faceTurn, b.faceTurn) || turned(a.librationLongitude, b.librationLongitude) ||
           turned(a.librationLatitude, b.librationLatitude) ||
           std::fabs(a.nightLevel - b.nightLevel) * 255.0f > 0.5f;
}

// The pixel box (clipped to the viewport) that holds the glow sphere, scaled
// by `scale`, through the scene's current projection.
void MoonBox(const GLint viewport[4], double scale, int32_t box[4]) {
    GLdouble model[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double centre[3];
    MoonCentre(centre);
    const double r = MoonGlowRadius() * scale;
    double low[2] = {1e30, 1e30}, high[2] = {-1e30, -1e30};
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dz = -1; dz <= 1; ++dz) {
                GLdouble wx = 0, wy = 0, wz = 0;
                gluProject(centre[0] + dx * r, centre[1] + dy * r, centre[2] + dz * r, model,
                           projection, viewport, &wx, &wy, &wz);
                low[0] = std::min(low[0], wx);
                low[1] = std::min(low[1], wy);
                high[0] = std::max(high[0], wx);
                high[1] = std::max(high[1], wy);
            }
        }
    }
    const int32_t x0 =
        std::max<int32_t>(viewport[0], static_cast<int32_t>(std::floor(low[0])) - kMargin);
    const int32_t y0 =
        std::max<int32_t>(viewport[1], static_cast<int32_t>(std::floor(low[1])) - kMargin);
    const int32_t x1 = std::min<int32_t>(viewport[0] + viewport[2],
                                         static_cast<int32_t>(std::ceil(high[0])) + kMargin);
    const int32_t y1 = std::min<int32_t>(viewport[1] + viewport[3],
                                         static_cast<int32_t>(std::ceil(high[1])) + kMargin);
    box[0] = x0 - viewport[0];
    box[1] = y0 - viewport[1];
    box[2] = std::max(0, x1 - x0);
    box[3] = std::max(0, y1 - y0);
}

bool MakeTarget(MoonCache& cache, int32_t width, int32_t height) {
    if (cache.framebuffer != 0 && cache.width == width && cache.height == height) {
        return true;
    }
    const int32_t draws = cache.draws;
    MoonCacheForget(cache);
    cache.draws = draws;
    cache.texture = MakeOffscreenTexture(width, height);

    glGenRenderbuffers(1, &cache.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, cache.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &cache.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cache.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, cache.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        MoonCacheForget(cache);
        return false;
    }
    cache.width = width;
    cache.height = height;
    return true;
}

// Draws the Moon into the cache texture, pixel for pixel as it lies in the
// window: the viewport is shifted by the box's whole-pixel offset.
void Render(MoonCache& cache, GLUquadric* quadric, const double sunDirection[3],
            const GLint viewport[4]) {
    const MoonView view = cache.view;
    glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    glViewport(-cache.x, -cache.y, viewport[2], viewport[3]);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    MoonPass(quadric, sunDirection, true, view);
    glGetFloatv(GL_CURRENT_NORMAL, cache.normal);
    glPopAttrib();
    // The layer's coverage: what it hides completely needs no drawing, and
    // where it is empty (no colour either) the sky shows as it is.
    const size_t pixels = static_cast<size_t>(cache.width) * static_cast<size_t>(cache.height);
    std::vector<uint8_t> layer(pixels * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, cache.width, cache.height, GL_RGBA, GL_UNSIGNED_BYTE, layer.data());
    cache.coverage.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &layer[i * 4];
        cache.coverage[i] = p[3] != 0 || (p[0] | p[1] | p[2]) == 0 ? p[3] : uint8_t{1};
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// The window depth of a world point in front of the Moon (whose near surface
// lies at z = 40) and behind the text (z = 100).
double LayerDepth() {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double centre[3];
    MoonCentre(centre);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(centre[0], centre[1], 70.0, model, projection, viewport, &wx, &wy, &wz);
    return wz;
}

// Lays the cached layer over the frame: premultiplied "over", at a depth
// between the Moon and the text, so the letters drawn before stay in front.
// Lays the layer over the frame: all of it, or only its parts inside
// `boxes` (disjoint, viewport pixels), with the texture coordinates the whole
// quad has there, so each pixel takes the same texel either way.
void Composite(const MoonCache& cache, const std::vector<PixelBox>* boxes = nullptr) {
    const PixelBox whole{cache.x, cache.y, cache.x + cache.width, cache.y + cache.height};
    std::vector<PixelBox> parts;
    if (boxes == nullptr) {
        parts.push_back(whole);
    } else {
        for (const PixelBox& b : *boxes) {
            const PixelBox part{std::max(b.x0, whole.x0), std::max(b.y0, whole.y0),
                                std::min(b.x1, whole.x1), std::min(b.y1, whole.y1)};
            if (part.x0 < part.x1 && part.y0 < part.y1) {
                parts.push_back(part);
            }
        }
    }
    // Most frames restore only boxes away from the Moon: nothing to lay
    // over them, and the software renderer's cost of a draw is spared.
    if (parts.empty()) {
        return;
    }
    const int32_t* v = cache.viewport;
    const double depth = LayerDepth();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT |
                 GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, cache.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ScenePushPixelProjection(v[2], v[3]);
    const double z = 1.0 - 2.0 * depth;  // glOrtho(-1, 1) maps z to the depth (1 - z) / 2
    auto quad = [&](const PixelBox& b) {
        const double s0 = static_cast<double>(b.x0 - cache.x) / cache.width;
        const double s1 = static_cast<double>(b.x1 - cache.x) / cache.width;
        const double t0 = static_cast<double>(b.y0 - cache.y) / cache.height;
        const double t1 = static_cast<double>(b.y1 - cache.y) / cache.height;
        glTexCoord2d(s0, t0);
        glVertex3d(b.x0, b.y0, z);
        glTexCoord2d(s1, t0);
        glVertex3d(b.x1, b.y0, z);
        glTexCoord2d(s1, t1);
        glVertex3d(b.x1, b.y1, z);
        glTexCoord2d(s0, t1);
        glVertex3d(b.x0, b.y1, z);
    };
    glBegin(GL_QUADS);
    for (const PixelBox& part : parts) {
        quad(part);
    }
    glEnd();
    ScenePopPixelProjection();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopAttrib();
}

}  // namespace

bool MoonCacheSupported() {
    return GlMajorVersion() >= 3 ||
           (HasExtension("GL_ARB_framebuffer_object") &&
            HasExtension("GL_ARB_texture_non_power_of_two") && GlMajorVersion() >= 2);
}

bool MoonCacheUpdate(MoonCache& cache, GLUquadric* quadric, const double sunDirection[3],
                     int32_t frame, const MoonView& view) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    int32_t box[4];
    MoonBox(viewport, view.sizeScale, box);
    const bool sameView = cache.valid && std::equal(viewport, viewport + 4, cache.viewport) &&
                          cache.x == box[0] && cache.y == box[1] && cache.width == box[2] &&
                          cache.height == box[3] &&
                          cache.moonTexture == sceneShared.textures.moonTexture &&
                          cache.preview == sceneShared.state.preview;
    const uint32_t age = static_cast<uint32_t>(frame) - static_cast<uint32_t>(cache.drawnFrame);
    const bool lightMoved =
        (Angle(cache.sun, sunDirection) > kMoonCacheTurn || ViewMoved(cache.view, view)) &&
        age >= static_cast<uint32_t>(kMoonCacheMinFrames);
    if (sameView && !lightMoved) {
        return true;
    }
    if (box[2] <= 0 || box[3] <= 0) {
        // The Moon lies outside the window: nothing to draw or to lay over.
        MoonCacheForget(cache);
    } else if (!MakeTarget(cache, box[2], box[3])) {
        return false;
    }
    std::copy(viewport, viewport + 4, cache.viewport);
    cache.x = box[0];
    cache.y = box[1];
    cache.width = box[2];
    cache.height = box[3];
    cache.moonTexture = sceneShared.textures.moonTexture;
    cache.preview = sceneShared.state.preview;
    cache.drawnFrame = frame;
    std::copy(sunDirection, sunDirection + 3, cache.sun);
    cache.view = view;
    cache.valid = true;
    if (cache.framebuffer == 0) {
        return true;
    }
    ++cache.draws;
    // The frame's own state is left as it was.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    Render(cache, quadric, sunDirection, viewport);
    glPopAttrib();
    return true;
}

void MoonCacheComposite(const MoonCache& cache, const double sunDirection[3],
                        const std::vector<PixelBox>* boxes) {
    if (cache.framebuffer != 0) {
        Composite(cache, boxes);
    }
    // What MoonPass leaves behind: the Sun's light, its ambient, blending on.
    const float night = cache.view.nightLevel;
    const GLfloat ambient[4] = {night, night, night, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const GLfloat sun[4] = {static_cast<GLfloat>(sunDirection[0]),
                            static_cast<GLfloat>(sunDirection[1]),
                            static_cast<GLfloat>(sunDirection[2]), 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(0.9978f, 0.9978f, 0.9978f, 1.0f);
    glNormal3fv(cache.normal);
}

bool MoonCacheDraw(MoonCache& cache, GLUquadric* quadric, const double sunDirection[3],
                   int32_t frame, const MoonView& view) {
    if (!MoonCacheUpdate(cache, quadric, sunDirection, frame, view)) {
        return false;
    }
    MoonCacheComposite(cache, sunDirection);
    return true;
}

bool MoonCacheCovers(const MoonCache& cache, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (cache.framebuffer == 0 || cache.coverage.empty()) {
        return false;
    }
    x0 -= cache.x;
    x1 -= cache.x;
    y0 -= cache.y;
    y1 -= cache.y;
    if (x0 < 0 || y0 < 0 || x1 > cache.width || y1 > cache.height || x0 >= x1 || y0 >= y1) {
        return false;
    }
    for (int32_t row = y0; row < y1; ++row) {
        const uint8_t* at =
            &cache.coverage[static_cast<size_t>(row) * static_cast<size_t>(cache.width)];
        for (int32_t column = x0; column < x1; ++column) {
            if (at[column] != 255) {
                return false;
            }
        }
    }
    return true;
}

bool MoonCacheTouches(const MoonCache& cache, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (cache.framebuffer == 0 || cache.coverage.empty()) {
        return false;
    }
    x0 = std::max(x0 - cache.x, 0);
    y0 = std::max(y0 - cache.y, 0);
    x1 = std::min(x1 - cache.x, cache.width);
    y1 = std::min(y1 - cache.y, cache.height);
    for (int32_t row = y0; x0 < x1 && row < y1; ++row) {
        const uint8_t* at =
            &cache.coverage[static_cast<size_t>(row) * static_cast<size_t>(cache.width)];
        if (std::any_of(at + x0, at + x1, [](uint8_t c) { return c != 0; })) {
            return true;
        }
    }
    return false;
}

void MoonCacheForget(MoonCache& cache) {
    if (cache.framebuffer != 0) {
        glDeleteFramebuffers(1, &cache.framebuffer);
    }
    if (cache.depth != 0) {
        glDeleteRenderbuffers(1, &cache.depth);
    }
    if (cache.texture != 0) {
        glDeleteTextures(1, &cache.texture);
    }
    cache = MoonCache{};
}
