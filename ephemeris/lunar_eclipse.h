#pragma once

// The Earth's shadow at the Moon and the lunar eclipses it makes.
//
// The shadow is the cone of the Earth lit by the Sun, cut at the Moon's
// distance, with the customary enlargement of its radii by 1/50 for the
// Earth's atmosphere (Chauvenet's rule, as the eclipse canons use it):
//   umbra    = 1.02 (0.998340 pi_moon + pi_sun - s_sun)
//   penumbra = 1.02 (0.998340 pi_moon + pi_sun + s_sun)
// with the horizontal parallaxes pi (0.998340 takes the Earth's radius at
// latitude 45 degrees rather than the equator's) and the Sun's semidiameter
// s_sun. The axis points away from the Sun's apparent place (the geometric
// place of the series less the annual aberration, 20.4898" / r). Day counts
// are those of the rest of the ephemeris: universal time taken as dynamical
// time, so the instants run late by delta T (about 70 s in the 2020s).

struct EarthShadow {
    double separation = 0.0;        // Moon's centre from the shadow's axis, degrees (geocentric)
    double umbraRadius = 0.0;       // degrees
    double penumbraRadius = 0.0;    // degrees
    double moonSemidiameter = 0.0;  // degrees
};

// The shadow and the Moon at a day count since J2000.0.
EarthShadow EarthShadowAt(double days);

// The share of the Moon's diameter inside the umbra (umbral magnitude) or
// the penumbra, along the line through the shadow's axis: (R + s - d) / 2s.
// Negative when the Moon misses that shadow.
double UmbralMagnitude(const EarthShadow& shadow);
double PenumbralMagnitude(const EarthShadow& shadow);

// The share of the Sun's disc (by area) seen from a point of the Moon that
// lies `fromAxis` degrees (geocentric) from the shadow's axis: 0 in the
// umbra, 1 outside the penumbra, in between as much of the Sun as the
// Earth's (enlarged) disc leaves uncovered.
double SunVisibleFraction(double fromAxis, const EarthShadow& shadow);

enum class LunarEclipseKind { None = 0, Penumbral, Partial, Total };

struct LunarEclipse {
    LunarEclipseKind kind = LunarEclipseKind::None;
    double greatest = 0.0;            // day count of the least separation
    double umbralMagnitude = 0.0;     // at greatest eclipse
    double penumbralMagnitude = 0.0;  // at greatest eclipse
};

// The kind an eclipse with these magnitudes is.
LunarEclipseKind LunarEclipseKindOf(double umbralMagnitude, double penumbralMagnitude);

// The first lunar eclipse whose greatest eclipse falls at or after the day
// count (kind None when none is found within 20 lunations, which does not
// happen: eclipse seasons are under six months apart).
LunarEclipse NextLunarEclipse(double days);

// The same, with the last search kept while the day count lies between the
// instant it was made for and that eclipse's greatest eclipse (no other
// eclipse can come first there): for callers that ask every frame.
LunarEclipse NextLunarEclipseKept(double days);

// "penumbral", "partial", "total" or "none".
const char* LunarEclipseKindName(LunarEclipseKind kind);
