/*
 * Finds the bounding box of every pixel with a channel above kBright and takes half its longer
 * side as the Moon's radius. It then resamples a square of `side` pixels covering a slightly
 * larger disc centred on that box. Each icon pixel averages a kSamples x kSamples grid of
 * subsamples and drops those outside the disc, so the share that falls inside becomes alpha. The
 * returned vector is empty when no pixel passes or `side` <= 0.
 */
#include "tools/moon_icon.h"

#include <algorithm>
#include <cmath>

namespace {

// A pixel counts as the Moon's when one channel passes this (the sky is black).
constexpr int kBright = 40;
// The dark disc behind the Moon, a little larger than the Moon itself.
constexpr double kDiscMargin = 1.06;
constexpr uint8_t kDisc[3] = {16, 20, 34};
// Subsamples per axis, 16 per icon pixel, so alpha moves in steps of 255/16.
constexpr int kSamples = 4;

}  // namespace

std::vector<uint8_t> MoonIconFromFrame(const std::vector<uint8_t>& rgba, int32_t width,
                                       int32_t height, int32_t side) {
    // The sentinels start past the frame, so `right` stays -1 only when no pixel passes.
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // `rgba` must hold width * height * 4 bytes; this is not checked.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                      static_cast<size_t>(x)) *
                                     4];
            if (std::max({p[0], p[1], p[2]}) > kBright) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0 || side <= 0) {
        return {};
    }
    // The +1 puts the centre between pixels: left 10 and right 19 give 15.0, the edge shared by
    // columns 14 and 15, which matches the floor used when sampling.
    const double centreX = (left + right + 1) / 2.0;
    const double centreY = (top + bottom + 1) / 2.0;
    // The longer side sets the radius: a 10 x 12 box gives 6.
    const double moon = std::max(right - left + 1, bottom - top + 1) / 2.0;
    const double disc = moon * kDiscMargin;
    // For example, disc 53 and side 32 give 106 / 32 = 3.3125.
    const double scale = 2 * disc / side;  // frame pixels per icon pixel

    std::vector<uint8_t> icon(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 0);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            double sum[3] = {0, 0, 0};
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The subsample's offset from the disc centre, in frame pixels, from -disc to
                    // +disc.
                    const double fx = (x + (sx + 0.5) / kSamples) * scale - disc;
                    const double fy = (y + (sy + 0.5) / kSamples) * scale - disc;
                    if (fx * fx + fy * fy > disc * disc) {
                        continue;
                    }
                    const auto px = static_cast<int32_t>(std::floor(centreX + fx));
                    const auto py = static_cast<int32_t>(std::floor(centreY + fy));
                    // Samples past the frame edge read as black and are then raised to the disc
                    // colour.
                    const bool inFrame = px >= 0 && py >= 0 && px < width && py < height;
                    for (int c = 0; c < 3; ++c) {
                        const uint8_t drawn =
                            inFrame ? rgba[(static_cast<size_t>(py) * static_cast<size_t>(width) +
                                            static_cast<size_t>(px)) *
                                               4 +
                                           static_cast<size_t>(c)]
                                    : 0;
                        // Each channel is floored at the disc colour, so dark sky inside the disc
                        // shows as the disc.
                        sum[c] += std::max(drawn, kDisc[c]);
                    }
                    ++inside;
                }
            }
            uint8_t* out = &icon[(static_cast<size_t>(y) * static_cast<size_t>(side) +
                                  static_cast<size_t>(x)) *
                                 4];
            // The icon starts zeroed, so a pixel with no subsample in the disc stays transparent
            // black.
            if (inside == 0) {
                continue;  // transparent
            }
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<uint8_t>(std::lround(sum[c] / inside));
            }
            // For example, 12 of 16 subsamples inside give lround(191.25) = 191.
            out[3] = static_cast<uint8_t>(
                std::lround(255.0 * inside / static_cast<double>(kSamples * kSamples)));
        }
    }
    return icon;
}
