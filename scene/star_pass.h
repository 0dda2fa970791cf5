#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene_view.h"

class GLUquadric;
struct StarSprites;

// Draws the twinkling stars (all of them in full screen, the first fifth in
// preview) and the flare star, spread over `view` (StarPlace), the view the
// projection was set up for. Entered with lighting and light 0 on and
// texturing on. Each twinkling star is a small lit core at depth -180 and
// crosses of rays at depth -200 that fade into the sky colour; all cores are
// drawn first, then all rays in one batch (the cores hide the rays behind
// them). With `sprites`, each star is laid down from its sprite instead (core
// and rays at once), and the stars the sprites mark hidden (wholly behind the
// Moon) are left out.
void StarPass(GLUquadric* quadric, const SceneView& view, StarSprites* sprites = nullptr);

// How many of the twinkling stars are drawn: a fifth of them in the preview.
int32_t TwinkleCount();

// Where star `index` of the star field (the flare star included) stands in
// `view`: the field's places spread over the whole visible world.
void StarPlace(const SceneView& view, int32_t index, double* x, double* y);

// Radius of a twinkling star's core (world units) for a star of `size`.
double StarCoreRadius(double size);

// The flare star at depth -190: a cross of rays and nested glow spheres.
// Light 0 must be off.
void DrawFlareStar(GLUquadric* quadric, double x, double y, double size, double alpha);

// A ray's end: its colour and its place in the world.
struct RayVertex {
    float colour[4];
    float place[3];
};

// Adds the rays of twinkling star `index` in `view` to `rays`: crosses of
// lines at depth -200 from the centre, tinted blue, to tips in the sky's
// colour, all with `alpha`.
void StarAddRays(std::vector<RayVertex>& rays, const SceneView& view, int32_t index, float alpha);
