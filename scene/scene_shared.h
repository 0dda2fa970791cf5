#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ephemeris/observer.h"
#include "ephemeris/sky_report.h"
#include "scene/bitmap_text.h"
#include "scene/moon_photometry.h"
#include "scene/scene_state.h"
#include "scene/scene_surface.h"
#include "scene/scene_textures.h"
#include "scene/solid_sphere.h"
#include "scene/star_field.h"

class GLUquadric;

// Whether the GL context can hold the caches; asked once, at the first frame.
enum class SceneCacheSupport { Unknown, Yes, No };

// Which surface's frame took a shared reading, and at which animation tick:
// the readings serve every surface drawn at the same tick.
struct SceneReading {
    int64_t tick = -1;
    uint32_t window = 0;
};

// What every surface of the scene shares, one record for the process: the
// run's options, the observer and the sky report of the frame, the clock
// reading of the frame, the star animation, the textures made from the
// pictures, the fonts and the quadric of the one GL context, and the table
// of surfaces. Everything that belongs to one surface (its size, view,
// caches, last frame, caption) lives in its SceneSurface.
struct SceneShared {
    SceneState state;
    Observer observer;        // the place from the settings; the offset from the clock reading
    SkyReport sky;            // the report of the last refresh, read by the overlay and the light
    SceneReading skyReading;  // when the report was last refreshed
    double sunDirection[3] = {0.0, 0.0, 0.0};  // the Sun in the frame looking at the Moon
    int64_t clock = 0;                         // the frame's clock reading, seconds since 1970
    SceneReading clockReading;                 // when it was taken
    StarField stars;                           // the star field and its animation
    int64_t ticks = 0;             // animation steps taken since the start (the frame time)
    uintptr_t animationTimer = 0;  // the timer of the steps, once started
    SceneTextures textures;
    TextState text;                // the current font, the default font, the last string
    std::vector<TextFont*> fonts;  // the overlay's fonts made so far, one per height and weight
    GLUquadric* quadric = nullptr;
    SolidSphereLists spheres;  // the spheres' display lists
    MoonSphereMesh moonMesh;   // the lit Moon's vertices, kept for the last size
    // Draw every frame directly, pass by pass with the depth test, instead
    // of reusing the cached Moon and star sprites: the reference that tests
    // and benchmarks compare the cached frames with; the saver never sets it.
    bool directDrawing = false;
    bool textPass = true;  // false leaves out all text, caption included (snapshots)
    SceneCacheSupport cacheSupport = SceneCacheSupport::Unknown;
    bool started = false;  // the shared part was set up by the first SceneInit
    // The surfaces, one per window handle the host passed to SceneInit.
    std::vector<std::unique_ptr<SceneSurface>> surfaces;
};

extern SceneShared sceneShared;
