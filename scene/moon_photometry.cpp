/*
 * Computes the Moon's light per vertex and draws its sphere with it. BuildMesh keeps a
 * gluSphere-like vertex set in the caller's MoonSphereMesh and rebuilds it only when the radius,
 * slices or stacks change. On each draw, DrawLitMoonSphere turns every stored normal into the
 * eye's frame by the current model-view matrix and fills the colour array through MoonPointLight.
 * MoonPointLight adds the night level to a day term (Lambert's law, or LunarPhaseFunction times
 * LommelSeeliger) and, during an eclipse, weights it by the share of the Sun seen and UmbraGlow.
 * MoonShadowFor turns the sky's shadow into the Moon-radius disc that MoonPointLight reads.
 */
#include "scene/moon_photometry.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A call with the same radius, slices and stacks returns at once, so a Moon drawn at one size
// keeps its vertices; only the colours are rewritten on each draw. A fresh mesh has radius 0 and
// sizes 0, so the first real request always builds.
void BuildMesh(MoonSphereMesh& mesh, double radius, int slices, int stacks) {
    if (mesh.radius == radius && mesh.slices == slices && mesh.stacks == stacks) {
        return;
    }
    mesh = MoonSphereMesh{};
    mesh.radius = radius;
    mesh.slices = slices;
    mesh.stacks = stacks;
    // The grid has (stacks + 1) rows of (slices + 1) vertices, because the seam column is doubled
    // so that its u can reach 1. For example, 32 slices and 16 stacks give 17 x 33 = 561 vertices.
    const size_t count = static_cast<size_t>(stacks + 1) * static_cast<size_t>(slices + 1);
    mesh.positions.reserve(3 * count);
    mesh.normals.reserve(3 * count);
    mesh.texels.reserve(2 * count);
    mesh.colours.resize(4 * count, 1.0f);
    const float drho = static_cast<float>(kPi) / static_cast<float>(stacks);
    const float dtheta = 2.0f * static_cast<float>(kPi) / static_cast<float>(slices);
    for (int i = 0; i <= stacks; ++i) {
        const float rho = static_cast<float>(i) * drho;
        for (int j = 0; j <= slices; ++j) {
            // The last column takes angle 0 instead of slices * dtheta, so its position and normal
            // equal column 0's exactly and the seam closes without float drift.
            const float theta = j == slices ? 0.0f : static_cast<float>(j) * dtheta;
            // rho runs from the +z pole (i = 0) to the -z pole. theta 0 points along +y and turns
            // toward -x.
            const float x = -std::sin(theta) * std::sin(rho);
            const float y = std::cos(theta) * std::sin(rho);
            const float z = std::cos(rho);
            mesh.normals.insert(mesh.normals.end(), {x, y, z});
            const float r = static_cast<float>(radius);
            mesh.positions.insert(mesh.positions.end(), {x * r, y * r, z * r});
            // u follows the column. v runs from 1 at the +z pole to 0 at the -z pole.
            mesh.texels.insert(mesh.texels.end(),
                               {static_cast<float>(j) / static_cast<float>(slices),
                                1.0f - static_cast<float>(i) / static_cast<float>(stacks)});
        }
    }
    // Each stack's strip alternates a vertex of row i with the one below it in row i + 1, giving 2
    // (slices + 1) indices. DrawLitMoonSphere draws each strip with that count and offset.
    const unsigned int row = static_cast<unsigned int>(slices + 1);
    for (unsigned int i = 0; i < static_cast<unsigned int>(stacks); ++i) {
        for (unsigned int j = 0; j < row; ++j) {
            mesh.strips.push_back(i * row + j);
            mesh.strips.push_back((i + 1) * row + j);
        }
    }
}

}  // namespace

double LunarPhaseFunction(double phaseAngle) {
    if (std::isnan(phaseAngle)) {
        return 1.0;
    }
    // NaN gives the full Moon's 1. Otherwise the sign is dropped and the angle held to 0 ... pi.
    // Example: alpha = 90 degrees is 4.5 widths, so 0.6 + 0.4 e^-4.5 ≈ 0.604.
    const double alpha = std::clamp(std::fabs(phaseAngle), 0.0, kPi);
    return kLunarPhaseBase + (1.0 - kLunarPhaseBase) * std::exp(-alpha / kLunarPhaseWidth);
}

double LommelSeeliger(double mu0, double mu) {
    // Written as a negated comparison so that a NaN mu0 also gives 0. mu is held at 0 or above.
    // Example: mu0 = mu = 0.5 gives 1, and mu0 = 0.5 with mu = 0 gives 2.
    if (!(mu0 > 0.0)) {
        return 0.0;
    }
    return 2.0 * mu0 / (mu0 + std::max(mu, 0.0));
}

double LunarShoulder(double x) {
    constexpr double kKnee = 0.9;
    // Above the knee the curve starts with slope 1, so value and slope are continuous there, and
    // it approaches 1 from below. Example: x = 1 gives 0.9 + 0.1 (1 - e^-1) ≈ 0.963.
    return x <= kKnee ? x : kKnee + (1.0 - kKnee) * (1.0 - std::exp(-(x - kKnee) / (1.0 - kKnee)));
}

double EarthshineLevel(double phaseAngle) {
    if (!std::isfinite(phaseAngle)) {
        return 0.0;
    }
    // The Earth's phase angle seen from the Moon and the phase law of a
    // Lambert sphere, 1 when the Earth is full.
    const double earth = kPi - std::clamp(std::fabs(phaseAngle), 0.0, kPi);
    // Example: at full Moon (alpha 0) earth = pi and the law is (0 + 0) / pi = 0. At new Moon
    // (alpha pi) earth = 0 and the law is pi / pi = 1, so the whole kEarthshineNewMoon applies.
    const double lambert = (std::sin(earth) + (kPi - earth) * std::cos(earth)) / kPi;
    return kEarthshineNewMoon * std::max(0.0, lambert);
}

MoonShadow MoonShadowFor(const EarthShadow& shadow, const double sunDirection[3]) {
    MoonShadow disc;
    const double s = shadow.moonSemidiameter;
    // No shadow is returned when the semidiameter is not positive or is NaN, when the separation
    // is not finite, or when the centres lie at least penumbraRadius + s apart, which puts the
    // disc wholly outside the penumbra.
    if (!(s > 0.0) || !std::isfinite(shadow.separation) ||
        !(shadow.separation < shadow.penumbraRadius + s)) {
        return disc;
    }
    // The anti-Sun point's offset from the Moon on the sky, in the
    // direction of its tangent components.
    const double away = std::hypot(sunDirection[0], sunDirection[1]);
    // Dividing by the semidiameter turns degrees into Moon radii. Example: a separation of 0.5
    // degrees with s = 0.25 puts the axis 2 radii from the centre.
    const double reach = shadow.separation / s;
    disc.present = true;
    // When the Sun lies straight along z, away is 0 and the axis is put at the disc's centre.
    disc.x = away > 0.0 ? -sunDirection[0] / away * reach : 0.0;
    disc.y = away > 0.0 ? -sunDirection[1] / away * reach : 0.0;
    disc.umbra = shadow.umbraRadius / s;
    disc.penumbra = shadow.penumbraRadius / s;
    return disc;
}

void UmbraGlow(double fromAxis, float rgb[3]) {
    // Red-brown at the umbra's edge, about half as bright at its centre.
    constexpr float kEdge[3] = {0.44f, 0.21f, 0.09f};
    constexpr float kCentre[3] = {0.17f, 0.065f, 0.025f};
    // Past the edge, t stays 1, so the edge colour holds. The squared t keeps the colour near the
    // centre's over much of the umbra: t = 0.5 goes only a quarter of the way to the edge.
    const float t = static_cast<float>(std::clamp(fromAxis, 0.0, 1.0));
    for (int c = 0; c < 3; ++c) {
        rgb[c] = kCentre[c] + (kEdge[c] - kCentre[c]) * t * t;
    }
}

void MoonPointLight(bool lunarLaw, float nightLevel, const MoonShadow& shadow,
                    const double normal[3], const double sun[3], float rgb[3]) {
    // The viewer lies along +z, so sun[2] is the cosine of the phase angle and normal[2] is mu.
    const double mu0 = normal[0] * sun[0] + normal[1] * sun[1] + normal[2] * sun[2];
    const double day = lunarLaw ? LunarPhaseFunction(std::acos(std::clamp(sun[2], -1.0, 1.0))) *
                                      LommelSeeliger(mu0, normal[2])
                                : std::max(0.0, mu0);
    double seen = 1.0;
    float glow[3] = {0.0f, 0.0f, 0.0f};
    if (shadow.present) {
        // fromAxis is the distance, in Moon radii, of the point's projection on the disc from the
        // shadow axis, the same unit as both radii.
        const double fromAxis = std::hypot(normal[0] - shadow.x, normal[1] - shadow.y);
        EarthShadow inDisc;
        inDisc.umbraRadius = shadow.umbra;
        inDisc.penumbraRadius = shadow.penumbra;
        seen = SunVisibleFraction(fromAxis, inDisc);
        // With no umbra the glow stays black and the division is skipped.
        if (shadow.umbra > 0.0) {
            UmbraGlow(fromAxis / shadow.umbra, glow);
        }
    }
    for (int c = 0; c < 3; ++c) {
        // The glow fills only what the shadow takes away, so at seen = 1 it adds nothing.
        // Lambert's path clamps at 1 after the white scale; the lunar path runs through the
        // shoulder instead.
        const double light = nightLevel + day * seen + glow[c] * (1.0 - seen);
        rgb[c] = lunarLaw ? static_cast<float>(kMoonWhite * LunarShoulder(light))
                          : std::min(1.0f, kMoonWhite * static_cast<float>(light));
    }
}

void DrawLitMoonSphere(MoonSphereMesh& mesh, bool lunarLaw, float nightLevel,
                       const MoonShadow& shadow, const double sunDirection[3], double radius,
                       int slices, int stacks) {
    BuildMesh(mesh, radius, slices, stacks);
    // The sphere's frame in the eye's: the model-view's turn, its scale
    // taken out (the eye's frame is the world's, turned by nothing).
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double turn[3][3];
    // Dividing each column by its length removes any scale and leaves only the turn. A zero-length
    // column gives zeros.
    for (int column = 0; column < 3; ++column) {
        const double length =
            std::sqrt(m[4 * column] * m[4 * column] + m[4 * column + 1] * m[4 * column + 1] +
                      m[4 * column + 2] * m[4 * column + 2]);
        for (int r = 0; r < 3; ++r) {
            turn[r][column] = length > 0.0 ? m[4 * column + r] / length : 0.0;
        }
    }
    // A direction that is no direction lights the Moon from the viewer.
    const double length =
        std::sqrt(sunDirection[0] * sunDirection[0] + sunDirection[1] * sunDirection[1] +
                  sunDirection[2] * sunDirection[2]);
    // A zero, infinite or NaN length falls back to (0, 0, 1): the Sun behind the viewer, a full
    // Moon.
    const bool usable = length > 0.0 && std::isfinite(length);
    const double sun[3] = {usable ? sunDirection[0] / length : 0.0,
                           usable ? sunDirection[1] / length : 0.0,
                           usable ? sunDirection[2] / length : 1.0};
    const size_t count = mesh.normals.size() / 3;
    for (size_t k = 0; k < count; ++k) {
        const float* n = &mesh.normals[3 * k];
        double eye[3];
        for (int r = 0; r < 3; ++r) {
            eye[r] = turn[r][0] * n[0] + turn[r][1] * n[1] + turn[r][2] * n[2];
        }
        // MoonPointLight writes only the three colour channels, so each vertex's alpha keeps the 1
        // it got when the mesh was built.
        MoonPointLight(lunarLaw, nightLevel, shadow, eye, sun, &mesh.colours[4 * k]);
    }

    // These pushes let the pops at the end restore lighting and the client-array state.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
    glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, mesh.texels.data());
    glColorPointer(4, GL_FLOAT, 0, mesh.colours.data());
    // Each stack's strip starts 2 (slices + 1) indices past the previous one, the layout BuildMesh
    // made for these same slices.
    const GLsizei perStrip = 2 * (slices + 1);
    for (int i = 0; i < stacks; ++i) {
        glDrawElements(GL_QUAD_STRIP, perStrip, GL_UNSIGNED_INT,
                       mesh.strips.data() + static_cast<size_t>(i) * static_cast<size_t>(perStrip));
    }
    glPopClientAttrib();
    glPopAttrib();
}
