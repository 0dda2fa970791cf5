/*
 * Generates and animates the star field in sceneShared.stars with std::rand. CreateStarField
 * scatters the twinkling stars and parks the flare star. Each StarAnimationStep advances the
 * clock, recomputes every twinkle and runs the flare through its 8-unit cycle. StarFieldNoteDrawn
 * supplies the seed for the flare's next position.
 */
#include "scene/star_field.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "scene/scene_shared.h"

namespace {

// A random integer 0 ... 999.
int Random1000() {
    return std::rand() % 1000;
}

}  // namespace

void CreateStarField() {
    StarField& field = sceneShared.stars;
    field = StarField{};
    for (int32_t i = 0; i < kTwinkleStars; ++i) {
        // Positions run over 0 ... 0.999 of the world, such as 0 ... 124.875 across.
        field.x[i] = Random1000() * sceneShared.state.worldWidth * 0.001;
        field.y[i] = Random1000() * sceneShared.state.worldHeight * 0.001;
        field.size[i] = Random1000() * 0.0008 + 0.2;
        field.base[i] = Random1000() * 0.0004;
        field.phase[i] = Random1000() * 0.01;
        field.brightness[i] = 1.0;
        // The random value rand % 4 - 2 runs over -2 ... 1, so angles are -90, -45, 0 or 45
        // degrees.
        field.angle[i] = (std::rand() % 4 - 2) * 45.0;
    }
    for (int32_t j = 0; j < kFlareStars; ++j) {
        // Parked here until the first repositioning.
        field.x[kTwinkleStars + j] = 20;
        field.y[kTwinkleStars + j] = 30;
    }
}

void StarFieldNoteDrawn(int64_t second) {
    sceneShared.stars.flareSeed = static_cast<unsigned>(second);
    sceneShared.stars.flareSeedPending = true;
}

double TwinkleBrightness(double base, double phase, double clock) {
    // With base 0.2 the brightness swings from 1 down to 0.2. The cosine's argument completes a
    // cycle every 0.4 of clock.
    return base + (1 - base) / 2 * (1 + std::cos((10 * clock + phase) * std::numbers::pi / 2));
}

void StarAnimationStep() {
    StarField& field = sceneShared.stars;
    field.animationClock += 0.015;
    const double clock = field.animationClock;
    for (int32_t i = 0; i < kTwinkleStars; ++i) {
        field.brightness[i] = TwinkleBrightness(field.base[i], field.phase[i], clock);
    }
    // The flare takes clock 0 ... 2 of every 8, about 133 of 533 steps. At m = 1 the size reaches
    // 12 and alpha reaches 1. The start at -0.2 gives a negative m, and with flareRepositioned
    // initially true nothing moves before the first flare.
    const double m = std::fmod(clock, 8.0);
    if (m >= 0 && m <= 2) {
        const double c = std::cos(std::numbers::pi * m);
        field.flareSize = 6 - 6 * c;
        field.flareAlpha = 0.5 - 0.5 * c;
        field.flareRepositioned = false;
    } else if (!field.flareRepositioned) {
        if (field.flareSeedPending) {
            // Reseeding changes every later std::rand result in the process, not only the flare's.
            std::srand(field.flareSeed);
            field.flareSeedPending = false;
        }
        for (int32_t j = 0; j < kFlareStars; ++j) {
            field.x[kTwinkleStars + j] = Random1000() * sceneShared.state.worldWidth * 0.001;
            field.y[kTwinkleStars + j] = Random1000() * sceneShared.state.worldHeight * 0.001;
        }
        field.flareRepositioned = true;
    }
}
