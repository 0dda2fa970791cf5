#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "scene/moon_pass.h"
#include "scene/scene_frames.h"
#include "scene/scene_shared.h"
#include "scene/scene_sky.h"
#include "scene/scene_view.h"
#include "scene/star_pass.h"

namespace {

// Whether a shared reading was taken at this tick by another surface: it
// serves this surface's frame too.
bool TakenForThisTick(const SceneReading& reading, uint32_t window) {
    return reading.tick == sceneShared.ticks && reading.window != window;
}

// The text, star and Moon passes of one picture in its viewport, seen
// through the projection laid out for that viewport's shape.
void DrawPicture(const SceneSurface& surface, ScenePicture& picture) {
    const int32_t* v = picture.viewport;
    glViewport(v[0], v[1], v[2], v[3]);
    picture.view = SceneSetUpProjection();
    // 7. Text pass: the overlay and the caption.
    const bool blendAtText = glIsEnabled(GL_BLEND) == GL_TRUE;
    const OverlayLayout layout = ScenePictureLayout(surface, picture, TextColours::AsGiven);
    OverlayDrawLayout(layout);
    // 8. Star pass.
    if (sceneShared.state.showStars) {
        StarPass(sceneShared.quadric, picture.view);
        // Glyphs stay clear: where a star's box meets a string's, the sky
        // and the string again (the Moon is drawn behind it next).
        std::vector<PixelBox> stars;
        const int32_t count = TwinkleCount();
        for (int32_t i = 0; i <= count; ++i) {
            stars.push_back(SceneStarBox(picture.view, i < count ? i : kTwinkleStars));
        }
        const std::vector<PixelBox> clear = SceneTextClearBoxes(layout, stars, v);
        if (!clear.empty()) {
            // The pass's state is kept for the Moon pass after it.
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            const float* sky = sceneShared.state.skyColour;
            glClearColor(sky[0], sky[1], sky[2], 1.0f);
            glEnable(GL_SCISSOR_TEST);
            if (blendAtText) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            for (const PixelBox& b : clear) {
                glScissor(v[0] + b.x0, v[1] + b.y0, b.x1 - b.x0, b.y1 - b.y0);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                OverlayDrawLayout(layout);
            }
            glPopAttrib();
        }
    }
    // 9. Moon pass.
    MoonPass(sceneShared.quadric, sceneShared.sunDirection, false,
             MoonViewFor(sceneShared.sky, sceneShared.state.skyView));
}

}  // namespace

PixelBox SceneStarBox(const SceneView& view, int32_t index) {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    GLdouble model[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double x = 0, y = 0;
    StarPlace(view, index, &x, &y);
    // The rays reach the star's size from its centre at most, the flare's
    // glow two thirds of its size; a pixel more on each side for the lines.
    const bool flare = index >= kTwinkleStars;
    const double reach = flare ? sceneShared.stars.flareSize : sceneShared.stars.size[index];
    const double z = flare ? -190 : -200;
    GLdouble lx, ly, lz, hx, hy, hz;
    gluProject(x - reach, y - reach, z, model, projection, v, &lx, &ly, &lz);
    gluProject(x + reach, y + reach, z, model, projection, v, &hx, &hy, &hz);
    return {static_cast<int32_t>(std::floor(std::min(lx, hx))) - 2 - v[0],
            static_cast<int32_t>(std::floor(std::min(ly, hy))) - 2 - v[1],
            static_cast<int32_t>(std::ceil(std::max(lx, hx))) + 3 - v[0],
            static_cast<int32_t>(std::ceil(std::max(ly, hy))) + 3 - v[1]};
}

std::vector<PixelBox> SceneTextClearBoxes(const OverlayLayout& layout,
                                          const std::vector<PixelBox>& starBoxes,
                                          const int32_t viewport[4]) {
    std::vector<PixelBox> parts;
    for (const OverlayString& s : layout.strings) {
        const PixelBox t{s.box.x0 - viewport[0], s.box.y0 - viewport[1], s.box.x1 - viewport[0],
                         s.box.y1 - viewport[1]};
        for (const PixelBox& b : starBoxes) {
            const PixelBox part{std::max(t.x0, b.x0), std::max(t.y0, b.y0), std::min(t.x1, b.x1),
                                std::min(t.y1, b.y1)};
            if (part.x0 < part.x1 && part.y0 < part.y1) {
                parts.push_back(part);
            }
        }
    }
    return DisjointBoxes(parts, {0, 0, viewport[2], viewport[3]});
}

void SceneFrameSky(const SceneSurface& surface) {
    // 4. Sky report, every fourth frame.
    if ((surface.frameCounter & 3) == 0 &&
        !TakenForThisTick(sceneShared.skyReading, surface.window)) {
        SceneRefreshSky();
        sceneShared.skyReading = {sceneShared.ticks, surface.window};
    }
    // 5. The Sun's direction for the Moon's light.
    double* sun = sceneShared.sunDirection;
    SunInMoonFrame(sceneShared.sky, sun[0], sun[1], sun[2]);
    // 6. One quadric serves the whole run.
    if (sceneShared.quadric == nullptr) {
        sceneShared.quadric = gluNewQuadric();
        gluQuadricDrawStyle(sceneShared.quadric, GLU_FILL);
        gluQuadricTexture(sceneShared.quadric, GL_TRUE);
    }
}

void SceneSetSkyColour() {
    float* sky = sceneShared.state.skyColour;
    sky[0] = 5.0f / 255.0f;
    sky[1] = 10.0f / 255.0f;
    sky[2] = 30.0f / 255.0f;
}

void SceneClearToSky(GLbitfield buffers) {
    SceneSetSkyColour();
    const float* sky = sceneShared.state.skyColour;
    glClearColor(sky[0], sky[1], sky[2], 1.0f);
    glClear(buffers);
}

OverlayLayout ScenePictureLayout(const SceneSurface& surface, ScenePicture& picture,
                                 TextColours mode) {
    if (!sceneShared.textPass) {
        return {};
    }
    const OverlayInputs in = OverlayInputsOf(sceneShared, sceneShared.clock, picture.viewport[2],
                                             picture.viewport[3], surface.screenDpi);
    const OverlayCaption caption = OverlayCaptionStep(picture.overlay, in.preview);
    OverlayColours colours{mode, {}};
    std::copy(sceneShared.state.skyColour, sceneShared.state.skyColour + 3, colours.sky);
    return OverlayLayOut(in, OverlayFontsFor(in), caption, picture.viewport, colours);
}

void SceneDirectFrame(SceneSurface& surface, const SaverViewport* viewports, int count) {
    GLint window[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, window);
    // One picture per viewport, or one over the whole window.
    const size_t pictures = count > 0 ? static_cast<size_t>(count) : 1u;
    surface.pictures.resize(pictures);
    for (size_t i = 0; i < pictures; ++i) {
        int32_t* v = surface.pictures[i].viewport;
        if (count > 0) {
            const SaverViewport& part = viewports[i];
            v[0] = part.x, v[1] = part.y, v[2] = part.width, v[3] = part.height;
        } else {
            std::copy(window, window + 4, v);
        }
        // The next cached frame draws the whole picture again.
        surface.pictures[i].lastFrame.kept = false;
    }
    surface.drawnOver.clear();
    // 3. Clear to the sky colour.
    SceneClearToSky(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // 4. to 6. The sky report, the light and the quadric serve every picture.
    SceneFrameSky(surface);
    // 7. to 9. The passes.
    for (ScenePicture& picture : surface.pictures) {
        DrawPicture(surface, picture);
    }
    // The shell's viewport again: the whole window.
    glViewport(window[0], window[1], window[2], window[3]);
    surface.images.clear();
    surface.changed.assign(
        1, PixelBox{window[0], window[1], window[0] + window[2], window[1] + window[3]});
}
