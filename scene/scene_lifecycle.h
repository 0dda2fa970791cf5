#pragma once

#include <cstdint>

#include "scene/scene_options.h"
#include "shell/saver_api.h"

// The scene's start-up and frame driver: the hooks the shell calls, and the
// scene's own 32 ms animation timer.

// The saver's options: the preview flag from the shell, the language
// selected (SceneReadLanguage), the settings read (SceneReadSettings) and the
// pictures they name looked up among the installed ones.
SceneOptions SceneReadOptions();

// The hooks, keyed by the host's handle of each surface (a window). A host
// with several surfaces (one GL context made current on each in turn) calls
// SceneInit once per surface, SceneFrame for each surface every frame,
// SceneReshape when a surface's size changes and SceneFree when a surface
// goes, each with the context current on that surface. The star animation
// (SceneTick) and the sky report are computed once per frame time and serve
// every surface.

// Starts the scene on a surface with the GL context current. The first call
// (and a call for a surface already started: a new context) sets up what all
// surfaces share from the options: the interface texts and font, the
// projection, the textures of the pictures the options name, the light, the
// star field and the animation timer. Later calls for other surfaces add
// their records and leave the options aside.
int SceneInit(const SceneOptions& options, uint32_t window = 0);
// The initialisation hook: SceneInit with the saver's options
// (SceneReadOptions).
int SceneInit(uint32_t window);
// The frame hook: draws one frame of the surface; the host presents it
// afterwards. A surface not started draws nothing.
void SceneFrame(uint32_t window);
// The reshape hook: the surface is now width x height pixels; its frames
// cover that size (without a size they cover the current GL viewport).
void SceneReshape(uint32_t window, int width, int height);
// The free hook: the surface goes; its caches are released.
void SceneFree(uint32_t window);
// The damage hook: the parts of the surface its last frame changed (the
// boxes it restored and drew, and what the host noted it drew over it),
// merged into at most `capacity` boxes, GL window coordinates; 0 when the
// frame drew nothing; -1 for a surface not started.
int SceneDamage(uint32_t window, SaverViewport* boxes, int capacity);
// The images hook: the pictures the last frame made without GL (the stars
// that meet nothing else, laid over the sky), to show over the changed boxes.
int SceneImages(uint32_t window, SaverImage* images, int capacity);
// The animation timer's procedure (a thread timer; no window).
void SceneTick(uint32_t window, uint32_t message, uintptr_t id, uint32_t tickCount);

constexpr uint32_t kSceneTickPeriodMs = 32;

// The id of the animation timer once SceneInit has started it, else 0.
uintptr_t SceneTimerId();

struct GLUquadric;
// The quadric object the passes draw their spheres with (made by SceneFrame).
GLUquadric* SceneQuadric();

struct SceneSurface;
// The record of a surface, or null when SceneInit did not start it.
SceneSurface* SceneSurfaceOf(uint32_t window);

struct PixelBox;
// A box of window pixels drawn over the surface's frame after the scene (the
// --fps readout): the next frame restores it.
void SceneNoteDrawnOver(uint32_t window, const PixelBox& box);

// How often the Moon and the star cores of a surface were drawn into their
// textures since SceneInit; for checks of the caching.
struct SceneCacheDraws {
    int32_t moon = 0;
    int32_t starCores = 0;
};
SceneCacheDraws SceneCacheDrawCounts(uint32_t window = 0);
