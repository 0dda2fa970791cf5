#include "scene/star_pass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/time_zone.h"
#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/scene_view.h"
#include "scene/solid_sphere.h"
#include "scene/star_field.h"
#include "scene/star_sprites.h"

namespace {

// Four rays from tips (±h, 0) and (0, ±v) to the centre; the tips take the
// sky colour so each ray fades into the sky.
void Cross(double h, double v, const GLfloat centre[4], const GLfloat tip[4]) {
    glBegin(GL_LINES);
    const double tips[4][2] = {{-h, 0}, {h, 0}, {0, v}, {0, -v}};
    for (const auto& t : tips) {
        glColor4fv(tip);
        glVertex2d(t[0], t[1]);
        glColor4fv(centre);
        glVertex2d(0, 0);
    }
    glEnd();
}

void RotatedCross(double degrees, double reach, const GLfloat centre[4], const GLfloat tip[4]) {
    glPushMatrix();
    glRotated(degrees, 0, 0, 1);
    Cross(reach, reach, centre, tip);
    glPopMatrix();
}

void BeginSprite(const GLfloat centre[4]) {
    static const GLfloat kRayAmbient[4] = {0.6f, 0.6f, 1.0f, 1.0f};
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(centre);
    glLineWidth(1.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kRayAmbient);
}

// The cores of the stars, each a lit sphere at depth -180 with the star's
// brightness as alpha.
void DrawCores(const SceneView& view) {
    static const GLfloat kCoreLight[4] = {1000.0f, 1000.0f, 1000.0f, 1.0f};
    static const GLfloat kCoreAmbient[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kCoreAmbient);
    // The sphere draws its near half first; its far half lies behind it at
    // every pixel and fails the depth test, so culling it spares half the
    // triangles without changing a pixel.
    glEnable(GL_CULL_FACE);
    const StarField& field = sceneShared.stars;
    for (int32_t i = 0; i < TwinkleCount(); ++i) {
        double x = 0, y = 0;
        StarPlace(view, i, &x, &y);
        glPushMatrix();
        glTranslated(x, y, -200);
        glRotated(field.angle[i], 0, 0, 1);
        glTranslated(0, 0, 20);
        glLightfv(GL_LIGHT0, GL_POSITION, kCoreLight);
        glColor4f(1.0f, 1.0f, 1.0f, static_cast<GLfloat>(field.brightness[i]));
        SolidSphere(StarCoreRadius(field.size[i]));
        glPopMatrix();
    }
    glDisable(GL_CULL_FACE);
}

// Adds the four rays of a cross turned by `degrees` with tips at (±h, 0)
// and (0, ±v) about (x, y), as line vertices at depth -200.
void AddCross(std::vector<RayVertex>& rays, double x, double y, double degrees, double h, double v,
              const GLfloat centre[4], const GLfloat tip[4]) {
    const double turn = degrees * std::numbers::pi / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    const double tips[4][2] = {{-h, 0}, {h, 0}, {0, v}, {0, -v}};
    for (const auto& t : tips) {
        const auto px = static_cast<GLfloat>(x + c * t[0] - s * t[1]);
        const auto py = static_cast<GLfloat>(y + s * t[0] + c * t[1]);
        rays.push_back({{tip[0], tip[1], tip[2], tip[3]}, {px, py, -200.0f}});
        rays.push_back({{centre[0], centre[1], centre[2], centre[3]},
                        {static_cast<GLfloat>(x), static_cast<GLfloat>(y), -200.0f}});
    }
}

// Draws `rays` as one batch of unlit lines; lighting is on again after.
void DrawRayBatch(const std::vector<RayVertex>& rays) {
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, sizeof(RayVertex), rays.data()->colour);
    glVertexPointer(3, GL_FLOAT, sizeof(RayVertex), rays.data()->place);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(rays.size()));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LIGHTING);
}

// The rays of every star drawn, in one batch of unlit lines with the star's
// brightness as alpha. They lie behind the cores drawn before them.
void DrawRays(const SceneView& view) {
    static std::vector<RayVertex> rays;
    rays.clear();
    const StarField& field = sceneShared.stars;
    for (int32_t i = 0; i < TwinkleCount(); ++i) {
        StarAddRays(rays, view, i, static_cast<float>(field.brightness[i]));
    }
    DrawRayBatch(rays);
}

// One sphere of the flare's glow, of `facets` slices and stacks: a unit
// sphere compiled once and scaled, as the glow grows and shrinks every frame.
// Only the ambient light and the colour light the glow, so the scaled
// normals change nothing.
void GlowSphere(GLUquadric* quadric, double radius, int facets) {
    glPushMatrix();
    glScaled(radius, radius, radius);
    ListedSphere(quadric, 1.0, facets, facets);
    glPopMatrix();
}

}  // namespace

int32_t TwinkleCount() {
    return sceneShared.state.preview ? kTwinkleStars / 5 : kTwinkleStars;
}

void StarAddRays(std::vector<RayVertex>& rays, const SceneView& view, int32_t index, float alpha) {
    static const GLfloat kRayTint[3] = {0.6f, 0.6f, 1.0f};
    const StarField& field = sceneShared.stars;
    const float* sky = sceneShared.state.skyColour;
    double x = 0, y = 0;
    StarPlace(view, index, &x, &y);
    const GLfloat centre[4] = {kRayTint[0], kRayTint[1], kRayTint[2], alpha};
    const GLfloat tip[4] = {sky[0] * kRayTint[0], sky[1] * kRayTint[1], sky[2] * kRayTint[2],
                            alpha};
    const double size = field.size[index], angle = field.angle[index];
    const bool preview = sceneShared.state.preview;
    if (!preview) {
        AddCross(rays, x, y, angle, 0.8 * size, size, centre, tip);
        AddCross(rays, x, y, angle + 45, 0.5 * size, 0.5 * size, centre, tip);
    }
    const double side = preview ? size : 0.5 * size;
    AddCross(rays, x, y, angle + 22, side, side, centre, tip);
    AddCross(rays, x, y, angle - 22, side, side, centre, tip);
}

double StarCoreRadius(double size) {
    const double reach = sceneShared.state.preview ? 2 * size : size;
    return reach < 3 ? 0.1 * reach : 0.3;
}

void DrawFlareStar(GLUquadric* quadric, double x, double y, double size, double alpha) {
    const GLfloat centre[4] = {1.0f, 1.0f, 1.0f, static_cast<GLfloat>(alpha)};
    const GLfloat tip[4] = {sceneShared.state.skyColour[0], sceneShared.state.skyColour[1],
                            sceneShared.state.skyColour[2], static_cast<GLfloat>(alpha)};
    glPushMatrix();
    BeginSprite(centre);
    glTranslated(x, y, -190);
    // Between flares it keeps the last flare's end, an opacity below half a
    // level that 8-bit blending turns into no change at all: nothing is
    // drawn then, but the same state is left behind.
    if (size > 0 && alpha * 255 >= 0.5) {
        Cross(0.8 * size, size, centre, tip);
        RotatedCross(45, size / 3, centre, tip);

        const double glow = 2 * size / 3;
        glPushMatrix();
        glTranslated(0, 0, 20);
        glColor4fv(centre);
        // Each sphere draws its near half first; its far half then fails the
        // depth test everywhere, so it is culled.
        glEnable(GL_CULL_FACE);
        GlowSphere(quadric, 0.05 * glow, 4);
        glEnable(GL_TEXTURE_2D);
        GlowSphere(quadric, 0.2 * glow, 16);
        GlowSphere(quadric, 0.65 * glow, 32);
        GlowSphere(quadric, 0.75 * glow, 32);
        GlowSphere(quadric, 1.0 * glow, 32);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void StarPlace(const SceneView& view, int32_t index, double* x, double* y) {
    *x = sceneShared.stars.x[index];
    *y = sceneShared.stars.y[index];
    SceneViewPlace(view, x, y);
}

void StarPass(GLUquadric* quadric, const SceneView& view, StarSprites* sprites) {
    glPushMatrix();
    // The next flare position depends on the second in which the current
    // flare window ends.
    StarFieldNoteDrawn(PlatformTimeNow());
    // One state for all cores, then one batch for all rays: the cores hide
    // the rays behind them by depth.
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    BeginSprite(white);
    if (sprites != nullptr) {
        StarSpritesDraw(*sprites, sceneShared.stars.brightness, TwinkleCount());
    } else {
        DrawCores(view);
        DrawRays(view);
    }
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneShared.textures.flareGlowTexture);
    for (int32_t j = 0; j < kFlareStars; ++j) {
        double x = 0, y = 0;
        StarPlace(view, kTwinkleStars + j, &x, &y);
        glDisable(GL_LIGHT0);
        DrawFlareStar(quadric, x, y, sceneShared.stars.flareSize, sceneShared.stars.flareAlpha);
        glEnable(GL_LIGHT0);
    }
    glPopMatrix();
}
