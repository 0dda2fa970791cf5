/*
 * Turns the overlay's numeric values into display text: clock times, degree-minute-second angles,
 * day lengths, coordinates with hemisphere letters, the lunar day, the lit percentage, the Moon's
 * age and its distance. The functions keep no state. Each returns "--" for a value outside its
 * accepted range. ClockParts and TwoNumbers split and print hours and minutes for FormatClock and
 * FormatDayLength. PluralForm picks the word forms that FormatMoonAge prints.
 */
#include "scene/overlay_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A time of day split as the clock shows it; false for an absent event or a
// value too large to be a time.
bool ClockParts(double t, int* hours, int* minutes) {
    // The negated range test also rejects NaN, and the 1e9 bound keeps the hours within int.
    if (!(t <= 1e100 && t >= -1e100) || std::fabs(t) > 1e9)
        return false;
    int h = static_cast<int>(std::trunc(t));
    // Minutes come from the fractional part, rounded half up: 6.999 gives 59.94 + 0.5, floored to
    // 60.
    int m = static_cast<int>(std::floor((t - std::trunc(t)) * 60.0 + 0.5));
    // A rounded 60 carries into the hour, so 6.999 prints "07:00".
    if (m == 60) {
        m = 0;
        h += 1;
    }
    *hours = h;
    *minutes = m;
    return true;
}

std::string TwoNumbers(int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", a, b);
    return text;
}

}  // namespace

std::string FormatClock(double hours) {
    int h = 0, m = 0;
    if (!ClockParts(hours, &h, &m))
        return "--";
    return TwoNumbers(h, m);
}

std::string FormatAngle(double degrees) {
    if (!std::isfinite(degrees) || std::fabs(degrees) > 1e12)
        return "--";
    // |degrees| is rounded to whole seconds, and the degrees wrap at 360: 55.7558 gives 200721 s,
    // which prints as 55° 45' 21".
    const long long s = static_cast<long long>(std::floor(std::fabs(degrees) * 3600.0 + 0.5));
    const int d = static_cast<int>((s / 3600) % 360);
    const int m = static_cast<int>((s / 60) % 60);
    const int sec = static_cast<int>(s % 60);
    char whole[16];
    // A negative angle under one degree would print as plain "00" through -d, so the sign is
    // written out.
    if (degrees < 0.0 && d == 0) {
        std::snprintf(whole, sizeof whole, "-0");
    } else {
        std::snprintf(whole, sizeof whole, "%02d", degrees < 0.0 ? -d : d);
    }
    char text[48];
    std::snprintf(text, sizeof text, "%s\xB0 %02d' %02d\"", whole, m, sec);
    return text;
}

std::string FormatDayLength(double hours) {
    if (!(hours >= 0.0 && hours <= 25.0))
        return "--";
    // The day length is rounded to whole minutes: 12.5 h gives 750, printed "12:30"; 25 h prints
    // "25:00".
    const int minutes = static_cast<int>(std::floor(hours * 60.0 + 0.5));
    return TwoNumbers(minutes / 60, minutes % 60);
}

std::string FormatLatitude(double latitude) {
    return FormatAngle(std::fabs(latitude)) + (latitude > 0.0 ? " N" : " S");
}

std::string FormatLongitude(double longitude) {
    return FormatAngle(std::fabs(longitude)) + (longitude > 0.0 ? " E" : " W");
}

std::string FormatLunarDay(double lunarDay, const char* text) {
    if (lunarDay > 0.0 && text != nullptr)
        return text;
    return "--";
}

int PluralForm(long long count, bool russian) {
    const long long n = count < 0 ? -count : count;
    if (!russian) {
        return n == 1 ? 0 : 2;
    }
    // For example, 21 gives 0, 11 gives 2, 22 gives 1 and 12 gives 2.
    if (n % 10 == 1 && n % 100 != 11) {
        return 0;
    }
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) {
        return 1;
    }
    return 2;
}

std::string FormatIlluminated(double fraction) {
    if (!(fraction >= 0.0 && fraction <= 1.0)) {
        return "--";
    }
    char text[16];
    // The percentage is rounded half up: 0.955 gives 96.
    std::snprintf(text, sizeof text, "%d %%", static_cast<int>(std::floor(fraction * 100.0 + 0.5)));
    return text;
}

std::string FormatMoonAge(double ageDays, const char* const dayWords[3],
                          const char* const hourWords[3], bool russian) {
    if (!(ageDays >= 0.0 && ageDays < 1e6)) {
        return "--";
    }
    // The age is cut to whole hours, not rounded: 13.39 days gives 321 h, that is 13 days and 9
    // hours.
    const long long totalHours = static_cast<long long>(std::floor(ageDays * 24.0));
    const long long days = totalHours / 24;
    const long long hours = totalHours % 24;
    char text[128];
    std::snprintf(text, sizeof text, "%lld %s %lld %s", days, dayWords[PluralForm(days, russian)],
                  hours, hourWords[PluralForm(hours, russian)]);
    return text;
}

std::string FormatDistance(double km, const char* unit, bool russian) {
    if (!(km > 0.0 && km < 1e15)) {
        return "--";
    }
    const std::string digits = std::to_string(static_cast<long long>(std::floor(km + 0.5)));
    std::string grouped;
    for (size_t k = 0; k < digits.size(); ++k) {
        // A separator goes before each digit whose remaining count is a multiple of three: in
        // "360389" it goes at k = 3.
        if (k > 0 && (digits.size() - k) % 3 == 0) {
            grouped += russian ? ' ' : ',';
        }
        grouped += digits[k];
    }
    return grouped + " " + unit;
}
