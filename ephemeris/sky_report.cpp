/*
 * Fills a sky report for an observer and instant: the Moon's and the Sun's horizontal places from
 * apparent equatorial coordinates and the local sidereal angle, their cached rise and set times as
 * local clock hours, the lunar day, the Moon's face and topocentric place, and the Earth's shadow.
 * Vector helpers carry the Sun's place into a frame aligned with the Moon.
 */
#include "ephemeris/sky_report.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/day_events.h"
#include "ephemeris/day_length.h"
#include "ephemeris/local_day.h"
#include "ephemeris/moon_face.h"
#include "ephemeris/sidereal_time.h"
#include "ephemeris/sky_cache.h"
#include "ephemeris/time_base.h"
#include "ephemeris/topocentric.h"
#include "ephemeris/transforms.h"

// Any finite input ends in (-180, 180]: 270 gives -90, and 180 is sent to -180 by the first test
// and back to 180 by the second.
double FoldAzimuth(double azimuth) {
    double a = std::fmod(azimuth, 360.0);
    if (a >= 180.0) {
        a -= 360.0;
    }
    if (a <= -180.0) {
        a += 360.0;
    }
    return a;
}

namespace {

void BodyPlace(const Observer& place, char body, double days, double localSidereal, double& azimuth,
               double& altitude) {
    double alpha, delta;
    ApparentEquatorial(body, days, alpha, delta);
    // EquatorialToHorizontal overwrites its arguments, so alpha comes back as the azimuth and
    // delta as the altitude.
    EquatorialToHorizontal(alpha, delta, localSidereal, place.latitude);
    altitude = delta;
    azimuth = FoldAzimuth(alpha);
}

// The body's first rise and set of the local day as clock hours, or the
// sentinels: before the day for an event the search placed before it (or a
// body below the horizon all day), after it otherwise.
DayEvents RiseAndSet(const Observer& place, const LocalDay& day, char body, ZoneOffsetAt zone,
                     double& riseHours, double& setHours) {
    const DayEvents events = RiseSetInDayKept(place, day, body);
    auto hours = [&](double t) {
        if (InsideDay(day, t)) {
            return LocalClockHours(day, t, zone);
        }
        return t < day.start ? kEventBeforeDay : kEventAfterDay;
    };
    riseHours = hours(events.rise);
    setHours = hours(events.set);
    return events;
}

}  // namespace

int UpdateSkyReport(SkyReport& report, const Observer& place, const CivilTime& now,
                    ZoneOffsetAt zone) {
    CivilTime clock = now;
    // GreenwichSiderealTime works on the copy, which is then read back through
    // clock.siderealHours.
    const double d = DaysSinceJ2000(clock);
    GreenwichSiderealTime(clock);
    const double localSidereal = clock.siderealHours * 15.0 + place.longitude;
    const LocalDay today = LocalDayAt(d, zone);

    // Every field is built in a fresh report that is assigned whole at the end.
    SkyReport fresh;
    BodyPlace(place, kBodyMoon, d, localSidereal, fresh.moonAzimuth, fresh.moonAltitude);
    RiseAndSet(place, today, kBodyMoon, zone, fresh.moonRise, fresh.moonSet);
    fresh.lunarDay = LunarDay(place, now, zone, fresh.lunarDayText);
    BodyPlace(place, kBodySun, d, localSidereal, fresh.sunAzimuth, fresh.sunAltitude);
    const DayEvents sun = RiseAndSet(place, today, kBodySun, zone, fresh.sunRise, fresh.sunSet);
    fresh.dayLength = DayLengthHours(today, sun);
    const MoonFace aspect = MoonFaceAt(d, localSidereal, place.latitude);
    fresh.moonAzimuthTopocentric = fresh.moonAzimuth;
    fresh.moonAltitudeTopocentric = fresh.moonAltitude;
    TopocentricHorizontal(fresh.moonAzimuthTopocentric, fresh.moonAltitudeTopocentric,
                          aspect.distanceKm, place.latitude);
    fresh.parallacticAngle = aspect.parallacticAngle;
    fresh.axisPositionAngle = aspect.axisPositionAngle;
    fresh.librationLongitude = aspect.librationLongitude;
    fresh.librationLatitude = aspect.librationLatitude;
    fresh.illuminatedFraction = aspect.illuminatedFraction;
    fresh.distanceKm = aspect.distanceKm;
    fresh.shadow = EarthShadowAt(d);
    report = fresh;
    return 1;
}

// Keeps the named coordinate and mixes the other two: 90 degrees about 'z' takes (1, 0, 0) to (0,
// -1, 0). Any other axis letter leaves the vector as it was.
void RotateAboutAxis(double& x, double& y, double& z, double angle, char axis) {
    const double c = std::cos(angle * kDegToRad);
    const double s = std::sin(angle * kDegToRad);
    const double ox = x, oy = y, oz = z;
    if (axis == 'x') {
        y = oy * c + oz * s;
        z = oz * c - oy * s;
    } else if (axis == 'y') {
        x = ox * c - oz * s;
        z = ox * s + oz * c;
    } else if (axis == 'z') {
        x = ox * c + oy * s;
        y = oy * c - ox * s;
    }
}

// Azimuth 0 maps to -z and azimuth 90 to +x. Turning by minus the Moon's azimuth about y, then by
// its altitude about x, carries the Moon's own direction exactly onto -z.
void SunInMoonFrame(const SkyReport& report, double& x, double& y, double& z) {
    const double a = report.sunAzimuth * kDegToRad;
    const double h = report.sunAltitude * kDegToRad;
    x = std::cos(h) * std::sin(a) * 1e+19;
    z = std::cos(h) * std::cos(a) * (-1e+19);
    y = std::sin(h) * 1e+19;
    RotateAboutAxis(x, y, z, -report.moonAzimuth, 'y');
    RotateAboutAxis(x, y, z, report.moonAltitude, 'x');
}
