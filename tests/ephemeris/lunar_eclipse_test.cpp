// The lunar eclipses of 2025 ... 2030 against an independent computation:
// ERFA's apparent Moon and Sun (true equator of date, the Sun with its
// aberration) at dynamical time, the same shadow model (the cone enlarged by
// 1/50), greatest eclipse as the least distance of the Moon's centre from
// the axis, found by its own search; and against the kinds of the published
// canon. Then the shadow's light on the Moon.

#include "ephemeris/lunar_eclipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ephemeris/time_base.h"
#include "tests/ephemeris/sky_test_support.h"
#include "tests/support/erfa_reference.h"

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kRad = 3.14159265358979323846 / 180.0;

struct Independent {
    double greatestUt;  // Julian Date, universal time
    double umbralMagnitude;
};

double ShadowSeparation(double jdTT) {
    double mra, mdec, sra, sdec;
    reference::MoonApparent(jdTT, mra, mdec);
    reference::SunApparent(jdTT, sra, sdec);
    return reference::Separation(mra, mdec, sra + 180.0, -sdec);
}

// The ERFA eclipse near an instant (Julian Date, TT): golden-section search
// of the least separation within +-6 hours, then the magnitude there.
Independent IndependentEclipse(double nearTT) {
    double low = nearTT - 0.25, high = nearTT + 0.25;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    while (high - low > 0.5 / 86400.0) {
        const double a = high - g * (high - low), b = low + g * (high - low);
        if (ShadowSeparation(a) < ShadowSeparation(b)) {
            high = b;
        } else {
            low = a;
        }
    }
    const double jd = (low + high) / 2.0;
    const double parallax = std::asin(6378.137 / reference::MoonDistanceKm(jd)) / kRad;
    const double sunAu = reference::SunDistanceAu(jd);
    const double umbra =
        1.02 * (0.998340 * parallax + 8.794143 / 3600.0 / sunAu - 959.63 / 3600.0 / sunAu);
    const double moon = std::asin(0.2725076 * std::sin(parallax * kRad)) / kRad;
    Independent result;
    result.umbralMagnitude = (umbra + moon - ShadowSeparation(jd)) / (2.0 * moon);
    result.greatestUt = jd - reference::DeltaTSeconds(2027.0) / 86400.0;
    return result;
}

double DaysOf(int year, int month, int day) {
    return DaysSinceJ2000(skytest::DayRecord(year, month, day, 0.0));
}

TEST(LunarEclipse, EclipsesOf2025To2030AgreeWithTheIndependentComputation) {
    // The canon's list: date of greatest eclipse (UT) and kind.
    struct Canon {
        int year, month, day;
        LunarEclipseKind kind;
    } const canon[] = {
        {2025, 3, 14, LunarEclipseKind::Total},     {2025, 9, 7, LunarEclipseKind::Total},
        {2026, 3, 3, LunarEclipseKind::Total},      {2026, 8, 28, LunarEclipseKind::Partial},
        {2027, 2, 20, LunarEclipseKind::Penumbral}, {2027, 7, 18, LunarEclipseKind::Penumbral},
        {2027, 8, 17, LunarEclipseKind::Penumbral}, {2028, 1, 12, LunarEclipseKind::Partial},
        {2028, 7, 6, LunarEclipseKind::Partial},    {2028, 12, 31, LunarEclipseKind::Total},
        {2029, 6, 26, LunarEclipseKind::Total},     {2029, 12, 20, LunarEclipseKind::Total},
        {2030, 6, 15, LunarEclipseKind::Partial},   {2030, 12, 9, LunarEclipseKind::Penumbral},
    };
    double from = DaysOf(2025, 1, 1);
    for (const Canon& c : canon) {
        char label[64];
        std::snprintf(label, sizeof label, "%04d-%02d-%02d", c.year, c.month, c.day);
        SCOPED_TRACE(label);
        const LunarEclipse eclipse = NextLunarEclipse(from);
        ASSERT_EQ(eclipse.kind, c.kind);
        EXPECT_GE(eclipse.greatest, DaysOf(c.year, c.month, c.day));
        EXPECT_LT(eclipse.greatest, DaysOf(c.year, c.month, c.day) + 1.0);
        const Independent erfa = IndependentEclipse(eclipse.greatest + kJ2000);
        EXPECT_NEAR((eclipse.greatest + kJ2000 - erfa.greatestUt) * 1440.0, 0.0, 5.0);
        EXPECT_NEAR(eclipse.umbralMagnitude, erfa.umbralMagnitude, 0.02);
        std::printf("%s %-9s greatest %+.2f min, umbral %.4f (independent %.4f)\n", label,
                    LunarEclipseKindName(eclipse.kind),
                    (eclipse.greatest + kJ2000 - erfa.greatestUt) * 1440.0, eclipse.umbralMagnitude,
                    erfa.umbralMagnitude);
        from = eclipse.greatest + 1.0;
    }
    EXPECT_GT(NextLunarEclipse(from).greatest, DaysOf(2031, 1, 1));
}

// The search starts from any instant: the eclipse under way is found until
// its greatest moment has passed, then the next.
TEST(LunarEclipse, NextEclipseFromInsideOne) {
    const LunarEclipse march = NextLunarEclipse(DaysOf(2026, 3, 3));
    ASSERT_EQ(march.kind, LunarEclipseKind::Total);
    EXPECT_NEAR(NextLunarEclipse(march.greatest - 1.0 / 24).greatest, march.greatest, 2e-5);
    EXPECT_NEAR(NextLunarEclipse(march.greatest - 1.0 / 1440).greatest, march.greatest, 2e-5);
    EXPECT_NEAR(NextLunarEclipse(march.greatest + 1.0 / 1440).greatest, DaysOf(2026, 8, 28), 1.0);
}

// The kept search answers as the search afresh (within the search's own
// tolerance), before, inside and after an eclipse and when the instant goes
// back.
TEST(LunarEclipse, KeptSearchAnswersAsTheSearchAfresh) {
    const double march = NextLunarEclipse(DaysOf(2026, 3, 3)).greatest;
    for (double days : {march - 40.0, march - 1.0, march - 1e-4, march + 1e-4, march + 30.0,
                        march - 200.0, march + 400.0}) {
        SCOPED_TRACE(days);
        const LunarEclipse kept = NextLunarEclipseKept(days);
        const LunarEclipse fresh = NextLunarEclipse(days);
        EXPECT_EQ(kept.kind, fresh.kind);
        // The search's own tolerance: a second, and its magnitude with it.
        EXPECT_NEAR(kept.greatest, fresh.greatest, 2e-5);
        EXPECT_NEAR(kept.umbralMagnitude, fresh.umbralMagnitude, 1e-4);
    }
}

// The Sun seen from the Moon: whole outside the penumbra, gone inside the
// umbra, half at the penumbra's middle (by symmetry nearly), falling
// steadily across it; bad input keeps the full light.
TEST(LunarEclipse, SunVisibleFractionAcrossThePenumbra) {
    const EarthShadow shadow = EarthShadowAt(DaysOf(2026, 3, 3) + 0.48);
    ASSERT_GT(shadow.umbraRadius, 0.6);
    ASSERT_LT(shadow.umbraRadius, 0.8);
    EXPECT_NEAR(shadow.penumbraRadius - shadow.umbraRadius, 2 * 0.2705, 0.02);
    EXPECT_EQ(SunVisibleFraction(0.0, shadow), 0.0);
    EXPECT_EQ(SunVisibleFraction(shadow.umbraRadius, shadow), 0.0);
    EXPECT_EQ(SunVisibleFraction(shadow.penumbraRadius, shadow), 1.0);
    EXPECT_EQ(SunVisibleFraction(5.0, shadow), 1.0);
    const double middle = (shadow.umbraRadius + shadow.penumbraRadius) / 2;
    EXPECT_NEAR(SunVisibleFraction(middle, shadow), 0.5, 0.05);
    double previous = 0.0;
    for (int i = 1; i < 20; ++i) {
        const double d = shadow.umbraRadius + (shadow.penumbraRadius - shadow.umbraRadius) * i / 20;
        const double seen = SunVisibleFraction(d, shadow);
        EXPECT_GT(seen, previous);
        previous = seen;
    }
    EXPECT_EQ(SunVisibleFraction(std::nan(""), shadow), 1.0);
    EXPECT_EQ(SunVisibleFraction(-1.0, shadow), 1.0);
}

}  // namespace
