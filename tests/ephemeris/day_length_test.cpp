// The day's length: the time the Sun is above the horizon within the local
// civil day, against the project's own Sun altitude followed minute by minute
// over that day (the civil day's bounds from the C library's zone data), and
// the pure routine's cases.

#include "ephemeris/day_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "ephemeris/observer.h"
#include "ephemeris/rise_set.h"
#include "ephemeris/sky_report.h"
#include "ephemeris/time_base.h"
#include "ephemeris/transforms.h"
#include "scene/overlay_format.h"
#include "settings/machine_clock.h"
#include "tests/ephemeris/sky_test_support.h"

namespace {

using skytest::ZoneScope;

// The local midnight that opens the local date of an instant, and the next.
void CivilDayBounds(std::int64_t at, std::int64_t& start, std::int64_t& end) {
    const std::time_t value = static_cast<std::time_t>(at);
    std::tm local{};
    localtime_r(&value, &local);
    auto midnight = [&](int dayOffset) {
        std::tm parts{};
        parts.tm_year = local.tm_year;
        parts.tm_mon = local.tm_mon;
        parts.tm_mday = local.tm_mday + dayOffset;
        parts.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&parts));
    };
    start = midnight(0);
    end = midnight(1);
}

// How far the Sun stands above the rise and set search's horizon.
double AboveHorizon(const Observer& place, double seconds) {
    const double days = DaysFromTimeValue(0) + seconds / 86400.0;
    return skytest::Altitude(place, kBodySun, days) + HorizonDepression(kBodySun, days);
}

// Hours the Sun is up in [start, end): its altitude every minute, each change
// of sign bisected to a fraction of a second.
double SunUpHours(const Observer& place, std::int64_t start, std::int64_t end) {
    double up = 0.0;
    double t0 = static_cast<double>(start);
    double a0 = AboveHorizon(place, t0);
    while (t0 < static_cast<double>(end)) {
        const double t1 = std::fmin(t0 + 60.0, static_cast<double>(end));
        const double a1 = AboveHorizon(place, t1);
        if ((a0 > 0.0) == (a1 > 0.0)) {
            up += a0 > 0.0 ? t1 - t0 : 0.0;
        } else {
            double lo = t0, hi = t1;
            for (int k = 0; k < 20; ++k) {
                const double mid = 0.5 * (lo + hi);
                ((AboveHorizon(place, mid) > 0.0) == (a0 > 0.0) ? lo : hi) = mid;
            }
            up += a0 > 0.0 ? lo - t0 : t1 - lo;
        }
        t0 = t1;
        a0 = a1;
    }
    return up / 3600.0;
}

TEST(DayLength, MatchesTheSunFollowedThroughTheLocalDay) {
    struct Case {
        const char* what;
        const char* zone;
        double latitude, longitude;
        std::int64_t at;   // an instant of the day, universal time
        const char* text;  // what the overlay shows, or nullptr to skip
    } const cases[] = {
        // Sunset at noon and sunrise in the evening on this clock.
        {"Sydney on Moscow's clock", "Europe/Moscow", -33.87, 151.21,
         skytest::TimeValue(2026, 12, 20, 12, 0, 0), "14:2"},
        {"Paris on Sydney's clock", "Australia/Sydney", 48.857, 2.352,
         skytest::TimeValue(2026, 12, 20, 12, 0, 0), "08:1"},
        {"Reykjavik in June", "Atlantic/Reykjavik", 64.13, -21.94,
         skytest::TimeValue(2026, 6, 21, 12, 0, 0), "21:"},
        {"Reykjavik, a June day without a sunset", "Atlantic/Reykjavik", 64.13, -21.94,
         skytest::TimeValue(2026, 6, 10, 12, 0, 0), nullptr},
        {"Tromso at midsummer", "Europe/Oslo", 69.65, 18.96,
         skytest::TimeValue(2026, 6, 20, 12, 0, 0), "24:00"},
        {"Quito", "America/Guayaquil", -0.18, -78.47, skytest::TimeValue(2026, 3, 20, 17, 0, 0),
         "12:0"},
        // Two sunrises in the day (00:08 and about 23:50), one sunset.
        {"69.65 N in May", "UTC", 69.65, 15.0, skytest::TimeValue(2026, 5, 14, 12, 0, 0), nullptr},
        {"69 S in November", "UTC", -69.0, 15.0, skytest::TimeValue(2026, 11, 17, 12, 0, 0),
         nullptr},
        // Clock changes: a day of 23 hours, and one of 25 on a far place's
        // clock, where the hour lies between the set and the rise.
        {"Berlin, summer time begins", "Europe/Berlin", 52.52, 13.40,
         skytest::TimeValue(2026, 3, 29, 12, 0, 0), nullptr},
        {"Sydney on New York's clock, summer time ends", "America/New_York", -33.87, 151.21,
         skytest::TimeValue(2026, 11, 1, 12, 0, 0), nullptr},
    };
    for (const Case& c : cases) {
        ZoneScope zone(c.zone);
        Observer place;
        place.latitude = c.latitude;
        place.longitude = c.longitude;
        SkyReport report;
        UpdateSkyReport(report, place, CivilTimeFromTimeValue(c.at), MachineZoneOffsetAt);
        std::int64_t start, end;
        CivilDayBounds(c.at, start, end);
        const double expected = SunUpHours(place, start, end);
        EXPECT_NEAR(report.dayLength, expected, 1.0 / 60.0)
            << c.what << ": expected " << FormatDayLength(expected);
        if (c.text != nullptr) {
            EXPECT_EQ(FormatDayLength(report.dayLength).rfind(c.text, 0), 0u)
                << c.what << ": shows " << FormatDayLength(report.dayLength);
        }
    }
}

TEST(DayLength, PolarNightStaysUnknown) {
    ZoneScope zone("Europe/Oslo");
    Observer tromso;
    tromso.latitude = 69.65;
    tromso.longitude = 18.96;
    const std::int64_t at = skytest::TimeValue(2026, 12, 20, 11, 0, 0);
    SkyReport report;
    UpdateSkyReport(report, tromso, CivilTimeFromTimeValue(at), MachineZoneOffsetAt);
    std::int64_t start, end;
    CivilDayBounds(at, start, end);
    EXPECT_EQ(SunUpHours(tromso, start, end), 0.0);
    EXPECT_EQ(report.dayLength, kDayLengthUnknown);
    EXPECT_EQ(FormatDayLength(report.dayLength), "--");
}

TEST(DayLength, EventsInsideAndOutsideTheDay) {
    LocalDay day;  // a day of 23 hours, as when the clock goes forward
    day.start = 100.0;
    day.end = 100.0 + 23.0 / 24.0;
    const double h = 1.0 / 24.0;
    // Hours after the day's start; the first rise and set stand outside the
    // day when it has none.
    struct Case {
        std::vector<double> rises, sets;
        double rise, set, hours;
    } const cases[] = {
        {{6}, {18}, 6, 18, 12.0},                     // set follows rise
        {{18}, {6}, 18, 6, 11.0},                     // set first: the day's 23 h less 12
        {{3}, {}, 3, 25, 20.0},                       // no set in the day: up to its end
        {{}, {5}, -2, 5, 5.0},                        // no rise: up from its start
        {{0.5, 22}, {21}, 0.5, 21, 21.5},             // two rises around one set
        {{12}, {2, 23 - 0.25}, 12, 2, 2 + 10.75},     // two sets around one rise
        {{}, {}, 23 + 9, 23 + 1, 23.0},               // sets first after the day: up
        {{}, {}, 23 + 1, 23 + 9, kDayLengthUnknown},  // rises first after it: down
        {{}, {}, -1, -3, 23.0},                       // rose last before it: up
        {{}, {}, -3, -1, kDayLengthUnknown},          // set last before it: down
        {{}, {}, -3, 25, 23.0},                       // rose before, sets after
    };
    for (const Case& c : cases) {
        DayEvents sun;
        sun.rises = static_cast<int>(c.rises.size());
        sun.sets = static_cast<int>(c.sets.size());
        for (std::size_t k = 0; k < c.rises.size(); ++k) {
            sun.riseTimes[k] = day.start + c.rises[k] * h;
        }
        for (std::size_t k = 0; k < c.sets.size(); ++k) {
            sun.setTimes[k] = day.start + c.sets[k] * h;
        }
        sun.rise = day.start + c.rise * h;
        sun.set = day.start + c.set * h;
        EXPECT_NEAR(DayLengthHours(day, sun), c.hours, 1e-6) << c.rise << " " << c.set;
    }
    DayEvents midnightSun;
    midnightSun.rise = midnightSun.set = kNeverSets;
    EXPECT_NEAR(DayLengthHours(day, midnightSun), 23.0, 1e-6);
    DayEvents polarNight;
    polarNight.rise = polarNight.set = kNeverRises;
    EXPECT_EQ(DayLengthHours(day, polarNight), kDayLengthUnknown);
}

}  // namespace
