#pragma once

#include <cstdint>
#include <vector>

// The parts of a frame that change from one frame to the next, for a host
// that keeps the last frame in the back buffer: such a frame restores and
// redraws only these boxes instead of the whole window.

// A box of pixels: x0 <= x < x1, y0 <= y < y1, origin at the lower left.
struct PixelBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The pixels two boxes share (empty when they do not meet).
PixelBox BoxOverlap(const PixelBox& a, const PixelBox& b);

// Whether the box holds no pixel.
bool BoxEmpty(const PixelBox& box);

// Whether the box overlaps any of the boxes.
bool BoxMeetsAny(const PixelBox& box, const std::vector<PixelBox>& boxes);

// The parts of `box` outside all of `holes`, as boxes that do not overlap.
std::vector<PixelBox> BoxMinus(const PixelBox& box, const std::vector<PixelBox>& holes);

// The same pixels as the union of `boxes` within `clip`, as boxes that do
// not overlap (so that what is blended over them is blended once), sorted
// from the bottom up; empty boxes are left out.
std::vector<PixelBox> DisjointBoxes(const std::vector<PixelBox>& boxes, const PixelBox& clip);

// Fewer, larger boxes covering every pixel of `boxes` (clipped to `clip`),
// for showing a frame's changes: boxes whose bounding box adds at most
// `slack` pixels to their areas are merged, then the pairs that add least
// until at most `capacity` remain (capacity >= 1). The result may overlap.
std::vector<PixelBox> MergedBoxes(const std::vector<PixelBox>& boxes, const PixelBox& clip,
                                  int capacity, int64_t slack);
