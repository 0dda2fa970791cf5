#include "scene/star_sprites.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/solid_sphere.h"
#include "scene/star_pass.h"

namespace {

constexpr int32_t kColumns = 10;  // cells per row of the sprite texture

int32_t StarCount() {
    return sceneShared.state.preview ? kTwinkleStars / 5 : kTwinkleStars;
}

// The core's matrix as the star pass sets it up.
void CoreMatrix(const SceneView& view, int32_t i) {
    double x = 0, y = 0;
    StarPlace(view, i, &x, &y);
    glTranslated(x, y, -200);
    glRotated(sceneShared.stars.angle[i], 0, 0, 1);
    glTranslated(0, 0, 20);
}

struct Matrices {
    GLdouble model[16], projection[16];
    GLint viewport[4];
};

// The pixels (viewport's) the whole star `i` may touch: x0, y0, x1, y1
// (exclusive). The rays reach `size` from the centre at most (a pixel more
// for the lines' rounding).
void StarBox(const SceneView& view, const Matrices& m, int32_t i, int32_t box[4]) {
    double sx = 0, sy = 0;
    StarPlace(view, i, &sx, &sy);
    GLdouble lx, ly, lz, hx, hy, hz;
    const double reach = sceneShared.stars.size[i];
    gluProject(sx - reach, sy - reach, -200, m.model, m.projection, m.viewport, &lx, &ly, &lz);
    gluProject(sx + reach, sy + reach, -200, m.model, m.projection, m.viewport, &hx, &hy, &hz);
    box[0] = static_cast<int32_t>(std::floor(std::min(lx, hx))) - 2 - m.viewport[0];
    box[1] = static_cast<int32_t>(std::floor(std::min(ly, hy))) - 2 - m.viewport[1];
    box[2] = static_cast<int32_t>(std::ceil(std::max(lx, hx))) + 3 - m.viewport[0];
    box[3] = static_cast<int32_t>(std::ceil(std::max(ly, hy))) + 3 - m.viewport[1];
}

}  // namespace

bool StarSpritesPrepare(StarSprites& sprites, const SceneView& view) {
    Matrices m;
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    const float* sky = sceneShared.state.skyColour;
    if (sprites.valid && std::equal(m.viewport, m.viewport + 4, sprites.viewport) &&
        sprites.preview == sceneShared.state.preview && std::equal(sky, sky + 3, sprites.sky)) {
        return true;
    }
    glGetDoublev(GL_MODELVIEW_MATRIX, m.model);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    // Every cell is as wide and as high as the largest star's box.
    int32_t cellWidth = 1, cellHeight = 1;
    for (int32_t i = 0; i < StarCount(); ++i) {
        int32_t* box = sprites.sprites[i].box;
        StarBox(view, m, i, box);
        cellWidth = std::max(cellWidth, box[2] - box[0]);
        cellHeight = std::max(cellHeight, box[3] - box[1]);
    }
    const int32_t rows = (kTwinkleStars + kColumns - 1) / kColumns;
    const int32_t draws = sprites.draws;
    StarSprite kept[kTwinkleStars];
    std::copy(sprites.sprites, sprites.sprites + kTwinkleStars, kept);
    StarSpritesForget(sprites);
    sprites.texture = MakeOffscreenTexture(kColumns * cellWidth, rows * cellHeight);
    std::copy(kept, kept + kTwinkleStars, sprites.sprites);
    sprites.cellWidth = cellWidth;
    sprites.cellHeight = cellHeight;
    sprites.atlasWidth = kColumns * cellWidth;
    sprites.atlasHeight = rows * cellHeight;
    sprites.draws = draws + 1;

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_SCISSOR_BIT |
                 GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
    // Each star is drawn where the frame draws it, on a canvas the size of
    // the window, so that its lines and facets fall on the same pixels, and
    // its box is copied into its cell.
    const int32_t canvasWidth = m.viewport[0] + m.viewport[2];
    const int32_t canvasHeight = m.viewport[1] + m.viewport[3];
    const GLuint canvasTexture = MakeOffscreenTexture(canvasWidth, canvasHeight);
    GLuint canvas = 0, depth = 0;
    glGenFramebuffers(1, &canvas);
    glBindFramebuffer(GL_FRAMEBUFFER, canvas);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvasTexture, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, canvasWidth, canvasHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(1.0f);
    static const GLfloat kCoreLight[4] = {1000.0f, 1000.0f, 1000.0f, 1.0f};
    static const GLfloat kCoreAmbient[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kCoreAmbient);
    const double width = kColumns * cellWidth, height = rows * cellHeight;
    std::vector<RayVertex> rays;
    for (int32_t i = 0; complete && i < StarCount(); ++i) {
        StarSprite& sprite = sprites.sprites[i];
        // The box in the window, within the canvas.
        const int32_t x0 = std::max(sprite.box[0] + m.viewport[0], 0);
        const int32_t y0 = std::max(sprite.box[1] + m.viewport[1], 0);
        const int32_t x1 = std::min(sprite.box[2] + m.viewport[0], canvasWidth);
        const int32_t y1 = std::min(sprite.box[3] + m.viewport[1], canvasHeight);
        const int32_t cx = (i % kColumns) * cellWidth, cy = (i / kColumns) * cellHeight;
        if (x0 >= x1 || y0 >= y1) {
            continue;
        }
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // As the frame draws a star: the core, then the rays behind it.
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        glPushMatrix();
        CoreMatrix(view, i);
        glLightfv(GL_LIGHT0, GL_POSITION, kCoreLight);
        glColor4f(1, 1, 1, 1);
        SolidSphere(StarCoreRadius(sceneShared.stars.size[i]));
        glPopMatrix();
        glDisable(GL_CULL_FACE);
        rays.clear();
        StarAddRays(rays, view, i, 1.0f);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        for (const RayVertex& r : rays) {
            glColor4fv(r.colour);
            glVertex3fv(r.place);
        }
        glEnd();
        glBindTexture(GL_TEXTURE_2D, sprites.texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, cx + x0 - (sprite.box[0] + m.viewport[0]),
                            cy + y0 - (sprite.box[1] + m.viewport[1]), x0, y0, x1 - x0, y1 - y0);

        // The quad over the box, at the rays' depth.
        const int32_t ox = sprite.box[0] + m.viewport[0], oy = sprite.box[1] + m.viewport[1];
        double sx = 0, sy = 0;
        StarPlace(view, i, &sx, &sy);
        GLdouble px, py, pz;
        gluProject(sx, sy, -200, m.model, m.projection, m.viewport, &px, &py, &pz);
        const int32_t w = sprite.box[2] - sprite.box[0], h = sprite.box[3] - sprite.box[1];
        const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            gluUnProject(ox + corners[k][0] * w, oy + corners[k][1] * h, pz, m.model, m.projection,
                         m.viewport, &sprite.corners[k][0], &sprite.corners[k][1],
                         &sprite.corners[k][2]);
        }
        sprite.texture[0][0] = cx / width;
        sprite.texture[0][1] = cy / height;
        sprite.texture[1][0] = (cx + w) / width;
        sprite.texture[1][1] = (cy + h) / height;
    }
    if (complete) {
        // The sky as the frame clears it, to the bit.
        glScissor(0, 0, 1, 1);
        glClearColor(sky[0], sky[1], sky[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sprites.skyPixel);
        sprites.drawn.assign(
            static_cast<size_t>(sprites.atlasWidth) * static_cast<size_t>(sprites.atlasHeight) * 4,
            0);
        glBindTexture(GL_TEXTURE_2D, sprites.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, sprites.drawn.data());
        sprites.laid = sprites.drawn;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &canvas);
    glDeleteTextures(1, &canvasTexture);
    glGetFloatv(GL_CURRENT_NORMAL, sprites.normal);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopAttrib();
    if (!complete) {
        StarSpritesForget(sprites);
        return false;
    }
    std::copy(m.viewport, m.viewport + 4, sprites.viewport);
    sprites.preview = sceneShared.state.preview;
    std::copy(sky, sky + 3, sprites.sky);
    sprites.valid = true;
    return true;
}

uint8_t StarAlphaLevel(double brightness) {
    return static_cast<uint8_t>(std::lround(std::clamp(brightness, 0.0, 1.0) * 255.0));
}

void StarSpritesLay(StarSprites& sprites, const uint8_t* levels, int32_t count) {
    const size_t stride = static_cast<size_t>(sprites.atlasWidth) * 4;
    const uint8_t* sky = sprites.skyPixel;
    // A cell's pixel (x, y) of the viewport in the star's box.
    auto at = [&](std::vector<uint8_t>& atlas, int32_t star, int32_t x, int32_t y) {
        const int32_t* box = sprites.sprites[star].box;
        const size_t row = static_cast<size_t>((star / kColumns) * sprites.cellHeight + y - box[1]);
        const size_t column =
            static_cast<size_t>((star % kColumns) * sprites.cellWidth + x - box[0]);
        return &atlas[row * stride + column * 4];
    };
    for (int32_t i = 0; i < count; ++i) {
        if (sprites.hidden[i]) {
            continue;
        }
        const int32_t* box = sprites.sprites[i].box;
        for (int32_t y = box[1]; y < box[3]; ++y) {
            uint8_t* out = at(sprites.laid, i, box[0], y);
            for (int32_t x = box[0]; x < box[2]; ++x, out += 4) {
                out[0] = sky[0];
                out[1] = sky[1];
                out[2] = sky[2];
                out[3] = sky[3];
            }
        }
        // The stars whose boxes meet this one, from the last to the first:
        // where several have colour, the first one's stays.
        for (int32_t j = count - 1; j >= 0; --j) {
            const int32_t* other = sprites.sprites[j].box;
            const int32_t x0 = std::max(box[0], other[0]), x1 = std::min(box[2], other[2]);
            const int32_t y0 = std::max(box[1], other[1]), y1 = std::min(box[3], other[3]);
            const unsigned a = levels[j];
            if (sprites.hidden[j] || a == 0 || x0 >= x1 || y0 >= y1) {
                continue;
            }
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* out = at(sprites.laid, i, x0, y);
                const uint8_t* star = at(sprites.drawn, j, x0, y);
                for (int32_t x = x0; x < x1; ++x, out += 4, star += 4) {
                    if (star[3] != 0) {
                        for (int c = 0; c < 3; ++c) {
                            out[c] = static_cast<uint8_t>((star[c] * a + sky[c] * (255 - a) + 127) /
                                                          255);
                        }
                    }
                }
            }
        }
    }
}

const uint8_t* StarSpritesLaidBox(const StarSprites& sprites, int32_t index) {
    const size_t row = static_cast<size_t>((index / kColumns) * sprites.cellHeight);
    const size_t column = static_cast<size_t>((index % kColumns) * sprites.cellWidth);
    return &sprites.laid[(row * static_cast<size_t>(sprites.atlasWidth) + column) * 4];
}

void StarSpritesDraw(StarSprites& sprites, const double* brightness, int32_t count) {
    uint8_t levels[kTwinkleStars] = {};
    for (int32_t i = 0; i < count; ++i) {
        levels[i] = StarAlphaLevel(brightness[i]);
    }
    StarSpritesLay(sprites, levels, count);
    // Only the cells of the stars drawn here go to the texture: often none.
    std::vector<int32_t> drawn;
    for (int32_t i = 0; i < count; ++i) {
        if (!sprites.hidden[i] && !sprites.asImage[i]) {
            drawn.push_back(i);
        }
    }
    if (drawn.empty()) {
        glNormal3fv(sprites.normal);
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, sprites.atlasWidth);
    glBindTexture(GL_TEXTURE_2D, sprites.texture);
    for (const int32_t i : drawn) {
        const int32_t* b = sprites.sprites[i].box;
        glTexSubImage2D(GL_TEXTURE_2D, 0, (i % kColumns) * sprites.cellWidth,
                        (i / kColumns) * sprites.cellHeight, b[2] - b[0], b[3] - b[1], GL_RGBA,
                        GL_UNSIGNED_BYTE, StarSpritesLaidBox(sprites, i));
    }
    glPopClientAttrib();
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // In window pixels: each box's texels fall on its pixels one to one.
    ScenePushPixelProjection(sprites.viewport[2], sprites.viewport[3]);
    const double w = sprites.atlasWidth, h = sprites.atlasHeight;
    glBegin(GL_QUADS);
    for (const int32_t i : drawn) {
        const int32_t* b = sprites.sprites[i].box;
        const double s0 = (i % kColumns) * sprites.cellWidth / w;
        const double t0 = (i / kColumns) * sprites.cellHeight / h;
        const double s1 = s0 + (b[2] - b[0]) / w, t1 = t0 + (b[3] - b[1]) / h;
        glTexCoord2d(s0, t0);
        glVertex2i(b[0], b[1]);
        glTexCoord2d(s1, t0);
        glVertex2i(b[2], b[1]);
        glTexCoord2d(s1, t1);
        glVertex2i(b[2], b[3]);
        glTexCoord2d(s0, t1);
        glVertex2i(b[0], b[3]);
    }
    glEnd();
    ScenePopPixelProjection();
    glPopAttrib();
    // What follows is lit with the normal the spheres left.
    glNormal3fv(sprites.normal);
}

void StarSpritesForget(StarSprites& sprites) {
    if (sprites.texture != 0) {
        glDeleteTextures(1, &sprites.texture);
    }
    sprites = StarSprites{};
}
