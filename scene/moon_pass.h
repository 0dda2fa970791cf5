#pragma once

#include "ephemeris/sky_report.h"
#include "scene/moon_photometry.h"

class GLUquadric;

// How the Moon's sphere lies under the view and how bright its night side
// is, how its surface reflects, how large it is and the Earth's shadow on
// it. Together with the Sun's direction, the mode and the textures, these
// are all the Moon's picture depends on (a cache of the picture keys on
// them). The defaults draw lunar north up, the near side's centre facing
// the viewer, the night side at 8 %, Lambert's law and today's size.
struct MoonView {
    double faceTurn = 0.0;            // degrees about the line of sight, counterclockwise
    double librationLongitude = 0.0;  // selenographic point facing the viewer, degrees
    double librationLatitude = 0.0;
    float nightLevel = 0.08f;  // ambient light of the night side
    bool lunarLaw = false;     // the lunar reflectance (moon_photometry) instead of Lambert's
    double sizeScale = 1.0;    // the disc's size against today's (the mean distance's)
    MoonShadow shadow;         // the Earth's shadow when the Moon touches it

    bool operator==(const MoonView&) const = default;
};

// The night side's light of the north-up picture.
inline constexpr float kNightLevelFullMoon = 0.08f;

// The Moon's mean distance, at which the sky view draws it at today's size.
inline constexpr double kMoonMeanDistanceKm = 384400.0;

// The view for the report: the defaults when skyView is off, with the
// Earth's shadow during a lunar eclipse; with skyView the face turned for
// the observer's sky, the sphere turned by the libration, the lunar
// reflectance, the earthshine by the Earth's phase and the size by the
// distance as well.
MoonView MoonViewFor(const SkyReport& report, bool skyView);

// Draws the Moon lit from `sunDirection` (the Sun in the frame whose -z axis
// points at the Moon, x right, y up; a far point, about 1e19 away), with the
// Moon map when there is one and, in full screen, the limb glow.
// With `intoLayer` the pass draws onto a transparent target and keeps there
// premultiplied colour and coverage (the blend of the alpha channel is
// "over"), so that the target laid over a scene gives what drawing the Moon
// over that scene gives. `view` turns the sphere and sets the night side.
void MoonPass(GLUquadric* quadric, const double sunDirection[3], bool intoLayer = false,
              const MoonView& view = MoonView{});

// Radius of the Moon sphere and of the limb-glow sphere, world units.
double MoonRadius();
double MoonGlowRadius();
// Centre of both spheres, world units.
void MoonCentre(double centre[3]);
