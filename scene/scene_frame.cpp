#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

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
void DrawPicture(ScenePicture& picture) {
    glViewport(picture.viewport[0], picture.viewport[1], picture.viewport[2], picture.viewport[3]);
    picture.view = SceneSetUpProjection();
    // 7. Text pass: the overlay and the caption.
    if (sceneShared.textPass) {
        OverlayDrawLayout(ScenePictureLayout(picture, TextColours::AsGiven));
    }
    // 8. Star pass.
    if (sceneShared.state.showStars) {
        StarPass(sceneShared.quadric, picture.view);
    }
    // 9. Moon pass.
    MoonPass(sceneShared.quadric, sceneShared.sunDirection, false,
             MoonViewFor(sceneShared.sky, sceneShared.state.skyView));
}

}  // namespace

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

OverlayLayout ScenePictureLayout(ScenePicture& picture, TextColours mode) {
    if (!sceneShared.textPass) {
        return {};
    }
    const OverlayInputs in =
        OverlayInputsOf(sceneShared, sceneShared.clock, picture.viewport[2], picture.viewport[3]);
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
        DrawPicture(picture);
    }
    // The shell's viewport again: the whole window.
    glViewport(window[0], window[1], window[2], window[3]);
    surface.changed.assign(
        1, PixelBox{window[0], window[1], window[0] + window[2], window[1] + window[3]});
}
