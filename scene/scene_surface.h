#pragma once

#include <cstdint>
#include <vector>

#include "scene/fps_readout.h"
#include "scene/frame_damage.h"
#include "scene/moon_cache.h"
#include "scene/overlay.h"
#include "scene/scene_view.h"
#include "scene/star_sprites.h"
#include "shell/saver_api.h"

// What one surface of the scene keeps from frame to frame (xscreensaver's
// per-screen state): its size, its pictures (one per monitor, or one over
// the whole surface), each with its view, caches, caption and the boxes of
// its last frame. The frames take it as an argument; what all surfaces share
// is in SceneShared (scene/scene_shared.h).

// The last frame drawn from the caches, for a host that keeps it in the
// back buffer: the next frame redraws only the boxes that change (the stars,
// the flare, the text) as long as nothing else changed (the viewport, the
// Moon's layer, the star cores).
struct SceneLastFrame {
    bool kept = false;  // the back buffer holds it
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t moonDraws = -1, spriteDraws = -1;
    PixelBox flare;                      // viewport pixels
    std::vector<OverlayString> strings;  // the overlay's strings as drawn (window pixels)
};

// One picture of a surface.
struct ScenePicture {
    int32_t viewport[4] = {0, 0, 0, 0};  // its pixels in the surface: x, y, width, height
    SceneView view;                      // the part of the world it shows
    OverlayState overlay;                // the caption's fade
    MoonCache moonCache;                 // the Moon drawn once and laid over each frame
    StarSprites starSprites;             // the star cores drawn once, laid down as sprites
    // The drawings the hidden-star marks were taken from.
    int32_t hiddenForMoonDraws = -1, hiddenForStarDraws = -1;
    SceneLastFrame lastFrame;
};

struct SceneSurface {
    uint32_t window = 0;            // the host's handle
    int32_t width = 0, height = 0;  // pixels, as the host last gave them (0: not given)
    // The font resolution of the screen it shows on (0: none set), read when
    // it starts and at each reshape: outputs of different scales differ.
    int32_t screenDpi = 0;
    int32_t frameCounter = -1;           // incremented at the start of every frame; first is 0
    std::vector<ScenePicture> pictures;  // one per monitor, or one over the whole surface
    // Boxes drawn over the frame after the scene (the --fps readout), window
    // pixels: the next frame restores them.
    std::vector<PixelBox> drawnOver;
    // What the last frame changed, window pixels: the boxes it restored and
    // drew, or one box of the whole surface. Empty when it drew nothing.
    std::vector<PixelBox> changed;
    // Pictures the last frame made without GL, to be shown over the changed
    // boxes where the host shows them (window pixels, pixels the scene's).
    std::vector<SaverImage> images;
    FpsMeter fps;  // the --fps readout's figures
};

// Releases the surface's GL objects (the caches) with its context current.
void SceneSurfaceForget(SceneSurface& surface);
