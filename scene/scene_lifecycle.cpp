#include "scene/scene_lifecycle.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ephemeris/observer.h"
#include "ephemeris/sky_report.h"
#include "platform/timers.h"
#include "scene/bitmap_text.h"
#include "scene/frame_damage.h"
#include "scene/moon_cache.h"
#include "scene/moon_pass.h"
#include "scene/overlay.h"
#include "scene/scene_settings.h"
#include "scene/scene_sky.h"
#include "scene/scene_state.h"
#include "scene/scene_textures.h"
#include "scene/scene_view.h"
#include "scene/sharp_picture.h"
#include "scene/star_field.h"
#include "scene/star_pass.h"
#include "scene/star_sprites.h"
#include "settings/data_files.h"
#include "settings/ui_locale.h"
#include "settings/ui_text.h"

bool sceneDirectDrawing = false;

namespace {

const SaverContext sceneContext = {1, 1};  // double buffer, 16-bit depth buffer
uintptr_t animationTimer = 0;
GLUquadric* quadric = nullptr;
// The Sun's position for the Moon's light, in the frame looking at the Moon.
double sunDirection[3] = {0.0, 0.0, 0.0};
// The Moon drawn once into a texture and laid over each frame.
MoonCache moonCache;
// The star cores drawn once and laid down as sprites.
StarSprites starSprites;

// Whether the context can hold the caches; asked once, at the first frame.
enum class CacheSupport { Unknown, Yes, No } cacheSupport = CacheSupport::Unknown;
// The drawings the hidden-star marks were taken from.
int32_t hiddenForMoonDraws = -1, hiddenForStarDraws = -1;

// The last cached frame, for a host that keeps it in the back buffer: the
// next frame redraws only the boxes that change (the stars, the flare, the
// text) as long as nothing else changed (the window, the Moon's texture,
// the star cores).
struct LastFrame {
    bool kept = false;  // the back buffer holds it
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t moonDraws = -1, spriteDraws = -1;
    PixelBox flare;  // viewport pixels
};
LastFrame lastFrame;

void DrawCoreSprite(int32_t index) {
    StarSpritesDrawCore(starSprites, index);
}

bool StarHidden(int32_t index) {
    return starSprites.hidden[index];
}

// Marks the stars that the opaque middle of the cached Moon hides whole;
// again whenever the Moon or the sprites were drawn anew.
void MarkHiddenStars() {
    if (hiddenForMoonDraws == moonCache.draws && hiddenForStarDraws == starSprites.draws) {
        return;
    }
    for (int32_t i = 0; i < kTwinkleStars; ++i) {
        const int32_t* box = starSprites.sprites[i].box;
        starSprites.hidden[i] = MoonCacheCovers(moonCache, box[0], box[1], box[2], box[3]);
    }
    hiddenForMoonDraws = moonCache.draws;
    hiddenForStarDraws = starSprites.draws;
}

void SetSkyColour() {
    sceneState.skyColour[0] = 5.0f / 255.0f;
    sceneState.skyColour[1] = 10.0f / 255.0f;
    sceneState.skyColour[2] = 30.0f / 255.0f;
}

void ClearToSky(GLbitfield buffers) {
    SetSkyColour();
    glClearColor(sceneState.skyColour[0], sceneState.skyColour[1], sceneState.skyColour[2], 1.0f);
    glClear(buffers);
}

void PrepareQuadric() {
    // One quadric serves the whole run.
    if (quadric == nullptr) {
        quadric = gluNewQuadric();
        gluQuadricDrawStyle(quadric, GLU_FILL);
        gluQuadricTexture(quadric, GL_TRUE);
    }
}

bool UseCaches() {
    if (sceneDirectDrawing) {
        return false;
    }
    if (cacheSupport == CacheSupport::Unknown) {
        cacheSupport = MoonCacheSupported() ? CacheSupport::Yes : CacheSupport::No;
    }
    return cacheSupport == CacheSupport::Yes;
}

// The pixels of the viewport the flare may touch: its rays reach its size
// from the centre, its glow two thirds of it.
PixelBox FlareBox() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    GLdouble model[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double fx = 0, fy = 0;
    StarPlace(kTwinkleStars, &fx, &fy);
    const double reach = starField.flareSize;
    GLdouble lx, ly, lz, hx, hy, hz;
    gluProject(fx - reach, fy - reach, -190, model, projection, v, &lx, &ly, &lz);
    gluProject(fx + reach, fy + reach, -190, model, projection, v, &hx, &hy, &hz);
    return {static_cast<int32_t>(std::floor(std::min(lx, hx))) - 2 - v[0],
            static_cast<int32_t>(std::floor(std::min(ly, hy))) - 2 - v[1],
            static_cast<int32_t>(std::ceil(std::max(lx, hx))) + 3 - v[0],
            static_cast<int32_t>(std::ceil(std::max(ly, hy))) + 3 - v[1]};
}

// Draws quads over the boxes (viewport pixels) with depth far and, when
// `colour` is given, that colour; nothing else of the frame is touched.
// Without a colour it resets the depth under the stars: the only places
// where anything is drawn with the depth test in a cached frame, and far
// cheaper than clearing the whole depth buffer in software.
void FillBoxes(const std::vector<PixelBox>& boxes, const float* colour) {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    if (colour != nullptr) {
        glColor4f(colour[0], colour[1], colour[2], colour[3]);
    } else {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDepthRange(1.0, 1.0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, v[2], 0, v[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    for (const PixelBox& b : boxes) {
        glVertex2i(b.x0, b.y0);
        glVertex2i(b.x1, b.y0);
        glVertex2i(b.x1, b.y1);
        glVertex2i(b.x0, b.y1);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// A box of window pixels in the viewport's pixels.
PixelBox ViewportBox(const PixelBox& b, const GLint v[4]) {
    return {b.x0 - v[0], b.y0 - v[1], b.x1 - v[0], b.y1 - v[1]};
}

// The strings the text pass is about to draw, noted without drawing them;
// the caption's fade is put back, so that the pass itself advances it.
std::vector<TextDrawn> OverlayStringsNow() {
    const OverlayState saved = overlayState;
    textState.dryRun = true;
    TextPass();
    textState.dryRun = false;
    overlayState.captionFrames = saved.captionFrames;
    overlayState.captionAlpha = saved.captionAlpha;
    overlayState.captionShown = saved.captionShown;
    overlayState.captionShownAlpha = saved.captionShownAlpha;
    return TextTakeDrawn();
}

// The boxes of the stars to be drawn (those not hidden) and of the flare.
std::vector<PixelBox> StarBoxes(const PixelBox& flare);

// For a frame drawn over the last one: the disjoint boxes (viewport pixels)
// to restore, those of the stars, of the flare now and in the last frame,
// and of the last frame's strings that this frame does not show alike
// (`before`, window pixels). The strings this frame shows are found by a dry
// run of the text pass; those shown alike that meet nothing restored or
// drawn anew go to textState.alreadyThere and are left on the screen.
std::vector<PixelBox> BoxesToRestore(const std::vector<TextDrawn>& before, const PixelBox& flare,
                                     const GLint v[4]) {
    std::vector<PixelBox> changing;
    if (sceneState.showStars) {
        changing = StarBoxes(flare);
        changing.push_back(lastFrame.flare);
    }
    const std::vector<TextDrawn> now = OverlayStringsNow();
    const auto among = [](const std::vector<TextDrawn>& list, const TextDrawn& d) {
        return d.key != 0 && std::any_of(list.begin(), list.end(),
                                         [&](const TextDrawn& e) { return e.key == d.key; });
    };
    std::vector<PixelBox> fresh;  // boxes of the strings drawn anew
    for (const TextDrawn& d : before) {
        if (!among(now, d)) {
            changing.push_back(ViewportBox(d.box, v));
        }
    }
    for (const TextDrawn& d : now) {
        if (!among(before, d)) {
            fresh.push_back(ViewportBox(d.box, v));
        }
    }
    std::vector<PixelBox> restored = DisjointBoxes(changing, {0, 0, v[2], v[3]});
    for (const TextDrawn& d : now) {
        const PixelBox b = ViewportBox(d.box, v);
        if (among(before, d) && !BoxMeetsAny(b, restored) && !BoxMeetsAny(b, fresh)) {
            textState.alreadyThere.push_back(d);
        }
    }
    return restored;
}

std::vector<PixelBox> StarBoxes(const PixelBox& flare) {
    std::vector<PixelBox> boxes;
    const int32_t count = sceneState.preview ? kTwinkleStars / 5 : kTwinkleStars;
    for (int32_t i = 0; i < count; ++i) {
        if (!starSprites.hidden[i]) {
            const int32_t* b = starSprites.sprites[i].box;
            boxes.push_back({b[0], b[1], b[2], b[3]});
        }
    }
    boxes.push_back(flare);
    return boxes;
}

// The text, star and Moon passes of one picture in the current viewport,
// seen through the projection laid out for that viewport's shape.
void DrawPicture(bool firstOfFrame) {
    SceneSetUpProjection();
    // 7. Text pass: the overlay and the caption.
    TextPass(firstOfFrame);
    // 8. Star pass.
    if (sceneState.showStars) {
        StarPass(quadric);
    }
    // 9. Moon pass.
    MoonPass(quadric, sunDirection, false, MoonViewFor(skyReport, sceneState.skyView));
}

// The frame as the passes draw it directly, in the fixed order, with the
// depth test: the text in front, the stars behind, the Moon between. With
// viewports (one per monitor) the passes run once in each; the sky report,
// the light and the star animation serve them all.
void DirectFrame(const SaverViewport* viewports = nullptr, int count = 0) {
    // The next cached frame draws the whole picture again.
    lastFrame.kept = false;
    TextTakeDrawn();
    // 3. Clear to the sky colour.
    ClearToSky(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // 4. Sky report, every fourth frame.
    if ((sceneState.frameCounter & 3) == 0) {
        SceneRefreshSky();
    }
    // 5. The Sun's direction for the Moon's light.
    SunInMoonFrame(skyReport, sunDirection[0], sunDirection[1], sunDirection[2]);
    // 6. The quadric for this frame's spheres.
    PrepareQuadric();
    // 7. to 9. The passes.
    if (count <= 0) {
        DrawPicture(true);
        return;
    }
    GLint window[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, window);
    for (int i = 0; i < count; ++i) {
        glViewport(viewports[i].x, viewports[i].y, viewports[i].width, viewports[i].height);
        DrawPicture(i == 0);
    }
    // The shell's viewport again: the whole window.
    glViewport(window[0], window[1], window[2], window[3]);
}

// The same picture from the caches, painted back to front: the stars, the
// Moon laid over them from its texture, the text on top in the colours it
// takes over the sky (where it is drawn first, its letters hide what is
// drawn after them). Only the stars use the depth test, inside their own
// boxes, so the depth buffer is not cleared. Returns false, having drawn
// nothing, when the Moon's texture cannot be made.
bool CachedFrame() {
    // The projection for the window's shape (it may have been resized).
    SceneSetUpProjection();
    // The sky report and the light come first: the Moon's texture is brought
    // up to date before anything is drawn.
    if ((sceneState.frameCounter & 3) == 0) {
        SceneRefreshSky();
    }
    SunInMoonFrame(skyReport, sunDirection[0], sunDirection[1], sunDirection[2]);
    PrepareQuadric();
    if (!MoonCacheUpdate(moonCache, quadric, sunDirection, sceneState.frameCounter,
                         MoonViewFor(skyReport, sceneState.skyView))) {
        return false;
    }
    // The text meets the blending that the frame before left.
    const bool blendAtText = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool sprites = sceneState.showStars && StarSpritesPrepare(starSprites);
    if (sprites) {
        MarkHiddenStars();
    }
    // The strings the last frame left (and the --fps readout drawn after
    // it), in window pixels.
    const std::vector<TextDrawn> before = TextTakeDrawn();
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // With the last frame still in the back buffer and nothing changed but
    // the stars' brightness, the flare and the text, only their boxes are
    // restored to the sky with the Moon over it and drawn again.
    const bool onlyChanges =
        SaverBackBufferKept() != 0 && lastFrame.kept && std::equal(v, v + 4, lastFrame.viewport) &&
        lastFrame.moonDraws == moonCache.draws && lastFrame.spriteDraws == starSprites.draws &&
        (sprites || !sceneState.showStars);
    const PixelBox flare = sceneState.showStars ? FlareBox() : PixelBox{};
    overlayTextColours = blendAtText ? TextColours::OverSky : TextColours::AsGiven;
    std::vector<PixelBox> restored;
    if (onlyChanges) {
        restored = BoxesToRestore(before, flare, v);
        SetSkyColour();
        const float sky[4] = {sceneState.skyColour[0], sceneState.skyColour[1],
                              sceneState.skyColour[2], 1.0f};
        FillBoxes(restored, sky);
    } else {
        ClearToSky(GL_COLOR_BUFFER_BIT);
        if (sprites) {
            FillBoxes(StarBoxes(flare), nullptr);
        } else if (sceneState.showStars) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
    }
    if (sceneState.showStars) {
        starCoreDraw = sprites ? DrawCoreSprite : nullptr;
        starSkip = sprites ? StarHidden : nullptr;
        StarPass(quadric);
        starCoreDraw = nullptr;
        starSkip = nullptr;
    }
    glDisable(GL_DEPTH_TEST);
    MoonCacheComposite(moonCache, sunDirection, onlyChanges ? &restored : nullptr);
    glDisable(GL_BLEND);
    TextPass();
    textState.alreadyThere.clear();
    overlayTextColours = TextColours::AsGiven;
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    lastFrame.kept = true;
    std::copy(v, v + 4, lastFrame.viewport);
    lastFrame.moonDraws = moonCache.draws;
    lastFrame.spriteDraws = starSprites.draws;
    lastFrame.flare = flare;
    return true;
}

}  // namespace

const SaverContext* SaverConfigure() {
    SaverSetInitHook(static_cast<SaverInitHook>(SceneInit));
    SaverSetFrameHook(SceneFrame);
    return &sceneContext;
}

SceneOptions SceneReadOptions() {
    SceneOptions options;
    options.preview = SaverIsPreview() != 0;
    SceneReadLanguage();
    SceneReadSettings(options);
    // The pictures the settings name, else the installed ones.
    options.largePicture = DataFindFile(options.largeTexturePath, kDataLargeMoonPicture);
    options.smallPicture = DataFindFile(options.smallTexturePath, kDataSmallMoonPicture);
    return options;
}

int SceneInit(const SceneOptions& options) {
    // A new context holds none of the cached pictures.
    moonCache = MoonCache{};
    starSprites = StarSprites{};
    hiddenForMoonDraws = hiddenForStarDraws = -1;
    lastFrame = LastFrame{};
    cacheSupport = CacheSupport::Unknown;
    // What the frames draw, fixed for the run.
    sceneState.preview = options.preview;
    sceneState.showText = options.showText;
    sceneState.showStars = options.showStars;
    sceneState.skyView = options.skyView;
    sceneState.showMoonFacts = options.showMoonFacts;
    sceneState.stillPicture = options.stillPicture;
    sceneState.placeDefaulted = options.place.Defaulted();
    textPassEnabled = options.textPass;
    observer.latitude = options.place.latitude;
    observer.longitude = options.place.longitude;
    // Interface texts (in the language already selected) and the default
    // font (which reserves display list 1).
    UiTextBuild();
    TextCreateDefaultFont();
    overlayScreenDpi = SaverGetScreenDpi();
    // Projection: the world on the whole window, round on any shape (each
    // frame sets it again for the shape of each of its pictures).
    SceneSetUpProjection();
    glEnable(GL_DEPTH_TEST);
    BuildSceneTextures(
        sceneState.preview,
        FullScreenMoonPicture(options.largePicture, LargestPictureShorterSide()).c_str(),
        options.smallPicture.c_str());
    SceneSetUpLight();
    CreateStarField();
    // The animation timer; it lives as long as the process.
    animationTimer = SetTimer(0, 0, kSceneTickPeriodMs, SceneTick);
    return 1;
}

int SceneInit(uint32_t) {
    return SceneInit(SceneReadOptions());
}

void SceneFrame(uint32_t) {
    // 1. Count the frame; the first is number 0.
    // Wraps after some two years of running instead of overflowing; the
    // counter's parity and its multiples of 4 carry on unbroken.
    sceneState.frameCounter =
        static_cast<int32_t>(static_cast<uint32_t>(sceneState.frameCounter) + 1u);
    // 2. Preview draws every other frame only.
    if (sceneState.preview && (sceneState.frameCounter & 1) != 0) {
        return;
    }
    // 3. to 9. With one picture per monitor the passes are drawn directly,
    // once per monitor (the caches hold the picture of one shape).
    SaverViewport viewports[kSaverMaxViewports];
    const int count = SaverGetViewports(viewports, kSaverMaxViewports);
    if (count > 0) {
        DirectFrame(viewports, count);
        glFlush();
        return;
    }
    // One picture: from the caches where the context can hold them.
    if (!UseCaches() || !CachedFrame()) {
        if (!sceneDirectDrawing) {
            cacheSupport = CacheSupport::No;
        }
        DirectFrame();
    }
    // 10. Done; the host presents the frame.
    glFlush();
}

void SceneTick(uint32_t, uint32_t, uintptr_t, uint32_t) {
    // The star animation step, whether or not the stars are shown.
    StarAnimationStep();
}

uintptr_t SceneTimerId() {
    return animationTimer;
}

GLUquadric* SceneQuadric() {
    return quadric;
}

SceneCacheDraws SceneCacheDrawCounts() {
    return {moonCache.draws, starSprites.draws};
}
