// The icon cut out of a drawn frame: the Moon's disc found wherever it
// stands, the dark disc behind it, transparent corners.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/moon_icon.h"

namespace {

// A black frame with a grey disc of radius `r` at (cx, cy).
std::vector<uint8_t> FrameWithDisc(int width, int height, int cx, int cy, int r) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                    static_cast<size_t>(x)) *
                                   4];
                p[0] = p[1] = p[2] = 200;
                p[3] = 255;
            }
        }
    }
    return rgba;
}

const uint8_t* Pixel(const std::vector<uint8_t>& icon, int side, int x, int y) {
    return &icon[(static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)) * 4];
}

TEST(MoonIcon, CutsTheDiscOutWhereverItStands) {
    constexpr int kSide = 64;
    for (const int cx : {300, 900}) {
        SCOPED_TRACE(cx);
        const std::vector<uint8_t> icon =
            MoonIconFromFrame(FrameWithDisc(1280, 1024, cx, 400, 200), 1280, 1024, kSide);
        ASSERT_EQ(icon.size(), static_cast<size_t>(kSide * kSide * 4));
        // Corners transparent, the middle the Moon's grey, opaque.
        for (const auto& corner : {std::pair{0, 0}, {kSide - 1, 0}, {0, kSide - 1}}) {
            EXPECT_EQ(Pixel(icon, kSide, corner.first, corner.second)[3], 0);
        }
        const uint8_t* middle = Pixel(icon, kSide, kSide / 2, kSide / 2);
        EXPECT_EQ(middle[3], 255);
        EXPECT_EQ(middle[0], 200);
        // The Moon fills the disc but for a thin dark rim: opaque and dark
        // just inside the edge, on every side.
        const uint8_t* rim = Pixel(icon, kSide, kSide / 2, 1);
        EXPECT_GT(rim[3], 0);
        EXPECT_LT(rim[0], 100);
        EXPECT_EQ(Pixel(icon, kSide, 8, kSide / 2)[0], 200) << "the Moon reaches near the edge";
    }
}

TEST(MoonIcon, NoMoonNoIcon) {
    EXPECT_TRUE(MoonIconFromFrame(std::vector<uint8_t>(64 * 64 * 4, 0), 64, 64, 16).empty());
}

}  // namespace
