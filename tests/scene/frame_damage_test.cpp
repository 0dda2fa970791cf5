// The boxes a frame drawn over the last one restores: the union of the
// changed boxes within the viewport, with no pixel in two boxes (what is laid
// over them is blended once).

#include "scene/frame_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The part of a box outside some holes: exactly the pixels of the box in
// no hole, each once.
TEST(BoxMinus, LeavesThePixelsOutsideEveryHoleOnce) {
    const PixelBox box{0, 0, 10, 8};
    const std::vector<std::vector<PixelBox>> cases = {
        {},                              // no hole
        {{3, 2, 6, 5}},                  // inside
        {{-5, -5, 20, 20}},              // covering all
        {{8, 6, 14, 12}},                // over a corner
        {{10, 0, 12, 8}},                // touching only
        {{2, -1, 4, 9}, {0, 3, 10, 4}},  // a cross of two
        {{1, 1, 3, 3}, {2, 2, 5, 5}},    // overlapping holes
    };
    for (const std::vector<PixelBox>& holes : cases) {
        Pixels expected;
        for (const auto& p : Cover({box})) {
            if (!BoxMeetsAny({p.first, p.second, p.first + 1, p.second + 1}, holes)) {
                expected.insert(p);
            }
        }
        int twice = 0;
        EXPECT_EQ(Cover(BoxMinus(box, holes), &twice), expected) << holes.size() << " holes";
        EXPECT_EQ(twice, 0);
    }
    EXPECT_TRUE(BoxMinus({4, 4, 4, 9}, {}).empty()) << "an empty box has no parts";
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

// Merged boxes cover every pixel of the boxes inside the clip, at most
// `capacity` of them, and neighbours close together become one box.
TEST(MergedBoxes, CoverEveryPixelWithinTheCapacity) {
    std::vector<PixelBox> boxes;
    for (int32_t i = 0; i < 120; ++i) {
        const int32_t x = (i * 397) % 1900, y = (i * 211) % 1060;
        boxes.push_back({x, y, x + 9 + i % 5, y + 9 + i % 3});
    }
    boxes.push_back({1910, 1070, 1930, 1090});  // partly outside the clip
    const PixelBox clip{0, 0, 1920, 1080};
    for (const int capacity : {1, 8, 32, 200}) {
        const std::vector<PixelBox> merged = MergedBoxes(boxes, clip, capacity, 1024);
        EXPECT_LE(static_cast<int>(merged.size()), capacity);
        for (const PixelBox& b : boxes) {
            for (int32_t y = std::max(b.y0, clip.y0); y < std::min(b.y1, clip.y1); ++y) {
                for (int32_t x = std::max(b.x0, clip.x0); x < std::min(b.x1, clip.x1); ++x) {
                    const bool covered =
                        std::any_of(merged.begin(), merged.end(), [&](const PixelBox& m) {
                            return x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1;
                        });
                    ASSERT_TRUE(covered) << capacity << ": " << x << "," << y;
                }
            }
        }
        for (const PixelBox& m : merged) {
            EXPECT_TRUE(m.x0 >= clip.x0 && m.y0 >= clip.y0 && m.x1 <= clip.x1 && m.y1 <= clip.y1);
        }
    }
    // Two boxes a pixel apart become one; two far apart stay two.
    EXPECT_EQ(MergedBoxes({{0, 0, 10, 10}, {11, 0, 20, 10}}, clip, 32, 1024).size(), 1u);
    EXPECT_EQ(MergedBoxes({{0, 0, 10, 10}, {900, 900, 910, 910}}, clip, 32, 1024).size(), 2u);
}
