#include "scene/star_sprites.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "scene/scene_frames.h"
#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/solid_sphere.h"
#include "scene/star_pass.h"

namespace {

constexpr int32_t kColumns = 10;  // cells per row of the sprite texture

// The core's matrix as the star pass sets it up.
void CoreMatrix(const SceneView& view, int32_t i) {
    double x = 0, y = 0;
    StarPlace(view, i, &x, &y);
    glTranslated(x, y, -200);
    glRotated(sceneShared.stars.angle[i], 0, 0, 1);
    glTranslated(0, 0, 20);
}

// The offset in an atlas of pixel (x, y) of the viewport in star `index`'s
// cell (inside the star's box).
size_t CellOffset(const StarSprites& sprites, int32_t index, int32_t x, int32_t y) {
    const PixelBox& box = sprites.boxes[index];
    const size_t row = static_cast<size_t>((index / kColumns) * sprites.cellHeight + y - box.y0);
    const size_t column = static_cast<size_t>((index % kColumns) * sprites.cellWidth + x - box.x0);
    return (row * static_cast<size_t>(sprites.atlasWidth) + column) * 4;
}

// Finds where the first `count` stars have colour in each one's box, and
// lays the sky over every box.
void FindColour(StarSprites& sprites, int32_t count) {
    const uint8_t* sky = sprites.skyPixel;
    for (int32_t i = 0; i < count; ++i) {
        std::vector<StarColourPixel>& list = sprites.coloured[i];
        list.clear();
        const PixelBox& box = sprites.boxes[i];
        for (int32_t y = box.y0; y < box.y1; ++y) {
            uint8_t* out = &sprites.laid[CellOffset(sprites, i, box.x0, y)];
            for (int32_t x = box.x0; x < box.x1; ++x, out += 4) {
                std::copy(sky, sky + 4, out);
            }
        }
        for (int32_t j = count - 1; j >= 0; --j) {
            const PixelBox part = BoxOverlap(box, sprites.boxes[j]);
            for (int32_t y = part.y0; y < part.y1; ++y) {
                for (int32_t x = part.x0; x < part.x1; ++x) {
                    const size_t from = CellOffset(sprites, j, x, y);
                    if (sprites.drawn[from + 3] != 0) {
                        list.push_back({static_cast<uint32_t>(CellOffset(sprites, i, x, y)),
                                        static_cast<uint32_t>(from), j});
                    }
                }
            }
        }
    }
    sprites.colouredCount = count;
}

}  // namespace

void StarSpritesPrepare(StarSprites& sprites, const SceneView& view) {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    const float* sky = sceneShared.state.skyColour;
    if (sprites.valid && std::equal(v, v + 4, sprites.viewport) &&
        sprites.preview == sceneShared.state.preview && std::equal(sky, sky + 3, sprites.sky)) {
        return;
    }
    // Every cell is as wide and as high as the largest star's box.
    int32_t cellWidth = 1, cellHeight = 1;
    PixelBox boxes[kTwinkleStars];
    for (int32_t i = 0; i < TwinkleCount(); ++i) {
        boxes[i] = SceneStarBox(view, i);
        cellWidth = std::max(cellWidth, boxes[i].x1 - boxes[i].x0);
        cellHeight = std::max(cellHeight, boxes[i].y1 - boxes[i].y0);
    }
    const int32_t rows = (kTwinkleStars + kColumns - 1) / kColumns;
    const int32_t draws = sprites.draws;
    StarSpritesForget(sprites);
    sprites.texture = MakeOffscreenTexture(kColumns * cellWidth, rows * cellHeight);
    std::copy(boxes, boxes + kTwinkleStars, sprites.boxes);
    sprites.cellWidth = cellWidth;
    sprites.cellHeight = cellHeight;
    sprites.atlasWidth = kColumns * cellWidth;
    sprites.atlasHeight = rows * cellHeight;
    sprites.draws = draws + 1;

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_SCISSOR_BIT |
                 GL_CURRENT_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(1.0f);
    static const GLfloat kCoreLight[4] = {1000.0f, 1000.0f, 1000.0f, 1.0f};
    static const GLfloat kCoreAmbient[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kCoreAmbient);
    // A star's box within the viewport, in the window.
    auto inside = [&](int32_t i) {
        const PixelBox b = BoxOverlap(sprites.boxes[i], {0, 0, v[2], v[3]});
        return PixelBox{b.x0 + v[0], b.y0 + v[1], b.x1 + v[0], b.y1 + v[1]};
    };
    std::vector<RayVertex> rays;
    // As the frame draws a star, where all its rays lie at one depth and the
    // first one drawn on a pixel keeps it, and the core hides them: the rays
    // from the last to the first, then the core.
    auto draw = [&](int32_t i) {
        rays.clear();
        StarAddRays(rays, view, i, 1.0f);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        for (size_t k = rays.size(); k >= 2; k -= 2) {
            glColor4fv(rays[k - 2].colour);
            glVertex3fv(rays[k - 2].place);
            glColor4fv(rays[k - 1].colour);
            glVertex3fv(rays[k - 1].place);
        }
        glEnd();
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        glPushMatrix();
        CoreMatrix(view, i);
        glLightfv(GL_LIGHT0, GL_POSITION, kCoreLight);
        glColor4f(1, 1, 1, 1);
        SolidSphere(StarCoreRadius(sceneShared.stars.size[i]));
        glPopMatrix();
        glDisable(GL_CULL_FACE);
    };
    // Each star is drawn where the frame draws it, in the frame's own buffer
    // (a whole frame, which clears it, follows), so that its lines and
    // facets fall on the same pixels. Stars whose boxes meet go in turns.
    // Each turn is drawn over black and over white: where the two read
    // back alike, the star has colour (the buffer may keep no alpha).
    sprites.drawn.assign(
        static_cast<size_t>(sprites.atlasWidth) * static_cast<size_t>(sprites.atlasHeight) * 4, 0);
    bool done[kTwinkleStars] = {};
    std::vector<PixelBox> taken;  // the boxes of this turn's stars
    std::vector<int32_t> turn;
    std::vector<uint8_t> read;
    for (bool left = true; left;) {
        left = false;
        turn.clear();
        taken.clear();
        for (int32_t i = 0; i < TwinkleCount(); ++i) {
            const PixelBox& box = sprites.boxes[i];
            if (done[i] || BoxEmpty(inside(i))) {
                continue;
            }
            if (BoxMeetsAny(box, taken)) {
                left = true;
            } else {
                done[i] = true;
                turn.push_back(i);
                taken.push_back(box);
            }
        }
        for (const bool overWhite : {false, true}) {
            const float background = overWhite ? 1.0f : 0.0f;
            glClearColor(background, background, background, 1.0f);
            for (const int32_t i : turn) {
                const PixelBox b = inside(i);
                glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glScissor(v[0], v[1], v[2], v[3]);
            for (const int32_t i : turn) {
                draw(i);
            }
            for (const int32_t i : turn) {
                const PixelBox b = inside(i);
                const int32_t w = b.x1 - b.x0, h = b.y1 - b.y0;
                read.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
                glReadPixels(b.x0, b.y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
                // Over black the colours go to the cell; over white, the
                // pixels that read the same keep them.
                const uint8_t* in = read.data();
                for (int32_t y = b.y0 - v[1]; y < b.y1 - v[1]; ++y) {
                    uint8_t* out = &sprites.drawn[CellOffset(sprites, i, b.x0 - v[0], y)];
                    for (int32_t x = 0; x < w; ++x, in += 4, out += 4) {
                        if (!overWhite) {
                            std::copy(in, in + 3, out);
                        } else if (std::equal(in, in + 3, out)) {
                            out[3] = 255;
                        } else {
                            std::fill(out, out + 3, uint8_t{0});
                        }
                    }
                }
            }
        }
    }
    // The sky as the frame clears it, to the bit.
    glScissor(v[0], v[1], 1, 1);
    glClearColor(sky[0], sky[1], sky[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadPixels(v[0], v[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sprites.skyPixel);
    sprites.laid = sprites.drawn;
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    glGetFloatv(GL_CURRENT_NORMAL, sprites.normal);
    glPopAttrib();
    std::copy(v, v + 4, sprites.viewport);
    sprites.preview = sceneShared.state.preview;
    std::copy(sky, sky + 3, sprites.sky);
    sprites.valid = true;
}

uint8_t StarAlphaLevel(double brightness) {
    return static_cast<uint8_t>(std::lround(std::clamp(brightness, 0.0, 1.0) * 255.0));
}

void StarSpritesLay(StarSprites& sprites, const uint8_t* levels, int32_t count) {
    if (sprites.colouredCount != count) {
        FindColour(sprites, count);
    }
    const uint8_t* sky = sprites.skyPixel;
    uint8_t* laid = sprites.laid.data();
    const uint8_t* drawn = sprites.drawn.data();
    for (int32_t i = 0; i < count; ++i) {
        if (sprites.hidden[i]) {
            continue;
        }
        // Where any star has colour, the sky again; then the stars over it
        // from the last to the first: where several have colour, the first
        // one's stays.
        const std::vector<StarColourPixel>& list = sprites.coloured[i];
        for (const StarColourPixel& p : list) {
            std::copy(sky, sky + 3, laid + p.laid);
        }
        for (const StarColourPixel& p : list) {
            const unsigned a = levels[p.star];
            if (sprites.hidden[p.star] || a == 0) {
                continue;
            }
            uint8_t* out = laid + p.laid;
            const uint8_t* star = drawn + p.drawn;
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<uint8_t>((star[c] * a + sky[c] * (255 - a) + 127) / 255);
            }
        }
    }
}

const uint8_t* StarSpritesLaidPixel(const StarSprites& sprites, int32_t index, int32_t x,
                                    int32_t y) {
    return &sprites.laid[CellOffset(sprites, index, x, y)];
}

void StarSpritesDraw(StarSprites& sprites, const double* brightness, int32_t count) {
    uint8_t levels[kTwinkleStars] = {};
    for (int32_t i = 0; i < count; ++i) {
        levels[i] = StarAlphaLevel(brightness[i]);
    }
    StarSpritesLay(sprites, levels, count);
    // Only the cells of the stars drawn here go to the texture: often none.
    int32_t inGl[kTwinkleStars];
    int32_t inGlCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!sprites.hidden[i] && !sprites.asImage[i]) {
            inGl[inGlCount++] = i;
        }
    }
    if (inGlCount == 0) {
        glNormal3fv(sprites.normal);
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, sprites.atlasWidth);
    glBindTexture(GL_TEXTURE_2D, sprites.texture);
    for (const int32_t i : std::span(inGl, static_cast<size_t>(inGlCount))) {
        const PixelBox& b = sprites.boxes[i];
        glTexSubImage2D(GL_TEXTURE_2D, 0, (i % kColumns) * sprites.cellWidth,
                        (i / kColumns) * sprites.cellHeight, b.x1 - b.x0, b.y1 - b.y0, GL_RGBA,
                        GL_UNSIGNED_BYTE, StarSpritesLaidPixel(sprites, i, b.x0, b.y0));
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
    for (const int32_t i : std::span(inGl, static_cast<size_t>(inGlCount))) {
        const PixelBox& b = sprites.boxes[i];
        const double s0 = (i % kColumns) * sprites.cellWidth / w;
        const double t0 = (i / kColumns) * sprites.cellHeight / h;
        const double s1 = s0 + (b.x1 - b.x0) / w, t1 = t0 + (b.y1 - b.y0) / h;
        glTexCoord2d(s0, t0);
        glVertex2i(b.x0, b.y0);
        glTexCoord2d(s1, t0);
        glVertex2i(b.x1, b.y0);
        glTexCoord2d(s1, t1);
        glVertex2i(b.x1, b.y1);
        glTexCoord2d(s0, t1);
        glVertex2i(b.x0, b.y1);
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
