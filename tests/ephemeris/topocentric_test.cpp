// The Moon seen from the place against ERFA: the observer's geocentric
// position from eraGd2gc (WGS 84, height 0) taken from the Moon's geocentric
// vector, the difference turned into the horizon with eraHd2ae. First from
// the same Moon position as the report's (the parallax correction alone),
// then from ERFA's own Moon (the height shown).

#include "ephemeris/topocentric.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "ephemeris/moon.h"
#include "ephemeris/observer.h"
#include "ephemeris/sidereal_time.h"
#include "ephemeris/sky_report.h"
#include "ephemeris/time_base.h"
#include "ephemeris/transforms.h"
#include "tests/ephemeris/sky_test_support.h"
#include "tests/support/erfa_reference.h"

namespace {

constexpr double kDeg = 180.0 / ERFA_DPI;
constexpr double kUnixEpochJd = 2440587.5;

struct Horizontal {
    double azimuth;  // from the south, west positive, (-180, 180]
    double altitude;
};

// A body at right ascension and declination (degrees), kilometres from the
// Earth's centre, seen from the place at the apparent Greenwich sidereal time
// (degrees); topocentric or from the centre.
Horizontal ErfaHorizontal(double ra, double dec, double distanceKm, double gast, double latitude,
                          double longitude, bool topocentric) {
    // Earth-fixed axes: x toward the Greenwich meridian.
    double body[3];
    eraS2p((ra - gast) / kDeg, dec / kDeg, distanceKm * 1000.0, body);
    if (topocentric) {
        double site[3];
        EXPECT_EQ(eraGd2gc(ERFA_WGS84, longitude / kDeg, latitude / kDeg, 0.0, site), 0);
        eraPmp(body, site, body);
    }
    double lambda, delta;
    eraC2s(body, &lambda, &delta);
    double az, el;
    eraHd2ae(longitude / kDeg - lambda, delta, latitude / kDeg, &az, &el);
    return {FoldAzimuth(az * kDeg - 180.0), el * kDeg};
}

double AzimuthDifference(double a, double b) {
    return FoldAzimuth(a - b);
}

struct Place {
    const char* name;
    double latitude, longitude;
};

const Place kPlaces[] = {
    {"equator", 0.0, -78.5},   {"60 N", 60.0, 25.0},         {"60 S", -60.0, -68.0},
    {"north pole", 90.0, 0.0}, {"south pole", -90.0, 120.0},
};

// Instants every 2 h 13 min over a lunar month: the Moon on the horizon,
// high and on the meridian at every place where it gets there.
template <typename Check>
void ForEachMoonAboveHorizon(Check check) {
    const std::int64_t first = skytest::TimeValue(2026, 3, 1, 0, 0, 0);
    for (const Place& place : kPlaces) {
        Observer here;
        here.latitude = place.latitude;
        here.longitude = place.longitude;
        bool horizon = false, high = false, meridian = false;
        for (std::int64_t at = first; at < first + 28 * 86400; at += 7980) {
            SkyReport report;
            UpdateSkyReport(report, here, CivilTimeFromTimeValue(at), skytest::FixedZone<0>);
            if (report.moonAltitude < -2.0) {
                continue;
            }
            horizon |= report.moonAltitudeTopocentric < 1.0;
            high |= report.moonAltitudeTopocentric > 20.0;
            meridian |= std::fabs(std::fabs(report.moonAzimuth) - 180.0) < 10.0 ||
                        std::fabs(report.moonAzimuth) < 10.0;
            check(place, at, report);
        }
        EXPECT_TRUE(horizon && high && meridian) << place.name << " missed a kind of instant";
    }
}

TEST(Topocentric, ParallaxCorrectionAgreesWithErfa) {
    double worstAltitude = 0.0, worstAzimuth = 0.0;
    ForEachMoonAboveHorizon([&](const Place& place, std::int64_t at, const SkyReport& report) {
        const double days = DaysFromTimeValue(at);
        double ra, dec;
        ApparentEquatorial(kBodyMoon, days, ra, dec);
        const double declination = dec > 180.0 ? dec - 360.0 : dec;
        const double gast = GreenwichSiderealTimeAt(days) * 15.0;
        const Horizontal geo = ErfaHorizontal(ra, declination, report.distanceKm, gast,
                                              place.latitude, place.longitude, false);
        const Horizontal topo = ErfaHorizontal(ra, declination, report.distanceKm, gast,
                                               place.latitude, place.longitude, true);
        const std::string what = std::string(place.name) + " at " + std::to_string(at);
        const double ours = report.moonAltitudeTopocentric - report.moonAltitude;
        const double erfa = topo.altitude - geo.altitude;
        EXPECT_NEAR(ours, erfa, 0.1 / 60.0) << what;
        worstAltitude = std::fmax(worstAltitude, std::fabs(ours - erfa) * 60.0);
        if (std::fabs(place.latitude) < 89.0) {  // at a pole every direction is north or south
            const double oursAz =
                AzimuthDifference(report.moonAzimuthTopocentric, report.moonAzimuth);
            const double erfaAz = AzimuthDifference(topo.azimuth, geo.azimuth);
            EXPECT_NEAR(oursAz, erfaAz, 0.1 / 60.0) << what;
            worstAzimuth = std::fmax(worstAzimuth, std::fabs(oursAz - erfaAz) * 60.0);
        }
    });
    RecordProperty("worst_altitude_arcmin", std::to_string(worstAltitude));
    RecordProperty("worst_azimuth_arcmin", std::to_string(worstAzimuth));
}

TEST(Topocentric, ShownHeightAgreesWithErfasMoon) {
    double worst = 0.0, worstGeocentric = 0.0;
    ForEachMoonAboveHorizon([&](const Place& place, std::int64_t at, const SkyReport& report) {
        const double jdUT = static_cast<double>(at) / 86400.0 + kUnixEpochJd;
        const double jdTT = jdUT + reference::DeltaTSeconds(2026.2) / 86400.0;
        double ra, dec;
        reference::MoonApparent(jdTT, ra, dec);
        const Horizontal topo = ErfaHorizontal(ra, dec, reference::MoonDistanceKm(jdTT),
                                               reference::ApparentSiderealHours(jdUT) * 15.0,
                                               place.latitude, place.longitude, true);
        EXPECT_NEAR(report.moonAltitudeTopocentric, topo.altitude, 3.0 / 60.0)
            << place.name << " at " << at;
        worst = std::fmax(worst, std::fabs(report.moonAltitudeTopocentric - topo.altitude) * 60.0);
        worstGeocentric =
            std::fmax(worstGeocentric, std::fabs(report.moonAltitude - topo.altitude) * 60.0);
    });
    RecordProperty("worst_arcmin", std::to_string(worst));
    // The Earth centre's height is what the overlay showed before.
    EXPECT_GT(worstGeocentric, 50.0);
}

TEST(Topocentric, ObserverOnTheEllipsoid) {
    struct Case {
        double latitude;
        double up, north;  // equatorial radii
    } const cases[] = {
        {0.0, 1.0, 0.0},
        {90.0, 1.0 - 1.0 / 298.257223563, 0.0},
        {-90.0, 1.0 - 1.0 / 298.257223563, 0.0},
    };
    for (const Case& c : cases) {
        double up, north;
        ObserverOffsetInHorizon(c.latitude, up, north);
        EXPECT_NEAR(up, c.up, 1e-12) << c.latitude;
        EXPECT_NEAR(north, c.north, 1e-12) << c.latitude;
    }
    // At 45 degrees the centre lies toward the equator: some 11.5' between
    // the zenith and the direction away from the centre.
    double up, north;
    ObserverOffsetInHorizon(45.0, up, north);
    EXPECT_NEAR(std::atan2(-north, up) * kDeg * 60.0, 11.5, 0.1);
    ObserverOffsetInHorizon(-45.0, up, north);
    EXPECT_NEAR(std::atan2(north, up) * kDeg * 60.0, 11.5, 0.1);
}

}  // namespace
