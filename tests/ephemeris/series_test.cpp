// The Moon, Sun, nutation and sidereal-time series and the transforms: the
// fundamental arguments against ERFA's, promised ranges and relations over
// many instants, conventions.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris/angles.h"
#include "ephemeris/fundamental_arguments.h"
#include "ephemeris/moon.h"
#include "ephemeris/nutation.h"
#include "ephemeris/nutation_1980_table.h"
#include "ephemeris/sidereal_time.h"
#include "ephemeris/sun.h"
#include "ephemeris/time_base.h"
#include "ephemeris/transforms.h"
#include "tests/support/erfa_reference.h"

namespace {

constexpr double kJ2000 = 2451545.0;

// Day counts spread over 1900..2100 with odd fractions.
template <typename F>
void ForManyDays(F f) {
    for (int k = 0; k <= 4000; ++k) {
        f(-36525.0 + k * 18.2625 + 0.1234567 * (k % 8));
    }
}

TEST(FundamentalArguments, AgreeWithTheIers2003ArgumentsFrom1900To2100) {
    // The arguments of the 1980 theory and those of the IERS 2003
    // conventions are different polynomials fitted to different data, so
    // they part by arcseconds; each tolerance is the largest difference over
    // these two centuries with a small margin. A constant term or a rate per
    // century off by more than a few arcseconds, or a slipped quadratic
    // term, goes past it. The Sun's own mean longitude, that of its series,
    // sits an almost constant 11.2 to 11.6 arcseconds below the modern one:
    // it is held to a band about that.
    using Reference = reference::DelaunayArguments;
    struct Argument {
        const char* name;
        double (*ours)(double days);
        double (*theirs)(const Reference&);
        double offsetArcsec, toleranceArcsec;
    };
    const Argument arguments[] = {
        {"l", MoonMeanAnomaly, [](const Reference& r) { return r.l; }, 0.0, 3.5},
        {"l'", SunMeanAnomaly, [](const Reference& r) { return r.lp; }, 0.0, 6.5},
        {"F", MoonArgumentOfLatitude, [](const Reference& r) { return r.f; }, 0.0, 2.0},
        {"D", MoonMeanElongation, [](const Reference& r) { return r.d; }, 0.0, 1.0},
        {"Omega", MoonNodeLongitude, [](const Reference& r) { return r.om; }, 0.0, 0.25},
        {"Moon's L", MoonMeanLongitude, [](const Reference& r) { return r.f + r.om; }, 0.0, 2.0},
        {"Sun's L", SunMeanLongitude, [](const Reference& r) { return r.f - r.d + r.om; }, -11.4,
         0.5},
    };
    ForManyDays([&](double d) {
        const Reference reference = reference::DelaunayArgumentsAt(d + kJ2000);
        for (const Argument& a : arguments) {
            const double arcsec = std::remainder(a.ours(d) - a.theirs(reference), 360.0) * 3600.0;
            ASSERT_NEAR(arcsec, a.offsetArcsec, a.toleranceArcsec) << a.name << " at d = " << d;
        }
    });
}

TEST(FundamentalArguments, StayInRange) {
    ForManyDays([](double d) {
        for (double v : {MoonMeanAnomaly(d), SunMeanAnomaly(d), MoonArgumentOfLatitude(d),
                         MoonMeanElongation(d), MoonNodeLongitude(d), MoonMeanLongitude(d),
                         SunMeanLongitude(d)}) {
            ASSERT_GE(v, 0.0) << d;
            ASSERT_LT(v, 360.0) << d;
        }
    });
}

TEST(Moon, RangesOfLongitudeLatitudeAndParallax) {
    double minLatitude = 0, maxLatitude = 0;
    ForManyDays([&](double d) {
        const double longitude = MoonLongitude(d);
        ASSERT_GE(longitude, 0.0);
        ASSERT_LT(longitude, 360.0);
        const double parallax = MoonParallax(d);
        ASSERT_GE(parallax, 0.89) << d;
        ASSERT_LE(parallax, 1.03) << d;
        const double latitude = MoonLatitude(d);
        ASSERT_LT(std::fabs(latitude), 5.4) << d;
        minLatitude = std::fmin(minLatitude, latitude);
        maxLatitude = std::fmax(maxLatitude, latitude);
    });
    // The latitude keeps its sign: both hemispheres of the orbit occur.
    EXPECT_LT(minLatitude, -5.0);
    EXPECT_GT(maxLatitude, 5.0);
}

TEST(Moon, LongitudeIsTheMeanLongitudePlusBoundedInequalities) {
    ForManyDays([](double d) {
        const double difference = std::remainder(MoonLongitude(d) - MoonMeanLongitude(d), 360.0);
        ASSERT_LT(std::fabs(difference), 8.0) << d;  // equation of centre + evection
    });
}

TEST(Sun, DistanceInJanuaryAndJuly) {
    for (int year = 1900; year <= 2100; year += 10) {
        CivilTime january;
        january.year = year;
        january.month = 1;
        january.day = 3;
        CivilTime july = january;
        july.month = 7;
        july.day = 4;
        EXPECT_NEAR(SunDistance(DaysSinceJ2000(january)), 0.9833, 0.0003) << year;
        EXPECT_NEAR(SunDistance(DaysSinceJ2000(july)), 1.0167, 0.0003) << year;
    }
}

TEST(Sun, LongitudeRangeAndMotion) {
    ForManyDays([](double d) {
        const double longitude = SunLongitude(d);
        ASSERT_GE(longitude, 0.0);
        ASSERT_LT(longitude, 360.0);
        const double perDay = std::remainder(SunLongitude(d + 1.0) - longitude, 360.0);
        ASSERT_GT(perDay, 0.95) << d;
        ASSERT_LT(perDay, 1.03) << d;
        const double distance = SunDistance(d);
        ASSERT_GT(distance, 0.983) << d;
        ASSERT_LT(distance, 1.0170) << d;
    });
}

TEST(Nutation, TableIsTheCommittedDataRowForRow) {
    // The table in the code against resources/nutation_1980.csv, every row
    // and every column: a slip in a small term is too small for the
    // comparison with the reference series to see.
    std::ifstream data(std::string(NOCTURO_SOURCE_DIR) + "/resources/nutation_1980.csv");
    ASSERT_TRUE(data.good());
    std::string line;
    int rows = 0;
    while (std::getline(data, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("row,", 0) == 0) {
            continue;
        }
        std::istringstream fields(line);
        std::string field;
        std::vector<double> values;
        while (std::getline(fields, field, ',')) {
            values.push_back(std::stod(field));
        }
        ASSERT_EQ(values.size(), 10u) << line;
        ASSERT_EQ(values[0], rows + 1) << line;
        ASSERT_LT(rows, kNutationTermCount);
        const NutationTerm& term = kNutation1980[rows];
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(term.multipliers[k], values[1 + k]) << line;
        }
        EXPECT_EQ(term.longitude, values[6]) << line;
        EXPECT_EQ(term.longitudePerCentury, values[7]) << line;
        EXPECT_EQ(term.obliquity, values[8]) << line;
        EXPECT_EQ(term.obliquityPerCentury, values[9]) << line;
        ++rows;
    }
    EXPECT_EQ(rows, kNutationTermCount);
}

TEST(Nutation, RangesAndGroups) {
    ForManyDays([](double d) {
        const NutationSums sums = NutationSumsAt(d);
        ASSERT_EQ(NutationLongitude(d), sums.longitudeLong + sums.longitudeShort);
        ASSERT_EQ(NutationObliquity(d), sums.obliquityLong + sums.obliquityShort);
        ASSERT_LT(std::fabs(NutationLongitude(d)), 19.5) << d;
        ASSERT_LT(std::fabs(NutationObliquity(d)), 10.3) << d;
        // The short group is the fast, small part.
        ASSERT_LT(std::fabs(sums.longitudeShort), 3.5) << d;
        const double obliquity = TrueObliquity(d);
        ASSERT_GT(obliquity, 23.42);
        ASSERT_LT(obliquity, 23.46);
        // The older formula of the 1900 epoch, run on centuries from J2000,
        // stays about 0.013 degrees above the true obliquity (its own
        // nutation series, out of phase, adds up to 10 arcseconds).
        ASSERT_NEAR(SiderealObliquity(d) - obliquity, 0.013, 0.006) << d;
    });
}

TEST(SiderealTime, RecordAndDayCountFormsAgree) {
    ForManyDays([](double d) {
        // The record comes from the own calendar arithmetic, which counts
        // 1900 and 2100 as leap years: stay between their Februaries.
        if (d < -36465.0 || d > 36583.0) {
            return;
        }
        CivilTime t = CivilTimeFromDays(d);
        GreenwichSiderealTime(t);
        ASSERT_GE(t.siderealHours, 0.0);
        ASSERT_LT(t.siderealHours, 24.0);
        const double at = GreenwichSiderealTimeAt(d);
        ASSERT_GE(at, 0.0);
        ASSERT_LT(at, 24.0);
        ASSERT_NEAR(std::remainder(at - t.siderealHours, 24.0), 0.0, 2e-9) << d;
    });
}

TEST(SiderealTime, ARecordWithNegativeHourMeansTheSameInstant) {
    CivilTime local;
    local.year = 2024;
    local.month = 3;
    local.day = 1;
    local.hour = -5.5;
    CivilTime normal = local;
    NormalizeCivilTime(normal, 0);
    GreenwichSiderealTime(local);
    GreenwichSiderealTime(normal);
    EXPECT_NEAR(std::remainder(local.siderealHours - normal.siderealHours, 24.0), 0.0, 1e-6);
}

TEST(Transforms, EclipticToEquatorialConventions) {
    // On the equinox: right ascension 0, declination 0.
    double a = 0.0, b = 0.0;
    EclipticToEquatorial(a, b, 23.44);
    // The single-precision pi factors leave a few 1e-6 degrees.
    EXPECT_NEAR(std::remainder(a, 360.0), 0.0, 1e-5);
    EXPECT_NEAR(std::remainder(b, 360.0), 0.0, 1e-5);
    // The solstice point at longitude 90 lies at the obliquity's declination.
    a = 90.0;
    b = 0.0;
    EclipticToEquatorial(a, b, 23.44);
    EXPECT_NEAR(a, 90.0, 3e-5);
    EXPECT_NEAR(b, 23.44, 3e-5);
    // A negative declination is carried as declination + 360.
    a = 270.0;
    b = 0.0;
    EclipticToEquatorial(a, b, 10.0);
    EXPECT_NEAR(a, 270.0, 3e-5);
    EXPECT_NEAR(b, 350.0, 3e-5);
    // With zero obliquity nothing moves.
    for (double lon = 5.0; lon < 360.0; lon += 37.0) {
        double x = lon, y = -3.0;
        EclipticToEquatorial(x, y, 0.0);
        EXPECT_NEAR(x, lon, 1e-5);
        EXPECT_NEAR(y, 357.0, 1e-5);
    }
}

TEST(Transforms, HorizontalConventions) {
    struct Case {
        double hourAngle, declination;
        double azimuth, altitude;
    };
    const Case cases[] = {
        {0.0, 10.0, 0.0, 50.0},      // on the meridian, south: azimuth 0
        {0.0, 350.0, 0.0, 30.0},     // -10 carried as 350: same altitude as -10
        {180.0, 60.0, 180.0, 20.0},  // below the pole, north: 180
        {90.0, 0.0, 90.0, 0.0},      // six hours west on the equator: due west
        {270.0, 0.0, 270.0, 0.0},    // due east
    };
    for (const Case& c : cases) {
        double ra = 100.0;
        double dec = c.declination;
        EquatorialToHorizontal(ra, dec, 100.0 + c.hourAngle, 50.0);
        EXPECT_NEAR(std::remainder(ra - c.azimuth, 360.0), 0.0, 1e-5) << c.hourAngle;
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 360.0);
        EXPECT_NEAR(dec, c.altitude, 3e-5) << c.hourAngle;
    }
}

TEST(Transforms, ApparentPlaceAddsNutation) {
    ForManyDays([](double d) {
        double ra, dec;
        ApparentEquatorial(kBodySun, d, ra, dec);
        ASSERT_GE(ra, 0.0);
        ASSERT_LT(ra, 360.0);
        const double signedDec = dec > 180.0 ? dec - 360.0 : dec;
        ASSERT_LT(std::fabs(signedDec), 23.5) << d;
        // Right ascension and longitude of the Sun stay within 2.5 degrees.
        ASSERT_LT(std::fabs(std::remainder(ra - SunLongitude(d), 360.0)), 2.6) << d;
        ApparentEquatorial(kBodyMoon, d, ra, dec);
        const double moonDec = dec > 180.0 ? dec - 360.0 : dec;
        ASSERT_LT(std::fabs(moonDec), 29.0) << d;
    });
}

}  // namespace
