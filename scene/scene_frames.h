#pragma once

#include <GL/gl.h>

#include <vector>

#include "scene/overlay.h"
#include "scene/scene_surface.h"
#include "shell/saver_api.h"

// The frame driver's two ways of drawing a frame of a surface, and what
// they share. Inside the scene only: hosts call the hooks
// (scene/scene_lifecycle.h).

// Brings the shared sky report (every fourth frame of a surface), the Sun's
// direction and the quadric up to date for a frame of `surface`; a report
// already refreshed at this animation tick by another surface serves it.
void SceneFrameSky(const SceneSurface& surface);

// Sets the sky colour of the frame.
void SceneSetSkyColour();
// Sets it and clears the buffers to it.
void SceneClearToSky(GLbitfield buffers);

// The overlay of a picture for this frame, its caption advanced by one
// frame, in the colours `mode` gives over the sky; empty when the run draws
// no text.
OverlayLayout ScenePictureLayout(const SceneSurface& surface, ScenePicture& picture,
                                 TextColours mode);

// The pixels of the viewport star `index` (kTwinkleStars: the flare) may
// touch, its rays included, under the current projection of `view`.
PixelBox SceneStarBox(const SceneView& view, int32_t index);

// Glyphs stay clear: the parts of the overlay's string boxes that the
// boxes of the stars drawn (viewport pixels) meet, disjoint, in viewport
// pixels. A frame clears them to the sky after the stars, before the Moon
// and the text.
std::vector<PixelBox> SceneTextClearBoxes(const OverlayLayout& layout,
                                          const std::vector<PixelBox>& starBoxes,
                                          const int32_t viewport[4]);

// The frame as the passes draw it directly, in the fixed order, with the
// depth test: the text in front, the stars behind, the Moon between. With
// viewports (one per monitor) the passes run once in each picture.
void SceneDirectFrame(SceneSurface& surface, const SaverViewport* viewports, int count);

// The same picture from the caches, drawing only what changed when the host
// kept the last frame. Returns false, having drawn nothing, when the Moon's
// layer cannot be made.
bool SceneCachedFrame(SceneSurface& surface);
