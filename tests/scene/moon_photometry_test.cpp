// The Moon's light as pure functions: the law's shape at the phases that
// matter, the earthshine by the Earth's phase, the shadow's place and
// colours, and the defined outcome of values that are not numbers.

#include "scene/moon_photometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/moon_pass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(MoonPhotometry, LawIsFlatAtFullAndRisesToTheLitLimb) {
    EXPECT_DOUBLE_EQ(LommelSeeliger(0.3, 0.3), 1.0);
    EXPECT_DOUBLE_EQ(LommelSeeliger(0.5, 0.0), 2.0);
    EXPECT_EQ(LommelSeeliger(0.0, 0.7), 0.0);
    EXPECT_EQ(LommelSeeliger(-0.2, 0.7), 0.0);
    EXPECT_EQ(LommelSeeliger(std::nan(""), 0.7), 0.0);
    EXPECT_DOUBLE_EQ(LunarPhaseFunction(0.0), 1.0);
    EXPECT_GT(LunarPhaseFunction(0.1), LunarPhaseFunction(kPi / 2));
    EXPECT_NEAR(LunarPhaseFunction(kPi / 2), kLunarPhaseBase, 0.01);
    EXPECT_EQ(LunarPhaseFunction(std::nan("")), 1.0);
    // The shoulder: unchanged below the knee, never past 1, rising.
    EXPECT_EQ(LunarShoulder(0.5), 0.5);
    EXPECT_LT(LunarShoulder(2.0), 1.0);
    EXPECT_GT(LunarShoulder(1.2), LunarShoulder(1.0));
}

TEST(MoonPhotometry, EarthshineFollowsTheEarthsPhase) {
    EXPECT_NEAR(EarthshineLevel(kPi), kEarthshineNewMoon, 1e-12);  // new Moon, full Earth
    EXPECT_NEAR(EarthshineLevel(0.0), 0.0, 1e-12);                 // full Moon, new Earth
    EXPECT_NEAR(EarthshineLevel(kPi / 2), kEarthshineNewMoon / kPi, 1e-12);
    double previous = 1.0;
    for (int k = 0; k <= 18; ++k) {
        const double level = EarthshineLevel(kPi - k * kPi / 18);
        EXPECT_LE(level, previous);
        previous = level;
    }
    EXPECT_EQ(EarthshineLevel(std::nan("")), 0.0);
}

TEST(MoonPhotometry, ShadowLiesOppositeTheSunAndGlowsRedBrown) {
    EarthShadow sky;
    sky.separation = 0.75;
    sky.umbraRadius = 0.7;
    sky.penumbraRadius = 1.25;
    sky.moonSemidiameter = 0.25;
    const double sun[3] = {0.6, 0.8, -1e4};  // the Sun up and to the right of the Moon's far side
    const MoonShadow disc = MoonShadowFor(sky, sun);
    ASSERT_TRUE(disc.present);
    EXPECT_NEAR(disc.x, -0.6 * 3.0, 1e-12);
    EXPECT_NEAR(disc.y, -0.8 * 3.0, 1e-12);
    EXPECT_NEAR(disc.umbra, 2.8, 1e-12);
    // At full Moon, the point of the disc half a radius toward the axis is
    // in the umbra: red > green > blue and dark; the one half a radius
    // away lies in the penumbra, lit by part of the Sun.
    const double toward[3] = {-0.3, -0.4, std::sqrt(0.75)}, away[3] = {0.3, 0.4, std::sqrt(0.75)};
    const double front[3] = {0.0, 0.0, 1.0};
    float dark[3], lit[3], full[3];
    MoonPointLight(true, 0.0f, disc, toward, front, dark);
    MoonPointLight(true, 0.0f, disc, away, front, lit);
    MoonPointLight(true, 0.0f, MoonShadow{}, away, front, full);
    EXPECT_GT(dark[0], dark[1]);
    EXPECT_GT(dark[1], dark[2]);
    EXPECT_LT(dark[0] + dark[1] + dark[2], 0.35f * (full[0] + full[1] + full[2]));
    EXPECT_GT(lit[1], dark[1]);
    EXPECT_LT(lit[1], full[1]);
    // Far from the axis, or with a shadow that is not a number: no shadow.
    sky.separation = 1.6;
    EXPECT_FALSE(MoonShadowFor(sky, sun).present);
    sky.separation = std::nan("");
    EXPECT_FALSE(MoonShadowFor(sky, sun).present);
}

// The report's values out of range leave the view at its defaults: no
// scale from a distance that is not a number, none from a lit fraction
// beyond 0 ... 1.
TEST(MoonPhotometry, ViewFromABadReportStaysDefined) {
    SkyReport report;
    report.distanceKm = std::nan("");
    report.illuminatedFraction = 7.0;
    report.sunAltitude = 10.0;
    const MoonView view = MoonViewFor(report, true);
    EXPECT_EQ(view.sizeScale, 1.0);
    EXPECT_NEAR(view.nightLevel, 0.0f, 1e-9);
    report.distanceKm = 356500.0;
    EXPECT_NEAR(MoonViewFor(report, true).sizeScale, 384400.0 / 356500.0, 1e-12);
    EXPECT_EQ(MoonViewFor(report, false).sizeScale, 1.0);
}

}  // namespace
