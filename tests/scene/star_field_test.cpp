#include "scene/star_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "scene/scene_shared.h"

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
