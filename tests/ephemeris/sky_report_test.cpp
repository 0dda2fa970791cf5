// The sky report: ranges and sentinels, polar days, the Sun in the Moon's
// frame, and kept searches that leave the report bit-identical. The day it
// reports is checked against the reference in sky_reference_test.

#include "ephemeris/sky_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ephemeris/lunar_day.h"
#include "ephemeris/observer.h"
#include "ephemeris/rise_set.h"
#include "ephemeris/sidereal_time.h"
#include "ephemeris/sky_cache.h"
#include "ephemeris/time_base.h"
#include "ephemeris/transforms.h"
#include "platform/time_zone.h"
#include "settings/machine_clock.h"
#include "tests/ephemeris/sky_test_support.h"

namespace {

using skytest::TimeValue;
using skytest::ZoneScope;

// The place of the reports.
Observer here;

// Builds a fresh report for the shared observer at a time value turned into civil time, with the
// machine zone supplying local offsets. A return other than 1 is recorded as a failure, but the
// report is still handed back so the range checks run anyway.
SkyReport ReportAt(std::int64_t at) {
    SkyReport report;
    EXPECT_EQ(UpdateSkyReport(report, here, CivilTimeFromTimeValue(at), MachineZoneOffsetAt), 1);
    return report;
}

// A rise or set is either one of the two sentinels or a clock time in [0, 24) hours. The label
// names the failing field in the message.
void ExpectClockOrSentinel(double hours, const char* what) {
    if (hours == kEventBeforeDay || hours == kEventAfterDay) {
        return;
    }
    EXPECT_GE(hours, 0.0) << what;
    EXPECT_LT(hours, 24.0) << what;
}

// These are the range rules every test here applies. Azimuths lie in (-180, 180] and altitudes in
// [-90, 90]. Each rise and set is a clock time or a sentinel. The lunar day is a whole number:
// either -1 with empty text, or 1 to 31 with non-empty text.
void ExpectSane(const SkyReport& r) {
    for (double azimuth : {r.moonAzimuth, r.sunAzimuth}) {
        EXPECT_GT(azimuth, -180.0);
        EXPECT_LE(azimuth, 180.0);
    }
    for (double altitude : {r.moonAltitude, r.sunAltitude}) {
        EXPECT_GE(altitude, -90.0);
        EXPECT_LE(altitude, 90.0);
    }
    ExpectClockOrSentinel(r.moonRise, "moonRise");
    ExpectClockOrSentinel(r.moonSet, "moonSet");
    ExpectClockOrSentinel(r.sunRise, "sunRise");
    ExpectClockOrSentinel(r.sunSet, "sunSet");
    EXPECT_EQ(r.lunarDay, std::trunc(r.lunarDay));
    if (r.lunarDay == -1) {
        EXPECT_STREQ(r.lunarDayText, "");
    } else {
        EXPECT_GE(r.lunarDay, 1);
        EXPECT_LE(r.lunarDay, 31);
        EXPECT_GT(std::strlen(r.lunarDayText), 0u);
    }
}

struct Place {
    const char* zone;
    double latitude, longitude;
};

// The places cover both hemispheres and both sides of Greenwich. The first latitude and longitude
// are written as degrees plus minutes.
const Place kPlaces[] = {
    {"Asia/Yekaterinburg", 55.0 + 8.0 / 60.0, 60.0 + 8.0 / 60.0},
    {"America/Los_Angeles", 34.05, -118.25},
    {"Australia/Sydney", -33.87, 151.21},
    {"Asia/Kolkata", 28.6, 77.2},
    {"Pacific/Auckland", -36.85, 174.76},
};

TEST(UpdateSkyReport, FieldsStayInTheirRanges) {
    for (const Place& place : kPlaces) {
        ZoneScope zone(place.zone);
        here.latitude = place.latitude;
        here.longitude = place.longitude;
        // 2629800 s is 30.4375 days, an average month, so the twelve samples span the year. The
        // extra k * 4111 s (about 68.5 minutes per step) moves each sample to a different clock
        // time.
        for (int k = 0; k < 12; ++k) {
            ExpectSane(ReportAt(TimeValue(2021, 1, 1, 0, 0, 0) + k * 2629800LL + k * 4111));
        }
    }
}

TEST(UpdateSkyReport, AClockOutsideTheSupportedRangeStillGivesAReport) {
    // The saver keeps running on any clock: far from 1900..2100 the figures
    // lose accuracy, but every field stays a value or a sentinel.
    ZoneScope zone("Europe/Berlin");
    here.latitude = 52.5;
    here.longitude = 13.4;
    // The instants run from long before 1900 to long after 2100, including the last half hour of
    // 1899 and the first days after February 2100.
    for (std::int64_t at : {TimeValue(1601, 3, 3, 12, 0, 0), TimeValue(1899, 12, 31, 23, 30, 0),
                            TimeValue(2100, 3, 1, 0, 30, 0), TimeValue(2900, 7, 4, 18, 0, 0)}) {
        ExpectSane(ReportAt(at));
    }
}

TEST(UpdateSkyReport, PlacesFollowTheTransforms) {
    ZoneScope zone("UTC");
    here.latitude = 45.0;
    here.longitude = -10.0;
    const SkyReport report = ReportAt(TimeValue(2027, 5, 17, 21, 14, 9));
    CivilTime now = CivilTimeFromTimeValue(TimeValue(2027, 5, 17, 21, 14, 9));
    // This rebuilds the Moon's place by the same chain the report uses. Sidereal time is filled
    // into now, then the apparent equatorial coordinates are computed. EquatorialToHorizontal
    // overwrites a and h in place with azimuth and altitude, using sidereal hours times 15 plus
    // the longitude as the local angle. The altitude is compared exactly, so the report must use
    // this very sequence.
    GreenwichSiderealTime(now);
    double a, h;
    ApparentEquatorial(kBodyMoon, DaysSinceJ2000(now), a, h);
    EquatorialToHorizontal(a, h, now.siderealHours * 15.0 + here.longitude, here.latitude);
    EXPECT_EQ(report.moonAltitude, h);
    // The azimuth is folded into (-180, 180]: the same direction.
    EXPECT_NEAR(std::remainder(report.moonAzimuth - a, 360.0), 0.0, 1e-12);
}

TEST(UpdateSkyReport, PolarDayAndNightAreSentinels) {
    ZoneScope zone("Europe/Oslo");
    here.latitude = 70.0;
    here.longitude = 25.0;
    // At 70 N near the June solstice the Sun is up all day: both events give kEventAfterDay, and
    // the altitude is positive.
    const SkyReport summer = ReportAt(TimeValue(2025, 6, 25, 10, 0, 0));
    EXPECT_EQ(summer.sunRise, kEventAfterDay);
    EXPECT_EQ(summer.sunSet, kEventAfterDay);
    EXPECT_GT(summer.sunAltitude, 0.0);
    // Near the December solstice it is the reverse: both events give kEventBeforeDay, and the
    // altitude is negative.
    const SkyReport winter = ReportAt(TimeValue(2025, 12, 22, 10, 0, 0));
    EXPECT_EQ(winter.sunRise, kEventBeforeDay);
    EXPECT_EQ(winter.sunSet, kEventBeforeDay);
    EXPECT_LT(winter.sunAltitude, 0.0);
}

TEST(UpdateSkyReport, HighLatitudesAlwaysGiveTimesOrSentinels) {
    ZoneScope zone("Arctic/Longyearbyen");
    for (double latitude : {70.0, 72.5, 75.0, 77.5, 80.0, -70.0, -80.0}) {
        here.latitude = latitude;
        here.longitude = 15.0;
        for (int k = 0; k < 24; ++k) {
            // 24 samples, 15 days and one hour apart, span 345 days. Each one starts an hour later
            // in the day than the one before.
            ExpectSane(ReportAt(TimeValue(2024, 1, 3, 7, 0, 0) + k * 15 * 86400LL + k * 3600));
        }
    }
}

TEST(SkyCache, KeptSearchesLeaveTheReportBitIdentical) {
    struct Walk {
        Place place;
        int steps;
        std::int64_t stepSeconds;
    };
    // More than a lunar month each, in steps that land on every hour of the
    // day, with runs of refreshes a few seconds apart.
    const Walk walks[] = {{kPlaces[0], 290, 19997}, {kPlaces[2], 100, 57037}};
    for (const Walk& walk : walks) {
        ZoneScope zone(walk.place.zone);
        here.latitude = walk.place.latitude;
        here.longitude = walk.place.longitude;
        // Clearing after enabling means searches kept by earlier tests or walks cannot serve this
        // walk.
        SkyCacheEnable(1);
        SkyCacheClear();
        const std::int64_t start = TimeValue(2031, 10, 2, 3, 0, 0);
        for (int k = 0; k < walk.steps; ++k) {
            // Consecutive k come in pairs: even k lands on a step and odd k lands 3 seconds later.
            // The second of each pair is therefore a quick refresh that can reuse a kept search.
            const std::int64_t at = start + (k / 2) * walk.stepSeconds + (k % 2) * 3;
            // The same instant is reported once with the cache on and once with it off. The two
            // structs must match byte for byte, not just within a tolerance.
            SkyCacheEnable(1);
            const SkyReport kept = ReportAt(at);
            SkyCacheEnable(0);
            const SkyReport direct = ReportAt(at);
            ASSERT_EQ(std::memcmp(&kept, &direct, sizeof kept), 0)
                << walk.place.zone << " step " << k;
        }
        // This checks that the walk itself is long enough: 145 × 19997 s is about 33.6 days and 50
        // × 57037 s about 33.0 days, both over the 32 days required.
        EXPECT_GT(walk.steps / 2 * walk.stepSeconds, 32 * 86400);
        // Caching is left on for the tests that follow.
        SkyCacheEnable(1);
    }
}

TEST(SkyCache, APlaceChangeIsNeverServedAnotherPlacesSearch) {
    ZoneScope zone("UTC");
    const std::int64_t at = TimeValue(2030, 4, 4, 12, 0, 0);
    SkyCacheEnable(1);
    here.latitude = 10.0;
    here.longitude = 0.0;
    // The first report fills the cache at latitude 10. Moving by only 1e-9 degree must still give
    // the uncached result, so kept searches are tied to the exact place.
    ReportAt(at);
    here.latitude = 10.0 + 1e-9;
    const SkyReport moved = ReportAt(at);
    SkyCacheEnable(0);
    const SkyReport direct = ReportAt(at);
    EXPECT_EQ(std::memcmp(&moved, &direct, sizeof moved), 0);
    SkyCacheEnable(1);
}

TEST(FoldAzimuth, WestPositiveNorthIsPlus180) {
    const double cases[][2] = {
        {0.0, 0.0},      {45.0, 45.0},   {90.0, 90.0},      {179.5, 179.5}, {180.0, 180.0},
        {180.5, -179.5}, {270.0, -90.0}, {359.999, -0.001}, {360.0, 0.0},   {-180.0, 180.0},
    };
    // The fold maps into (-180, 180]. For example, 180.5 becomes -179.5 and -180 becomes 180. 360
    // wraps to 0.
    for (const auto& c : cases) {
        EXPECT_NEAR(FoldAzimuth(c[0]), c[1], 1e-9) << c[0];
    }
    // The exact check keeps 180 itself on the upper, inclusive end.
    EXPECT_EQ(FoldAzimuth(180.0), 180.0);
}

struct RotationCase {
    double x, y, z, angle;
    char axis;
    double ex, ey, ez;
};

TEST(RotateAboutAxis, SignConventions) {
    // Each case gives a vector, an angle in degrees, an axis letter and the expected result.
    // Turning (1,0,0) by 90 about z gives (0,-1,0), the opposite of the right-handed turn of the
    // vector.
    const RotationCase cases[] = {
        {1, 0, 0, 90, 'z', 0, -1, 0}, {0, 1, 0, 90, 'z', 1, 0, 0}, {0, 1, 0, 90, 'x', 0, 0, -1},
        {0, 0, 1, 90, 'x', 0, 1, 0},  {1, 0, 0, 90, 'y', 0, 0, 1}, {0, 0, 1, 90, 'y', -1, 0, 0},
        {1, 2, 3, 30, 'q', 1, 2, 3},  // an unknown axis leaves the vector alone
    };
    for (const RotationCase& c : cases) {
        double x = c.x, y = c.y, z = c.z;
        RotateAboutAxis(x, y, z, c.angle, c.axis);
        EXPECT_NEAR(x, c.ex, 1e-6) << c.axis;
        EXPECT_NEAR(y, c.ey, 1e-6) << c.axis;
        EXPECT_NEAR(z, c.ez, 1e-6) << c.axis;
    }
}

// Unit vector of an azimuth (from south, west positive) and an altitude:
// x west, y up, z north.
void Direction(double azimuth, double altitude, double v[3]) {
    // Degrees to radians, that is π/180. Azimuth 0 (south) gives a negative z, and azimuth 90
    // (west) gives a positive x.
    const double k = 0.017453292519943295;
    v[0] = std::cos(altitude * k) * std::sin(azimuth * k);
    v[1] = std::sin(altitude * k);
    v[2] = -std::cos(altitude * k) * std::cos(azimuth * k);
}

TEST(SunInMoonFrame, TheMoonLiesOnTheNegativeZAxis) {
    const double cases[][4] = {
        // moon azimuth, moon altitude, sun azimuth, sun altitude
        {45, 20, 45, 20},  {-120, 35, 10, -5}, {180, 60, -90, 10},
        {0, -10, 170, 40}, {90, 0, -90, 0},    {-30, 80, 150, -70},
    };
    for (const auto& c : cases) {
        SkyReport report;
        report.moonAzimuth = c[0];
        report.moonAltitude = c[1];
        report.sunAzimuth = c[2];
        report.sunAltitude = c[3];
        double x, y, z;
        // The Sun's vector is returned scaled: its length must be 1e19 within a part in a million.
        SunInMoonFrame(report, x, y, z);
        const double length = std::sqrt(x * x + y * y + z * z);
        EXPECT_NEAR(length, 1e19, 1e13);
        // The angle between Sun and Moon is kept: the Sun's z component is
        // minus the cosine of their separation.
        double moon[3], sun[3];
        Direction(c[0], c[1], moon);
        Direction(c[2], c[3], sun);
        // The dot product of the two unit directions is the cosine of the Sun–Moon separation. Its
        // match with -z/length puts the Moon on the negative z axis.
        const double cosine = moon[0] * sun[0] + moon[1] * sun[1] + moon[2] * sun[2];
        EXPECT_NEAR(-z / length, cosine, 1e-6) << c[0] << " " << c[1];
        // When both bodies share a direction, the Sun itself must lie on that axis.
        if (c[0] == c[2] && c[1] == c[3]) {
            EXPECT_NEAR(x / length, 0.0, 1e-6);
            EXPECT_NEAR(y / length, 0.0, 1e-6);
            EXPECT_NEAR(z / length, -1.0, 1e-6);
        }
    }
}

}  // namespace
