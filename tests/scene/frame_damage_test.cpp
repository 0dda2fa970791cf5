// The boxes a frame drawn over the last one restores: the union of the
// changed boxes within the viewport, with no pixel in two boxes (what is laid
// over them is blended once).

#include "scene/frame_damage.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

// Every pixel of the boxes; `twice` counts the pixels met more than once.
Pixels Cover(const std::vector<PixelBox>& boxes, int* twice = nullptr) {
    Pixels pixels;
    for (const PixelBox& b : boxes) {
        for (int32_t y = b.y0; y < b.y1; ++y) {
            for (int32_t x = b.x0; x < b.x1; ++x) {
                if (!pixels.insert({x, y}).second && twice != nullptr) {
                    ++*twice;
                }
            }
        }
    }
    return pixels;
}

TEST(DisjointBoxes, CoverTheUnionWithinTheClipAndNoPixelTwice) {
    const PixelBox clip{0, 0, 40, 30};
    const struct Case {
        const char* name;
        std::vector<PixelBox> boxes;
    } cases[] = {
        {"none", {}},
        {"one", {{2, 3, 9, 7}}},
        {"crossing", {{2, 2, 12, 6}, {5, 0, 8, 20}}},
        {"nested and equal", {{0, 0, 20, 20}, {5, 5, 10, 10}, {5, 5, 10, 10}}},
        {"touching side by side", {{0, 0, 5, 5}, {5, 0, 9, 5}}},
        {"beyond the clip and empty", {{-5, -5, 3, 3}, {38, 28, 50, 50}, {7, 7, 7, 9}}},
        {"a scatter",
         {{1, 1, 6, 6},
          {4, 3, 10, 12},
          {9, 11, 15, 14},
          {0, 13, 40, 15},
          {20, 0, 22, 30},
          {21, 5, 30, 6}}},
    };
    for (const Case& c : cases) {
        Pixels expected;
        for (const auto& [x, y] : Cover(c.boxes)) {
            if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) {
                expected.insert({x, y});
            }
        }
        int twice = 0;
        const std::vector<PixelBox> out = DisjointBoxes(c.boxes, clip);
        EXPECT_EQ(Cover(out, &twice), expected) << c.name;
        EXPECT_EQ(twice, 0) << c.name;
        for (const PixelBox& b : out) {
            EXPECT_TRUE(b.x0 < b.x1 && b.y0 < b.y1) << c.name;
        }
    }
    // Bands that agree are joined: a plain rectangle stays one box.
    EXPECT_EQ(DisjointBoxes({{2, 2, 12, 6}, {2, 4, 12, 9}}, clip).size(), 1u);
}

TEST(BoxMeetsAny, OverlapNotTouching) {
    const std::vector<PixelBox> boxes{{0, 0, 5, 5}, {10, 10, 12, 12}};
    EXPECT_TRUE(BoxMeetsAny({4, 4, 6, 6}, boxes));
    EXPECT_TRUE(BoxMeetsAny({11, 0, 12, 30}, boxes));
    EXPECT_FALSE(BoxMeetsAny({5, 0, 10, 5}, boxes));  // shares an edge only
    EXPECT_FALSE(BoxMeetsAny({6, 6, 9, 9}, boxes));
    EXPECT_FALSE(BoxMeetsAny({0, 0, 5, 5}, {}));
}

}  // namespace
