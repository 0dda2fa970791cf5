#include "ephemeris/lunar_eclipse.h"

#include <algorithm>
#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/moon.h"
#include "ephemeris/moon_phases.h"
#include "ephemeris/sun.h"

namespace {

constexpr double kRad = kDegToRadExact;
constexpr double kAtmosphere = 1.02;                   // the shadow's radii enlarged by 1/50
constexpr double kEarthRadiusAt45 = 0.998340;          // Earth's radius at 45 degrees / equatorial
constexpr double kMoonRadiusInEarthRadii = 0.2725076;  // IAU ratio of the Moon's and Earth's radii
constexpr double kSunSemidiameterAt1Au = 959.63 * kArcsecToDeg;
constexpr double kSunParallaxAt1Au = 8.794143 * kArcsecToDeg;
constexpr double kAberration = 20.4898 * kArcsecToDeg;  // at 1 au

// Angle between two directions given by longitude and latitude, degrees.
double Separation(double lon1, double lat1, double lon2, double lat2) {
    const double a[3] = {std::cos(lat1 * kRad) * std::cos(lon1 * kRad),
                         std::cos(lat1 * kRad) * std::sin(lon1 * kRad), std::sin(lat1 * kRad)};
    const double b[3] = {std::cos(lat2 * kRad) * std::cos(lon2 * kRad),
                         std::cos(lat2 * kRad) * std::sin(lon2 * kRad), std::sin(lat2 * kRad)};
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(std::hypot(cross[0], cross[1], cross[2]), dot) / kRad;
}

// Area of the lens shared by circles of radii r and R whose centres lie x
// apart.
double LensArea(double r, double R, double x) {
    constexpr double kPi = 3.14159265358979323846;
    if (x >= r + R) {
        return 0.0;
    }
    if (x <= std::fabs(R - r)) {
        return kPi * std::min(r, R) * std::min(r, R);
    }
    const double a = std::acos(std::clamp((x * x + r * r - R * R) / (2 * x * r), -1.0, 1.0));
    const double b = std::acos(std::clamp((x * x + R * R - r * r) / (2 * x * R), -1.0, 1.0));
    const double k = (-x + r + R) * (x + r - R) * (x - r + R) * (x + r + R);
    return r * r * a + R * R * b - 0.5 * std::sqrt(std::max(0.0, k));
}

// The least separation within [low, high] (days), by golden section: the
// separation has a single minimum within a few hours of a full moon.
double LeastSeparation(double low, double high) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = high - g * (high - low), b = low + g * (high - low);
    double fa = EarthShadowAt(a).separation, fb = EarthShadowAt(b).separation;
    while (high - low > 1.0 / 86400.0) {
        if (fa < fb) {
            high = b;
            b = a;
            fb = fa;
            a = high - g * (high - low);
            fa = EarthShadowAt(a).separation;
        } else {
            low = a;
            a = b;
            fa = fb;
            b = low + g * (high - low);
            fb = EarthShadowAt(b).separation;
        }
    }
    return (low + high) / 2.0;
}

}  // namespace

EarthShadow EarthShadowAt(double days) {
    const double sunAu = SunDistance(days);
    const double antiSun = SunLongitude(days) - kAberration / sunAu + 180.0;
    const double parallax = MoonParallax(days);
    const double sunSemidiameter = kSunSemidiameterAt1Au / sunAu;
    const double sunParallax = kSunParallaxAt1Au / sunAu;
    EarthShadow shadow;
    shadow.separation = Separation(MoonLongitude(days), MoonLatitude(days), antiSun, 0.0);
    shadow.umbraRadius =
        kAtmosphere * (kEarthRadiusAt45 * parallax + sunParallax - sunSemidiameter);
    shadow.penumbraRadius =
        kAtmosphere * (kEarthRadiusAt45 * parallax + sunParallax + sunSemidiameter);
    shadow.moonSemidiameter = std::asin(kMoonRadiusInEarthRadii * std::sin(parallax * kRad)) / kRad;
    return shadow;
}

double UmbralMagnitude(const EarthShadow& shadow) {
    return (shadow.umbraRadius + shadow.moonSemidiameter - shadow.separation) /
           (2.0 * shadow.moonSemidiameter);
}

double PenumbralMagnitude(const EarthShadow& shadow) {
    return (shadow.penumbraRadius + shadow.moonSemidiameter - shadow.separation) /
           (2.0 * shadow.moonSemidiameter);
}

double SunVisibleFraction(double fromAxis, const EarthShadow& shadow) {
    const double width = shadow.penumbraRadius - shadow.umbraRadius;  // the Sun's diameter
    if (!(width > 0.0) || !(fromAxis >= 0.0) || fromAxis >= shadow.penumbraRadius) {
        return 1.0;
    }
    if (fromAxis <= shadow.umbraRadius) {
        return 0.0;
    }
    // Seen from the point, with the Sun's radius as the unit: the Earth's
    // disc has the radius (R_p + R_u) / (R_p - R_u) and the two centres lie
    // apart by as much as the point lies from the axis, scaled so that the
    // umbra's edge is internal and the penumbra's external contact.
    const double sun = 1.0;
    const double earth = (shadow.penumbraRadius + shadow.umbraRadius) / width;
    const double apart = (earth - sun) + 2.0 * (fromAxis - shadow.umbraRadius) / width;
    constexpr double kPi = 3.14159265358979323846;
    return std::clamp(1.0 - LensArea(sun, earth, apart) / kPi, 0.0, 1.0);
}

LunarEclipseKind LunarEclipseKindOf(double umbralMagnitude, double penumbralMagnitude) {
    if (umbralMagnitude >= 1.0) {
        return LunarEclipseKind::Total;
    }
    if (umbralMagnitude > 0.0) {
        return LunarEclipseKind::Partial;
    }
    return penumbralMagnitude > 0.0 ? LunarEclipseKind::Penumbral : LunarEclipseKind::None;
}

LunarEclipse NextLunarEclipse(double days) {
    // Greatest eclipse lies within a few hours of the full moon, so the
    // search starts with the full moon up to half a day before the instant.
    double from = days - 0.5;
    for (int lunation = 0; lunation < 20; ++lunation) {
        const double full = NextMoonPhase(from, 180.0);
        if (!std::isfinite(full)) {
            break;
        }
        from = full + 1.0;
        const double greatest = LeastSeparation(full - 0.25, full + 0.25);
        const EarthShadow shadow = EarthShadowAt(greatest);
        LunarEclipse eclipse;
        eclipse.greatest = greatest;
        eclipse.umbralMagnitude = UmbralMagnitude(shadow);
        eclipse.penumbralMagnitude = PenumbralMagnitude(shadow);
        eclipse.kind = LunarEclipseKindOf(eclipse.umbralMagnitude, eclipse.penumbralMagnitude);
        if (eclipse.kind != LunarEclipseKind::None && greatest >= days) {
            return eclipse;
        }
    }
    return LunarEclipse{};
}

LunarEclipse NextLunarEclipseKept(double days) {
    static bool kept = false;
    static double keptFrom = 0.0;
    static LunarEclipse eclipse;
    if (!kept || !(days >= keptFrom && days <= eclipse.greatest)) {
        eclipse = NextLunarEclipse(days);
        keptFrom = days;
        kept = true;
    }
    return eclipse;
}

const char* LunarEclipseKindName(LunarEclipseKind kind) {
    switch (kind) {
        case LunarEclipseKind::Penumbral:
            return "penumbral";
        case LunarEclipseKind::Partial:
            return "partial";
        case LunarEclipseKind::Total:
            return "total";
        case LunarEclipseKind::None:
            break;
    }
    return "none";
}
