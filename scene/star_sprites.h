#pragma once

#include <cstdint>
#include <vector>

#include "scene/frame_damage.h"
#include "scene/scene_view.h"
#include "scene/star_field.h"

// The twinkling stars as pictures drawn once. A star is a lit core a pixel
// or two across and sixteen rays; its colours do not depend on its
// brightness (which is only its alpha), so each star is drawn once at its
// own place to the pixel, opaque, and each frame lays it over the sky on the
// processor with its brightness: the boxes of all stars go to the screen as
// one texture, without blending, and the sky under them needs no filling.

// A pixel of a star's box where a star that meets the box (or the star
// itself) has colour.
struct StarColourPixel {
    uint32_t laid;   // its offset in `laid`, in the cell of the box's star
    uint32_t drawn;  // the colour's offset in `drawn`, in the coloured star's cell
    int32_t star;    // the star with the colour
};

struct StarSprites {
    unsigned int texture = 0;
    int32_t viewport[4] = {0, 0, 0, 0};  // the viewport the cores were drawn for
    bool preview = false;
    float sky[3] = {};                      // the sky colour the rays fade into
    int32_t cellWidth = 0, cellHeight = 0;  // each star's cell in the atlas, kColumns a row
    int32_t atlasWidth = 0, atlasHeight = 0;
    std::vector<uint8_t> drawn;     // the stars as drawn, opaque (RGBA, rows from the bottom)
    std::vector<uint8_t> laid;      // the stars laid over the sky this frame
    uint8_t skyPixel[4] = {};       // the sky as the frame clears it
    PixelBox boxes[kTwinkleStars];  // the viewport pixels each whole star may touch
    float normal[3] = {0.0f, 0.0f, 1.0f};  // the current normal a core's sphere leaves
    int32_t draws = 0;                     // how often the cores were drawn (for checks)
    bool hidden[kTwinkleStars] = {};       // the star lies wholly behind the opaque Moon
    bool nearMoon[kTwinkleStars] = {};     // the Moon's layer meets the star's box
    bool asImage[kTwinkleStars] = {};      // this frame shows the star's box as pictures
    // Per star, the pixels of its box where stars have colour, the last star's
    // first: only these change from frame to frame, the rest stay the sky.
    std::vector<StarColourPixel> coloured[kTwinkleStars];
    int32_t colouredCount = -1;  // how many stars `coloured` was found for (-1: not yet)
    bool valid = false;
};

// Draws the stars again when the window, the mode or the sky's colour
// changed, for their places in `view` (the view of the current viewport's
// projection), in the current buffer: the caller then draws a whole frame,
// which clears it (`draws` changes whenever they are drawn).
void StarSpritesPrepare(StarSprites& sprites, const SceneView& view);

// The alpha level (0-255) of a star of `brightness` (0-1).
uint8_t StarAlphaLevel(double brightness);

// Lays the first `count` stars that are not hidden over the sky in their
// cells of `laid`, each at its alpha level: every pixel of a star's box is
// the sky, or where stars meet it the colour of the first of them (by
// index) that has one there, blended over the sky with that star's alpha.
void StarSpritesLay(StarSprites& sprites, const uint8_t* levels, int32_t count);

// Pixel (x, y) of the viewport as star `index`'s cell lays it (inside the
// star's box; rows of atlasWidth pixels).
const uint8_t* StarSpritesLaidPixel(const StarSprites& sprites, int32_t index, int32_t x,
                                    int32_t y);

// Lays the stars down (StarSpritesLay) and draws the boxes of those not
// shown as pictures opaque, in one batch; in place of their spheres and
// lines.
void StarSpritesDraw(StarSprites& sprites, const double* brightness, int32_t count);

// Releases the texture and the buffer.
void StarSpritesForget(StarSprites& sprites);
