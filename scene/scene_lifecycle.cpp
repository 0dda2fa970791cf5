#include "scene/scene_lifecycle.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "platform/time_zone.h"
#include "platform/timers.h"
#include "scene/moon_cache.h"
#include "scene/overlay.h"
#include "scene/scene_frames.h"
#include "scene/scene_settings.h"
#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/scene_view.h"
#include "scene/sharp_picture.h"
#include "scene/star_field.h"
#include "settings/data_files.h"
#include "settings/ui_text.h"

namespace {

const SaverContext sceneContext = {1, 1};  // double buffer, 16-bit depth buffer

SceneSurface* Find(uint32_t window) {
    for (const auto& surface : sceneShared.surfaces) {
        if (surface->window == window) {
            return surface.get();
        }
    }
    return nullptr;
}

bool UseCaches() {
    if (sceneShared.directDrawing) {
        return false;
    }
    if (sceneShared.cacheSupport == SceneCacheSupport::Unknown) {
        sceneShared.cacheSupport =
            MoonCacheSupported() ? SceneCacheSupport::Yes : SceneCacheSupport::No;
    }
    return sceneShared.cacheSupport == SceneCacheSupport::Yes;
}

// What every surface shares, set up once for the run with the GL context
// current: the options, the interface texts and the font, the textures of
// the pictures the options name, the light, the star field and the
// animation timer.
void StartShared(const SceneOptions& options) {
    // A new context holds none of the cached pictures: the records of the
    // surfaces of an earlier one are dropped (their GL objects went with it).
    sceneShared.surfaces.clear();
    sceneShared.cacheSupport = SceneCacheSupport::Unknown;
    sceneShared.skyReading = SceneReading{};
    sceneShared.clockReading = SceneReading{};
    SceneState& state = sceneShared.state;
    state.preview = options.preview;
    state.showText = options.showText;
    state.showStars = options.showStars;
    state.skyView = options.skyView;
    state.showMoonFacts = options.showMoonFacts;
    state.stillPicture = options.stillPicture;
    state.placeDefaulted = options.place.Defaulted();
    sceneShared.textPass = options.textPass;
    sceneShared.observer.latitude = options.place.latitude;
    sceneShared.observer.longitude = options.place.longitude;
    // Interface texts (in the language already selected) and the default
    // font (which reserves display list 1).
    UiTextBuild();
    TextCreateDefaultFont();
    // Projection: the world on the whole window, round on any shape (each
    // frame sets it again for the shape of each of its pictures).
    SceneSetUpProjection();
    glEnable(GL_DEPTH_TEST);
    BuildSceneTextures(
        state.preview,
        FullScreenMoonPicture(options.largePicture, LargestPictureShorterSide()).c_str(),
        options.smallPicture.c_str());
    SceneSetUpLight();
    CreateStarField();
    // The animation timer; it lives as long as the process.
    if (sceneShared.animationTimer != 0) {
        KillTimer(0, sceneShared.animationTimer);
    }
    sceneShared.animationTimer = SetTimer(0, 0, kSceneTickPeriodMs, SceneTick);
    sceneShared.started = true;
}

}  // namespace

const SaverContext* SaverConfigure() {
    SaverSetInitHook(static_cast<SaverInitHook>(SceneInit));
    SaverSetFrameHook(SceneFrame);
    SaverSetReshapeHook(SceneReshape);
    SaverSetFreeHook(SceneFree);
    SaverSetDamageHook(SceneDamage);
    SaverSetImagesHook(SceneImages);
    return &sceneContext;
}

SceneOptions SceneReadOptions() {
    SceneOptions options;
    options.preview = SaverIsPreview() != 0;
    SceneReadLanguage();
    SceneReadSettings(options, SceneSystemStandardBias());
    // The pictures the settings name, else the installed ones.
    options.largePicture = DataFindFile(options.largeTexturePath, kDataLargeMoonPicture);
    options.smallPicture = DataFindFile(options.smallTexturePath, kDataSmallMoonPicture);
    return options;
}

int SceneInit(const SceneOptions& options, uint32_t window) {
    // A surface already known starts again in a new context: so does all.
    if (!sceneShared.started || Find(window) != nullptr) {
        StartShared(options);
    }
    auto surface = std::make_unique<SceneSurface>();
    surface->window = window;
    surface->screenDpi = SaverGetScreenDpi();
    sceneShared.surfaces.push_back(std::move(surface));
    return 1;
}

int SceneInit(uint32_t window) {
    if (sceneShared.started && Find(window) == nullptr) {
        return SceneInit(SceneOptions{}, window);  // the shared part is set up
    }
    return SceneInit(SceneReadOptions(), window);
}

void SceneReshape(uint32_t window, int width, int height) {
    SceneSurface* surface = Find(window);
    if (surface == nullptr) {
        return;
    }
    surface->width = std::max(width, 0);
    surface->height = std::max(height, 0);
    surface->screenDpi = SaverGetScreenDpi();
}

void SceneFree(uint32_t window) {
    auto& surfaces = sceneShared.surfaces;
    for (auto it = surfaces.begin(); it != surfaces.end(); ++it) {
        if ((*it)->window == window) {
            SceneSurfaceForget(**it);
            surfaces.erase(it);
            return;
        }
    }
}

void SceneFrame(uint32_t window) {
    SceneSurface* surface = Find(window);
    if (surface == nullptr) {
        return;  // not started on this window
    }
    // 1. Count the frame; the first is number 0.
    // Wraps after some two years of running instead of overflowing; the
    // counter's parity and its multiples of 4 carry on unbroken.
    surface->frameCounter = static_cast<int32_t>(static_cast<uint32_t>(surface->frameCounter) + 1u);
    surface->changed.clear();
    // 2. Preview draws every other frame only.
    if (sceneShared.state.preview && (surface->frameCounter & 1) != 0) {
        return;
    }
    // The frame's one clock reading, for the date and time shown and the
    // flare's seed: every string of the frame tells the same second.
    if (sceneShared.clockReading.tick != sceneShared.ticks ||
        sceneShared.clockReading.window == window) {
        sceneShared.clock = PlatformTimeNow();
        sceneShared.clockReading = {sceneShared.ticks, window};
    }
    // The host's size for the surface, when it gave one.
    if (surface->width > 0 && surface->height > 0) {
        glViewport(0, 0, surface->width, surface->height);
    }
    // 3. to 9. With one picture per monitor the passes are drawn directly,
    // once per monitor (the caches hold the picture of one shape).
    SaverViewport viewports[kSaverMaxViewports];
    const int count = SaverGetViewports(viewports, kSaverMaxViewports);
    if (count > 0) {
        SceneDirectFrame(*surface, viewports, count);
        glFlush();
        return;
    }
    // One picture: from the caches where the context can hold them.
    if (!UseCaches() || !SceneCachedFrame(*surface)) {
        if (!sceneShared.directDrawing) {
            sceneShared.cacheSupport = SceneCacheSupport::No;
        }
        SceneDirectFrame(*surface, nullptr, 0);
    }
    // 10. Done; the host presents the frame.
    glFlush();
}

int SceneDamage(uint32_t window, SaverViewport* boxes, int capacity) {
    const SceneSurface* surface = Find(window);
    if (surface == nullptr || boxes == nullptr || capacity <= 0) {
        return -1;
    }
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    const PixelBox whole{v[0], v[1], v[0] + v[2], v[1] + v[3]};
    // Boxes a few pixels apart cost less shown together than one by one.
    const std::vector<PixelBox> merged = MergedBoxes(surface->changed, whole, capacity, 256);
    for (size_t i = 0; i < merged.size(); ++i) {
        const PixelBox& b = merged[i];
        boxes[i] = {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
    }
    return static_cast<int>(merged.size());
}

int SceneImages(uint32_t window, SaverImage* images, int capacity) {
    const SceneSurface* surface = Find(window);
    if (surface == nullptr || images == nullptr) {
        return 0;
    }
    const int count =
        std::clamp(static_cast<int>(surface->images.size()), 0, std::max(capacity, 0));
    std::copy_n(surface->images.begin(), count, images);
    return count;
}

void SceneTick(uint32_t, uint32_t, uintptr_t, uint32_t) {
    // The star animation step, whether or not the stars are shown.
    StarAnimationStep();
    sceneShared.ticks += 1;
}

uintptr_t SceneTimerId() {
    return sceneShared.animationTimer;
}

GLUquadric* SceneQuadric() {
    return sceneShared.quadric;
}

SceneSurface* SceneSurfaceOf(uint32_t window) {
    return Find(window);
}

void SceneNoteDrawnOver(uint32_t window, const PixelBox& box) {
    SceneSurface* surface = Find(window);
    if (surface != nullptr) {
        surface->drawnOver.push_back(box);
        surface->changed.push_back(box);
        // A picture shown after it would hide what the host drew.
        std::erase_if(surface->images, [&](const SaverImage& image) {
            const SaverViewport& b = image.box;
            return !BoxEmpty(BoxOverlap({b.x, b.y, b.x + b.width, b.y + b.height}, box));
        });
    }
}

SceneCacheDraws SceneCacheDrawCounts(uint32_t window) {
    const SceneSurface* surface = Find(window);
    if (surface == nullptr || surface->pictures.empty()) {
        return {};
    }
    const ScenePicture& picture = surface->pictures[0];
    return {picture.moonCache.draws, picture.starSprites.draws};
}
