#pragma once

// How the Moon's surface sends back the light that falls on it, in the sky
// view, and the Earth's shadow on it in both views. Pure functions of the
// geometry, and the drawing of the Moon's sphere with the light computed per
// vertex (instead of OpenGL's Lambert lighting).
//
// Reflectance: Lommel-Seeliger, r = f(alpha) * 2 mu0 / (mu0 + mu), with mu0
// and mu the cosines of the angles of incidence and of emergence and alpha
// the phase angle (Sun - Moon - viewer). It is 1 all over the full Moon (flat
// to the limb) and grows toward the lit limb at every other phase. The phase
// function f = A + (1 - A) exp(-alpha / alpha_s) gives the full Moon's
// opposition peak over a broad base: the full Moon is the brightest, the
// quarter and the crescent about 60 % as bright per unit of surface. The
// light rises to the lit limb toward twice that; a soft shoulder above 90 %
// of the full light keeps that thin rim (and the highlands of a full Moon)
// short of white instead of clipping it.
// Earthshine: the night side lit by the Earth, which stands at the viewer,
// so it is flat on the disc (Lommel-Seeliger with mu0 = mu); its level is
// that of the new Moon times the phase law of a Lambert sphere for the
// Earth's phase angle (180 degrees - alpha): none at full Moon.

#include <vector>

#include "ephemeris/lunar_eclipse.h"

// The phase function's base, width (radians) and the earthshine at new Moon
// (Earth full), as a share of the full Moon's brightness.
inline constexpr double kLunarPhaseBase = 0.6;
inline constexpr double kLunarPhaseWidth = 20.0 * 0.017453292519943295;
inline constexpr double kEarthshineNewMoon = 0.09;

// The colour of the picture's full light (the fixed lighting's material).
inline constexpr float kMoonWhite = 0.9978f;

// The Earth's shadow as it falls on the disc: the axis from the Moon's
// centre (screen x right, y up) and the radii, in Moon radii.
struct MoonShadow {
    bool present = false;  // the Moon touches the penumbra
    double x = 0.0, y = 0.0;
    double umbra = 0.0, penumbra = 0.0;

    bool operator==(const MoonShadow&) const = default;
};

// f(alpha), 1 at full Moon; alpha in radians.
double LunarPhaseFunction(double phaseAngle);

// 2 mu0 / (mu0 + mu): 0 where the Sun is below the local horizon (mu0 <= 0),
// 2 at the lit limb (mu = 0).
double LommelSeeliger(double mu0, double mu);

// The lunar law's shoulder: x below 0.9, rising ever slower to 1 above.
double LunarShoulder(double x);

// The night side's light at a phase angle (radians) of the Moon.
double EarthshineLevel(double phaseAngle);

// The shadow on the disc from the sky's shadow (degrees) and the Sun's
// direction in the frame whose -z axis points at the Moon (x right, y up):
// the axis lies opposite the Sun on the sky.
MoonShadow MoonShadowFor(const EarthShadow& shadow, const double sunDirection[3]);

// The light (before the Moon map) of the point of the disc with unit normal
// `normal` (x right, y up, z toward the viewer) for the Sun's unit direction
// `sun`: with `lunarLaw` the reflectance above plus `nightLevel`, otherwise
// Lambert's law plus `nightLevel` as the fixed lighting gives it (clamped
// at 1, as the fixed lighting does); the Sun's
// part dimmed by the share of the Sun seen from the point, and in the umbra
// a red-brown glow, darker toward the axis.
void MoonPointLight(bool lunarLaw, float nightLevel, const MoonShadow& shadow,
                    const double normal[3], const double sun[3], float rgb[3]);

// The umbra's glow (the Sun's light bent and reddened by the Earth's
// atmosphere) at a distance from the axis in umbra radii (0 ... 1 and over).
void UmbraGlow(double fromAxis, float rgb[3]);

// The sphere's vertices as gluSphere makes them, kept for the last size
// asked for (the scene keeps one in its shared record).
struct MoonSphereMesh {
    double radius = 0.0;
    int slices = 0, stacks = 0;
    std::vector<float> positions, normals, texels, colours;
    std::vector<unsigned int> strips;  // one quad strip per stack, 2 (slices + 1) indices each
};

// gluSphere(radius, slices, stacks) with its texture coordinates, normals
// and winding, its vertex colours from MoonPointLight under the current
// model-view matrix (a turn and a uniform scale of the eye's frame), and
// OpenGL's lighting off. The GL state is left as it was.
void DrawLitMoonSphere(MoonSphereMesh& mesh, bool lunarLaw, float nightLevel,
                       const MoonShadow& shadow, const double sunDirection[3], double radius,
                       int slices, int stacks);
