#include "scene/star_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "scene/scene_shared.h"
#include "scene/star_sprites.h"

namespace {

constexpr int32_t kFlare = kTwinkleStars;  // index of the flare star

struct FieldCopy {
    std::vector<double> x, y, size, base, angle;
};

FieldCopy CreateFieldFromSeed(unsigned seed) {
    std::srand(seed);
    CreateStarField();
    const StarField& f = sceneShared.stars;
    return {{f.x, f.x + kTwinkleStars},
            {f.y, f.y + kTwinkleStars},
            {f.size, f.size + kTwinkleStars},
            {f.base, f.base + kTwinkleStars},
            {f.angle, f.angle + kTwinkleStars}};
}

TEST(CreateStarField, StarsCoverTheWorldInVariedSizesAndFollowTheSeed) {
    const FieldCopy field = CreateFieldFromSeed(12345);
    const double width = sceneShared.state.worldWidth, height = sceneShared.state.worldHeight;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // Every star inside the world, and the stars spread over all of it: each
    // quarter of the world holds a fair share of them, not a clump.
    int quarters[2][2] = {};
    for (size_t i = 0; i < field.x.size(); ++i) {
        ASSERT_GE(field.x[i], 0) << i;
        ASSERT_LT(field.x[i], width) << i;
        ASSERT_GE(field.y[i], 0) << i;
        ASSERT_LT(field.y[i], height) << i;
        ++quarters[field.x[i] < width / 2 ? 0 : 1][field.y[i] < height / 2 ? 0 : 1];
    }
    for (const auto& column : quarters) {
        for (int count : column) {
            EXPECT_GE(count, kTwinkleStars / 10);
        }
    }
    // Sizes differ, and even the smallest star is drawn; the dimmest points
    // of the twinkles differ from star to star.
    const auto [smallest, largest] = std::minmax_element(field.size.begin(), field.size.end());
    EXPECT_GT(*smallest, 0);
    EXPECT_GT(*largest, 2 * *smallest);
    EXPECT_GT(std::set<double>(field.base.begin(), field.base.end()).size(), 50u);
    // The sprites are turned by whole eighths of a turn, in every one of the
    // four ways a sprite with rays on its axes and diagonals can look.
    std::set<double> looks;
    for (double angle : field.angle) {
        EXPECT_EQ(std::fmod(angle, 45.0), 0.0) << angle;
        looks.insert(std::fmod(angle + 360.0, 180.0));
    }
    EXPECT_EQ(looks.size(), 4u);
    // The random generator's seed decides the field: the same seed gives the
    // same stars, another seed other places.
    const FieldCopy again = CreateFieldFromSeed(12345);
    EXPECT_EQ(again.x, field.x);
    EXPECT_EQ(again.y, field.y);
    EXPECT_EQ(again.size, field.size);
    EXPECT_NE(CreateFieldFromSeed(54321).x, field.x);
}

TEST(StarAnimationStep, EachStarTwinklesBetweenItsBaseAndFullOutOfStepWithTheOthers) {
    std::srand(7);
    CreateStarField();
    // Thirty twinkles: a twinkle lasts 0.4 of the clock, 80/3 ticks of 0.015.
    constexpr int kTicks = 800;
    std::vector<std::vector<double>> seen(kTwinkleStars);
    for (int tick = 1; tick <= kTicks; ++tick) {
        StarAnimationStep();
        for (int32_t i = 0; i < kTwinkleStars; ++i) {
            seen[static_cast<size_t>(i)].push_back(sceneShared.stars.brightness[i]);
        }
    }
    std::set<int> firstPeaks;
    for (int32_t i = 0; i < kTwinkleStars; ++i) {
        const std::vector<double>& b = seen[static_cast<size_t>(i)];
        // The samples fall on 80 phases of the twinkle, so they come within
        // a 160th of a twinkle of its lowest and highest points.
        EXPECT_NEAR(*std::min_element(b.begin(), b.end()), sceneShared.stars.base[i], 1e-3) << i;
        EXPECT_NEAR(*std::max_element(b.begin(), b.end()), 1.0, 1e-3) << i;
        // Peaks: each lies within half a tick of the true one, so the mean
        // spacing of some thirty of them is the period to a few hundredths.
        std::vector<int> peaks;
        for (size_t t = 1; t + 1 < b.size(); ++t) {
            if (b[t] > b[t - 1] && b[t] >= b[t + 1]) {
                peaks.push_back(static_cast<int>(t));
            }
        }
        ASSERT_GE(peaks.size(), 28u) << i;
        const double period = static_cast<double>(peaks.back() - peaks.front()) /
                              static_cast<double>(peaks.size() - 1);
        EXPECT_NEAR(period, 80.0 / 3.0, 0.05) << i;
        firstPeaks.insert(peaks.front());
    }
    // The phases spread the peaks over the whole twinkle.
    EXPECT_GT(firstPeaks.size(), 15u);
    EXPECT_LT(*firstPeaks.begin(), 5);
    EXPECT_GT(*firstPeaks.rbegin(), 22);
}

TEST(StarAnimationStep, FirstFlareStartsOnTheFourteenthTickAtTheStartPlace) {
    std::srand(7);
    CreateStarField();
    for (int tick = 1; tick <= 13; ++tick) {
        StarAnimationStep();
        ASSERT_EQ(sceneShared.stars.flareSize, 0) << tick;
        ASSERT_EQ(sceneShared.stars.flareAlpha, 0) << tick;
        ASSERT_TRUE(sceneShared.stars.flareRepositioned) << tick;
    }
    StarAnimationStep();
    EXPECT_GT(sceneShared.stars.flareSize, 0);
    EXPECT_GT(sceneShared.stars.flareAlpha, 0);
    EXPECT_FALSE(sceneShared.stars.flareRepositioned);
    EXPECT_EQ(sceneShared.stars.x[kFlare], 20);
    EXPECT_EQ(sceneShared.stars.y[kFlare], 30);
}

TEST(StarAnimationStep, FlareCycleSwellsMovesOnceAndRecurs) {
    std::srand(99);
    CreateStarField();
    const double startX = sceneShared.stars.x[kFlare];
    std::vector<double> sizes, alphas, clocks;
    int tick = 0;
    // First window, 0 <= T <= 2, where the flare stays put.
    while (sceneShared.stars.animationClock < 2.0 - 1e-9 || !sceneShared.stars.flareRepositioned) {
        StarAnimationStep();
        ++tick;
        ASSERT_LT(tick, 1000);
        if (!sceneShared.stars.flareRepositioned) {
            ASSERT_EQ(sceneShared.stars.x[kFlare], startX);
            sizes.push_back(sceneShared.stars.flareSize);
            alphas.push_back(sceneShared.stars.flareAlpha);
            clocks.push_back(sceneShared.stars.animationClock);
        }
    }
    // It swells to its full size and opacity in the middle of the window and
    // shrinks back as smoothly; its size and opacity keep step.
    ASSERT_GT(sizes.size(), 100u);
    const auto top =
        static_cast<size_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    EXPECT_NEAR(sizes[top], 12, 0.01);
    EXPECT_NEAR(*std::max_element(alphas.begin(), alphas.end()), 1, 0.001);
    EXPECT_NEAR(clocks[top], 1.0, 0.0075 + 1e-9);
    EXPECT_LT(sizes.front(), 0.1);
    EXPECT_LT(sizes.back(), 0.1);
    for (size_t k = 0; k < sizes.size(); ++k) {
        EXPECT_NEAR(sizes[k] / sizes[top], alphas[k] / alphas[top], 1e-9) << k;
        if (k > 0) {
            EXPECT_EQ(sizes[k] > sizes[k - 1], k <= top) << k;
        }
        // The shrinking mirrors the swelling: the same size as many ticks
        // after the middle as before it.
        if (k < top && 2 * top - k < sizes.size()) {
            EXPECT_NEAR(sizes[2 * top - k], sizes[k], 1e-6) << k;
        }
    }
    // The first tick past the window moved the flare to a new place in the scene.
    EXPECT_GT(sceneShared.stars.animationClock, 2.0);
    EXPECT_LT(sceneShared.stars.animationClock, 2.0 + 0.015 + 1e-9);
    EXPECT_LT(sceneShared.stars.flareSize, 0.01);  // keeps the window's last, near-zero values
    EXPECT_GE(sceneShared.stars.x[kFlare], 0);
    EXPECT_LT(sceneShared.stars.x[kFlare], sceneShared.state.worldWidth);
    EXPECT_GE(sceneShared.stars.y[kFlare], 0);
    EXPECT_LT(sceneShared.stars.y[kFlare], sceneShared.state.worldHeight);

    // While waiting the flare stays put; the next window opens at T = 8.
    sceneShared.stars.x[kFlare] = -1;
    while (sceneShared.stars.flareRepositioned) {
        StarAnimationStep();
        ASSERT_EQ(sceneShared.stars.x[kFlare], -1);
        ASSERT_LT(sceneShared.stars.animationClock, 8.02);
    }
    EXPECT_GE(sceneShared.stars.animationClock, 8.0);
    while (!sceneShared.stars.flareRepositioned) {
        StarAnimationStep();
    }
    EXPECT_GT(sceneShared.stars.animationClock, 10.0);
    EXPECT_LT(sceneShared.stars.animationClock, 10.0 + 0.015 + 1e-9);
    EXPECT_GE(sceneShared.stars.x[kFlare], 0);
}

}  // namespace

// Laying stars over the sky on the processor: two stars whose boxes overlap
// by one pixel column, each with colour at a few pixels of its cell.
class StarLaying : public ::testing::Test {
  protected:
    StarSprites sprites;
    uint8_t levels[kTwinkleStars] = {};

    void SetUp() override {
        sprites.cellWidth = 3;
        sprites.cellHeight = 2;
        sprites.atlasWidth = 30;  // ten cells a row
        sprites.atlasHeight = 20;
        sprites.drawn.assign(30 * 20 * 4, 0);
        sprites.laid = sprites.drawn;
        const uint8_t sky[4] = {10, 20, 30, 255};
        std::copy(sky, sky + 4, sprites.skyPixel);
        for (bool& hidden : sprites.hidden) {
            hidden = true;  // only the two stars below take part
        }
        Place(0, 0, 0);
        Place(1, 2, 0);  // its first column is star 0's last
    }
    void Place(int32_t star, int32_t x, int32_t y) {
        sprites.boxes[star] = {x, y, x + 3, y + 2};
        sprites.hidden[star] = false;
    }
    // A pixel of a star's cell, (x, y) from its box's lower left.
    uint8_t* Cell(std::vector<uint8_t>& atlas, int32_t star, int32_t x, int32_t y) {
        return &atlas[(static_cast<size_t>(star / 10 * 2 + y) * 30 +
                       static_cast<size_t>(star % 10 * 3 + x)) *
                      4];
    }
    void Colour(int32_t star, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = Cell(sprites.drawn, star, x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    }
    std::vector<int> Laid(int32_t star, int32_t x, int32_t y) {
        const uint8_t* p = Cell(sprites.laid, star, x, y);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(StarLaying, TheFirstStarWithColourWinsAndEveryOtherPixelIsTheSky) {
    Colour(0, 2, 0, 200, 100, 250);  // the shared column
    Colour(1, 0, 0, 50, 60, 70);     // the same pixel, star 1
    Colour(1, 0, 1, 50, 60, 70);     // the shared column, star 1 alone
    Colour(1, 2, 1, 255, 255, 255);
    levels[0] = 255;
    levels[1] = 128;
    StarSpritesLay(sprites, levels, 2);
    // Star 0 at full brightness is its colour; in star 1's cell too.
    EXPECT_EQ(Laid(0, 2, 0), (std::vector<int>{200, 100, 250}));
    EXPECT_EQ(Laid(1, 0, 0), (std::vector<int>{200, 100, 250}));
    // Where only star 1 has colour: blended half way over the sky, rounded.
    EXPECT_EQ(Laid(1, 0, 1), (std::vector<int>{30, 40, 50}));
    EXPECT_EQ(Laid(0, 2, 1), (std::vector<int>{30, 40, 50}));
    EXPECT_EQ(Laid(1, 2, 1), (std::vector<int>{133, 138, 143}));
    EXPECT_EQ(Laid(0, 0, 0), (std::vector<int>{10, 20, 30}));

    // A dark star or one behind the Moon covers nothing: the other one
    // shows there, in both cells.
    levels[0] = 0;
    StarSpritesLay(sprites, levels, 2);
    EXPECT_EQ(Laid(0, 2, 0), (std::vector<int>{30, 40, 50}));
    EXPECT_EQ(Laid(1, 0, 0), (std::vector<int>{30, 40, 50}));
    EXPECT_EQ(Laid(0, 0, 0), (std::vector<int>{10, 20, 30}));
    levels[0] = 255;
    sprites.hidden[0] = true;
    StarSpritesLay(sprites, levels, 2);
    EXPECT_EQ(Laid(1, 0, 0), (std::vector<int>{30, 40, 50}));
}

TEST(StarAlphaLevel, RoundsAndClampsTheBrightness) {
    EXPECT_EQ(StarAlphaLevel(0.0), 0);
    EXPECT_EQ(StarAlphaLevel(0.5), 128);
    EXPECT_EQ(StarAlphaLevel(1.0 / 255 * 0.49), 0);
    EXPECT_EQ(StarAlphaLevel(1.5), 255);
    EXPECT_EQ(StarAlphaLevel(-0.2), 0);
}
