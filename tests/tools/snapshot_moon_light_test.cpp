// How the Moon is lit, measured on snapshots of the untextured Moon (its
// grey is the light alone): the lunar reflectance and the earthshine of the
// sky view, the Earth's shadow in both views at the eclipses of 2026, and
// the disc's size by the distance. The figures are printed for the record
// (docs/scene.md).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "ephemeris/lunar_eclipse.h"
#include "ephemeris/moon_phases.h"
#include "ephemeris/sky_report.h"
#include "ephemeris/time_base.h"
#include "scene/moon_pass.h"
#include "tests/ephemeris/sky_test_support.h"
#include "tests/tools/snapshot_runner.h"

namespace {

constexpr double kCentreColumn = 640, kCentreRow = 512;
constexpr double kRadius = 38.25 * 10.24;  // today's disc at 1280 x 1024, pixels
constexpr double kPi = 3.14159265358979323846;

struct Place {
    double latitude, longitude;
};
constexpr Place kSydney{-33.87, 151.21};
constexpr Place kHonolulu{21.31, -157.86};
constexpr Place kMexicoCity{19.43, -99.13};

double DaysOf(int year, int month, int day) {
    return DaysSinceJ2000(skytest::DayRecord(year, month, day, 0.0));
}

// The instant to the second, as --at takes it.
std::string Instant(double days) {
    const std::time_t value = static_cast<std::time_t>(TimeValueFromDays(days + 0.5 / 86400.0));
    std::tm broken{};
    gmtime_r(&value, &broken);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &broken);
    return text;
}

SkyReport ReportAt(double days, Place place) {
    Observer here;
    here.latitude = place.latitude;
    here.longitude = place.longitude;
    SkyReport report;
    UpdateSkyReport(report, here, CivilTimeFromTimeValue(TimeValueFromDays(days + 0.5 / 86400.0)),
                    [](double) { return 0.0; });
    return report;
}

// A drawn picture with the disc's place and the Sun's direction on it.
struct Picture {
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    double radius = kRadius;
    double sunX = 0, sunY = 0;  // the Sun's direction on the screen, unit
    MoonView view;

    // Pixels of the disc within `inner` ... `outer` radii and, when
    // `sector` is below 180, within that many degrees of the direction.
    template <typename Visit>
    void ForDisc(double inner, double outer, double direction, double sector, Visit visit) const {
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                const double dx = column + 0.5 - kCentreColumn, dy = kCentreRow - (row + 0.5);
                const double r = std::hypot(dx, dy) / radius;
                if (r < inner || r >= outer) {
                    continue;
                }
                double gap = std::atan2(dy, dx) * 180 / kPi - direction;
                gap = std::remainder(gap, 360.0);
                if (std::fabs(gap) > sector) {
                    continue;
                }
                const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) +
                                  static_cast<size_t>(column)) *
                                 4;
                visit(r, dx / radius, dy / radius, rgba[i], rgba[i + 1], rgba[i + 2]);
            }
        }
    }
    double SunAngle() const { return std::atan2(sunY, sunX) * 180 / kPi; }
};

class MoonLight : public Snapshot {
  protected:
    Picture DrawAt(double days, Place place, const std::string& options) {
        Picture picture;
        char arguments[200];
        std::snprintf(arguments, sizeof arguments,
                      "--at %s --lat %.4f --lon %.4f --no-stars --no-text --texture null %s",
                      Instant(days).c_str(), place.latitude, place.longitude, options.c_str());
        EXPECT_TRUE(Draw(arguments, picture.rgba, picture.width, picture.height)) << arguments;
        const SkyReport report = ReportAt(days, place);
        picture.view = MoonViewFor(report, options.find("--sky-view") != std::string::npos);
        picture.radius = kRadius * picture.view.sizeScale;
        double sun[3];
        SunInMoonFrame(report, sun[0], sun[1], sun[2]);
        const double across = std::hypot(sun[0], sun[1]);
        picture.sunX = sun[0] / across;
        picture.sunY = sun[1] / across;
        return picture;
    }
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

double GreyOf(uint8_t r, uint8_t g, uint8_t b) {
    return (r + g + b) / 3.0;
}

// The lit part's core: the 90th percentile of the pixels brighter than
// twice the night side (and than 12 grey levels).
double LitCore(const Picture& p, double night) {
    std::vector<double> lit;
    p.ForDisc(0.0, 0.97, 0, 180, [&](double, double, double, uint8_t r, uint8_t g, uint8_t b) {
        const double grey = GreyOf(r, g, b);
        if (grey > std::max(2 * night, 12.0)) {
            lit.push_back(grey);
        }
    });
    return Percentile(lit, 0.9);
}

// The night side: the median of a patch half a radius from the centre,
// opposite the Sun.
double NightSide(const Picture& p) {
    std::vector<double> night;
    p.ForDisc(0.4, 0.6, p.SunAngle() + 180, 10,
              [&](double, double, double, uint8_t r, uint8_t g, uint8_t b) {
                  night.push_back(GreyOf(r, g, b));
              });
    return Percentile(night, 0.5);
}

double MeanGrey(const Picture& p, double inner, double outer) {
    double sum = 0;
    int count = 0;
    p.ForDisc(inner, outer, 0, 180, [&](double, double, double, uint8_t r, uint8_t g, uint8_t b) {
        sum += GreyOf(r, g, b);
        ++count;
    });
    return count > 0 ? sum / count : 0.0;
}

// The full Moon flat to the limb and near white without clipping; the
// crescent's lit core close to the full Moon's; along the line to the Sun
// the brightest ring at the limb, at every phase from a thin crescent to
// a day before full.
TEST_F(MoonLight, LunarReflectance) {
    const double full = NextMoonPhase(DaysOf(2027, 1, 10), 180.0);
    const Picture fullMoon = DrawAt(full, kSydney, "--sky-view");
    const double centre = MeanGrey(fullMoon, 0.0, 0.3);
    const double limb = MeanGrey(fullMoon, 0.90, 0.95);
    std::printf("full Moon: centre %.1f, limb %.1f, limb / centre %.3f\n", centre, limb,
                limb / centre);
    EXPECT_GE(limb / centre, 0.85);
    int brightest = 0;
    fullMoon.ForDisc(0, 1, 0, 180, [&](double, double, double, uint8_t r, uint8_t, uint8_t) {
        brightest = std::max<int>(brightest, r);
    });
    EXPECT_GE(brightest, 240);
    EXPECT_LE(brightest, 254);

    const double newMoon = NextMoonPhase(DaysOf(2027, 1, 1), 0.0);
    const Picture crescent = DrawAt(newMoon + 4.0, kSydney, "--sky-view");
    const double core = LitCore(crescent, NightSide(crescent));
    const double fullCore = LitCore(fullMoon, 0);
    std::printf("4-day crescent: lit core %.1f, full %.1f, ratio %.3f\n", core, fullCore,
                core / fullCore);
    EXPECT_GE(core / fullCore, 0.72);
    EXPECT_LE(core / fullCore, 1.0);

    // The terminator: along the line to the Sun, from the night side
    // toward the lit limb, the rise from 10 % to 50 % of the light above
    // the night side, in radii. The geometry alone gives about 0.2.
    std::vector<double> line(100, 0.0), lineCount(100, 0.0);
    const double sx = crescent.sunX, sy = crescent.sunY;
    crescent.ForDisc(0.0, 0.99, 0, 180,
                     [&](double, double x, double y, uint8_t r, uint8_t g, uint8_t b) {
                         if (std::fabs(x * sy - y * sx) < 0.05) {
                             const size_t bin = static_cast<size_t>((x * sx + y * sy + 1) * 50);
                             line[std::min<size_t>(bin, 99)] += GreyOf(r, g, b);
                             lineCount[std::min<size_t>(bin, 99)] += 1;
                         }
                     });
    const double night = NightSide(crescent);
    double top = 0;
    for (size_t bin = 0; bin < 100; ++bin) {
        top = std::max(top, lineCount[bin] > 0 ? line[bin] / lineCount[bin] - night : 0.0);
    }
    double tenth = -1, half = -1;
    for (size_t bin = 0; bin < 100; ++bin) {
        const double level = lineCount[bin] > 0 ? (line[bin] / lineCount[bin] - night) / top : 0.0;
        if (tenth < 0 && level >= 0.1) {
            tenth = static_cast<double>(bin) / 50.0;
        }
        if (half < 0 && level >= 0.5) {
            half = static_cast<double>(bin) / 50.0;
        }
    }
    std::printf("4-day crescent: terminator's rise from 10 %% to 50 %% over %.2f radii\n",
                half - tenth);
    EXPECT_LT(half - tenth, 0.35);

    for (double age : {3.0, 5.0, 7.4, 10.0, 13.0}) {
        SCOPED_TRACE("age " + std::to_string(age));
        const Picture p = DrawAt(newMoon + age, kSydney, "--sky-view");
        // Mean grey in rings of 2 % of the radius within 20 degrees of the
        // direction of the Sun.
        std::vector<double> sum(50, 0.0), count(50, 0.0);
        p.ForDisc(0.0, 0.99, p.SunAngle(), 20,
                  [&](double r, double, double, uint8_t red, uint8_t g, uint8_t b) {
                      const size_t ring = static_cast<size_t>(r * 50);
                      sum[ring] += GreyOf(red, g, b);
                      count[ring] += 1;
                  });
        size_t best = 0;
        for (size_t ring = 0; ring < sum.size(); ++ring) {
            if (count[ring] > 0 && sum[ring] / count[ring] > sum[best] / count[best] + 0.5) {
                best = ring;
            }
        }
        std::printf("age %4.1f: brightest ring at %.2f of the radius\n", age,
                    (static_cast<double>(best) + 0.5) / 50);
        EXPECT_GE(best, 45u);
    }
}

// The night side: at a 4-day crescent 5 ... 12 % of the lit core, falling
// with the Earth's phase toward full Moon.
TEST_F(MoonLight, EarthshineByTheEarthsPhase) {
    const double newMoon = NextMoonPhase(DaysOf(2027, 1, 1), 0.0);
    const Picture crescent = DrawAt(newMoon + 4.0, kSydney, "--sky-view");
    const double night = NightSide(crescent);
    const double ratio = night / LitCore(crescent, night);
    std::printf("4-day crescent: night %.1f, night / lit core %.3f\n", night, ratio);
    EXPECT_GE(ratio, 0.05);
    EXPECT_LE(ratio, 0.12);
    double previous = night;
    for (double age : {7.4, 10.0}) {
        SCOPED_TRACE("age " + std::to_string(age));
        const double level = NightSide(DrawAt(newMoon + age, kSydney, "--sky-view"));
        std::printf("age %4.1f: night %.1f\n", age, level);
        EXPECT_LT(level, previous);
        previous = level;
    }
    // None at full Moon.
    EXPECT_LT(MoonViewFor(ReportAt(NextMoonPhase(newMoon, 180.0), kSydney), true).nightLevel,
              0.5f / 255);
}

// Greatest eclipse of the total eclipse of 2026-03-03 (Honolulu, the Moon
// high) and of the partial one of 2026-08-28 (Mexico City), in both views:
// the darkness lies toward the shadow's axis, the umbra is red-brown and
// dark; a day before and after, the full Moon is untouched.
TEST_F(MoonLight, LunarEclipsesInBothViews) {
    struct Case {
        const char* name;
        double from;
        Place place;
        LunarEclipseKind kind;
    } const cases[] = {
        {"total", DaysOf(2026, 3, 1), kHonolulu, LunarEclipseKind::Total},
        {"partial", DaysOf(2026, 8, 20), kMexicoCity, LunarEclipseKind::Partial},
    };
    for (const Case& c : cases) {
        const LunarEclipse eclipse = NextLunarEclipse(c.from);
        ASSERT_EQ(eclipse.kind, c.kind) << c.name;
        for (const char* options : {"", "--sky-view"}) {
            SCOPED_TRACE(std::string(c.name) + " " + options);
            const Picture dark = DrawAt(eclipse.greatest, c.place, options);
            ASSERT_TRUE(dark.view.shadow.present);
            const Picture before = DrawAt(eclipse.greatest - 1.0, c.place, options);
            const Picture after = DrawAt(eclipse.greatest + 1.0, c.place, options);
            EXPECT_FALSE(before.view.shadow.present);
            EXPECT_FALSE(after.view.shadow.present);
            if (options[0] == '\0') {
                // Outside the shadow the default view is its old self.
                EXPECT_TRUE(before.view == MoonView{});
                EXPECT_TRUE(after.view == MoonView{});
            }
            const double fullMean = MeanGrey(before, 0.0, 0.95);

            // The umbra's part of the disc: its colour and level.
            const MoonShadow& s = dark.view.shadow;
            double red = 0, green = 0, blue = 0;
            int count = 0;
            // Where the light is lost: the centroid of the loss against the
            // full Moon a day before.
            double lossX = 0, lossY = 0;
            dark.ForDisc(0.0, 0.95, 0, 180,
                         [&](double, double x, double y, uint8_t r, uint8_t g, uint8_t b) {
                             if (std::hypot(x - s.x, y - s.y) < 0.95 * s.umbra) {
                                 red += r;
                                 green += g;
                                 blue += b;
                                 ++count;
                             }
                             const double loss = fullMean - GreyOf(r, g, b);
                             lossX += loss * x;
                             lossY += loss * y;
                         });
            ASSERT_GT(count, 1000);
            red /= count;
            green /= count;
            blue /= count;
            const double umbraMean = (red + green + blue) / 3;
            const double lossAngle = std::atan2(lossY, lossX) * 180 / kPi;
            const double axisAngle = std::atan2(s.y, s.x) * 180 / kPi;
            std::printf(
                "%s %s: umbra R %.1f G %.1f B %.1f, mean %.1f against %.1f full (%.3f); "
                "loss toward %.1f deg, axis %.1f deg\n",
                c.name, options, red, green, blue, umbraMean, fullMean, umbraMean / fullMean,
                lossAngle, axisAngle);
            EXPECT_GT(red, green);
            EXPECT_GT(green, blue);
            EXPECT_LE(umbraMean, 0.35 * fullMean);
            EXPECT_LT(std::fabs(std::remainder(lossAngle - axisAngle, 360.0)), 10.0);
            // The axis opposite the Sun on the sky.
            EXPECT_LT(std::fabs(std::remainder(axisAngle - dark.SunAngle() - 180, 360.0)), 1.0);
        }
    }
}

// The disc at the perigee full Moon of 2026-12-24 and the apogee one of
// 2026-05-31: the diameters (from the disc's area) in the ratio of the
// distances, and today's size at the mean distance.
TEST_F(MoonLight, SizeByDistance) {
    double diameters[2], distances[2];
    const double from[2] = {DaysOf(2026, 12, 20), DaysOf(2026, 5, 28)};
    for (int k = 0; k < 2; ++k) {
        const double full = NextMoonPhase(from[k], 180.0);
        const Picture p = DrawAt(full, kSydney, "--sky-view");
        ASSERT_FALSE(p.view.shadow.present);
        distances[k] = ReportAt(full, kSydney).distanceKm;
        int area = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            area += GreyOf(p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]) > 127 ? 1 : 0;
        }
        diameters[k] = 2 * std::sqrt(area / kPi);
        EXPECT_NEAR(diameters[k] / (2 * kRadius), 384400.0 / distances[k], 0.01);
    }
    std::printf(
        "perigee %.0f km, %.1f px; apogee %.0f km, %.1f px; diameters %.4f, "
        "distances %.4f\n",
        distances[0], diameters[0], distances[1], diameters[1], diameters[0] / diameters[1],
        distances[1] / distances[0]);
    EXPECT_NEAR(diameters[0] / diameters[1] / (distances[1] / distances[0]), 1.0, 0.01);
    EXPECT_GT(diameters[0] / diameters[1], 1.12);
}

// On a screen whose Moon outgrows the large picture (shorter side 1800
// pixels; 3840 x 2160 has 2160, drawn more slowly in a test) the Moon
// is drawn from the sharp picture beside the installed large one: more
// detail between neighbouring pixels than the large picture gives under
// another name. Where the sharp picture is missing, or on 1920 x 1080, the
// picture is the large one's, byte for byte.
TEST_F(MoonLight, SharpPictureOnLargeScreens) {
    const std::string installed = std::string(NOCTURO_BINARY_DIR) + "/resources/moon_2048x1024.bmp";
    const std::string renamed = folder + "/other.bmp";
    const std::string alone = folder + "/alone";
    ASSERT_EQ(std::system(("cp '" + installed + "' '" + renamed + "' && mkdir -p '" + alone +
                           "' && cp '" + installed + "' '" + alone + "/'")
                              .c_str()),
              0);
    const std::string at = "--at 2027-01-22T12:18:00Z --no-stars --no-text";
    // Mean step between neighbouring pixels over the middle of the disc.
    auto detail = [](const std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
        double sum = 0;
        int count = 0;
        for (int32_t row = h / 2 - 300; row < h / 2 + 300; ++row) {
            for (int32_t column = w / 2 - 400; column < w / 2 + 400; ++column) {
                sum += std::abs(Grey(rgba, w, column + 1, row) - Grey(rgba, w, column, row));
                ++count;
            }
        }
        return sum / count;
    };
    std::vector<uint8_t> sharp, today, missing;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Draw(at + " --size 1800x1800 --texture '" + installed + "'", sharp, w, h));
    const double sharpDetail = detail(sharp, w, h);
    ASSERT_TRUE(Draw(at + " --size 1800x1800 --texture '" + renamed + "'", today, w, h));
    const double todayDetail = detail(today, w, h);
    std::printf("1800 x 1800: mean step %.2f with the sharp picture, %.2f with the large one\n",
                sharpDetail, todayDetail);
    EXPECT_GT(sharpDetail, 1.3 * todayDetail);
    ASSERT_TRUE(
        Draw(at + " --size 1800x1800 --texture '" + alone + "/moon_2048x1024.bmp'", missing, w, h));
    EXPECT_TRUE(missing == today);
    ASSERT_TRUE(Draw(at + " --size 1920x1080 --texture '" + installed + "'", sharp, w, h));
    ASSERT_TRUE(Draw(at + " --size 1920x1080 --texture '" + renamed + "'", today, w, h));
    EXPECT_TRUE(sharp == today);
}

}  // namespace
