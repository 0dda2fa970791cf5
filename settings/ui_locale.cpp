/*
 * Formats dates and times, reads and prints decimal numbers, and compares text for the interface's
 * two locales, English and Russian, chosen by the global uiLocale. Each locale's names are turned
 * once into Windows-1251 bytes. UiLocaleFormatTime walks a strftime-like format and has Convert
 * expand each conversion from those names and the date and time helpers. The number functions swap
 * '.' for the locale's separator around the locale-free from_chars and to_chars. Every function
 * reads uiLocale at call time, so a change through UiLocaleSet or the text language affects the
 * next call.
 */
#include "settings/ui_locale.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp1251.h"
#include "settings/ui_text.h"

// English until UiLocaleSet or UiLocaleSelectForLanguage changes it; any value other than
// kUiLocaleRussian is treated as English by Current.
UiLocale uiLocale = kUiLocaleEnglish;

namespace {

// The names of one locale, in Windows-1251.
struct LocaleNames {
    // Indexed by tm_wday, 0 being Sunday; the month arrays are indexed by tm_mon, 0 being January.
    std::string weekday[7];
    std::string weekdayShort[7];
    std::string month[12];
    std::string monthOfDate[12];  // the form used inside a date (Russian genitive)
    std::string monthShort[12];
    std::string am, pm;
    std::string yearSuffix;  // after the year of the long date
};

// Converts every UTF-8 name into the Windows-1251 form that the rest of this file appends as raw
// bytes.
LocaleNames MakeNames(const char* const (&weekday)[7], const char* const (&weekdayShort)[7],
                      const char* const (&month)[12], const char* const (&monthOfDate)[12],
                      const char* const (&monthShort)[12], const char* am, const char* pm,
                      const char* yearSuffix) {
    LocaleNames n;
    for (int i = 0; i < 7; ++i) {
        Cp1251FromUtf8(weekday[i], &n.weekday[i]);
        Cp1251FromUtf8(weekdayShort[i], &n.weekdayShort[i]);
    }
    for (int i = 0; i < 12; ++i) {
        Cp1251FromUtf8(month[i], &n.month[i]);
        Cp1251FromUtf8(monthOfDate[i], &n.monthOfDate[i]);
        Cp1251FromUtf8(monthShort[i], &n.monthShort[i]);
    }
    Cp1251FromUtf8(am, &n.am);
    Cp1251FromUtf8(pm, &n.pm);
    Cp1251FromUtf8(yearSuffix, &n.yearSuffix);
    return n;
}

// Built on the first call only (function-local static); English uses the same names inside and
// outside a date, so month is passed twice.
const LocaleNames& English() {
    static const char* const weekday[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const weekdayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const month[12] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    static const char* const monthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const LocaleNames names =
        MakeNames(weekday, weekdayShort, month, month, monthShort, "AM", "PM", "");
    return names;
}

// Russian has no AM/PM marks, so %p gives an empty text, and its long date ends with the year
// suffix.
const LocaleNames& Russian() {
    static const char* const weekday[7] = {"воскресенье", "понедельник", "вторник", "среда",
                                           "четверг",     "пятница",     "суббота"};
    static const char* const weekdayShort[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    static const char* const month[12] = {"Январь",   "Февраль", "Март",   "Апрель",
                                          "Май",      "Июнь",    "Июль",   "Август",
                                          "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    static const char* const monthOfDate[12] = {"января",   "февраля", "марта",  "апреля",
                                                "мая",      "июня",    "июля",   "августа",
                                                "сентября", "октября", "ноября", "декабря"};
    static const char* const monthShort[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                               "июл", "авг", "сен", "окт", "ноя", "дек"};
    static const LocaleNames names =
        MakeNames(weekday, weekdayShort, month, monthOfDate, monthShort, "", "", " г.");
    return names;
}

const LocaleNames& Current() {
    return uiLocale == kUiLocaleRussian ? Russian() : English();
}

// Appends a number, zero-padded to `width` digits unless `trim` asks for none.
void Number(std::string* out, long value, int width, bool trim) {
    char digits[32];
    // With trim the width is 1, so no zero is added: 5 with width 2 gives "05", trimmed "5"; wider
    // values keep every digit, so 2026 with width 2 stays "2026".
    std::snprintf(digits, sizeof digits, "%0*ld", trim ? 1 : width, value);
    out->append(digits);
}

// Maps 0 to 12 and 13..23 to 1..11: hour 0 gives 12, hour 13 gives 1, hour 12 gives 12.
int Hour12(const std::tm* t) {
    const int h = t->tm_hour % 12;
    return h == 0 ? 12 : h;
}

void ShortDate(std::string* out, const std::tm* t) {
    if (uiLocale == kUiLocaleRussian) {  // 11.12.2026
        Number(out, t->tm_mday, 2, false);
        out->push_back('.');
        Number(out, t->tm_mon + 1, 2, false);
        out->push_back('.');
        Number(out, t->tm_year + 1900L, 4, false);
    } else {  // 12/11/26
        Number(out, t->tm_mon + 1, 2, false);
        out->push_back('/');
        Number(out, t->tm_mday, 2, false);
        out->push_back('/');
        // Two-digit year: 2026 gives 26, 2005 gives 5, padded to "05".
        Number(out, (t->tm_year + 1900L) % 100, 2, false);
    }
}

// The long date: "Friday, December 11, 2026" or "пятница, 11 декабря 2026 г.".
void LongDate(std::string* out, const std::tm* t) {
    const LocaleNames& n = Current();
    out->append(n.weekday[t->tm_wday]);
    out->append(", ");
    if (uiLocale == kUiLocaleRussian) {
        Number(out, t->tm_mday, 1, true);
        out->push_back(' ');
        out->append(n.monthOfDate[t->tm_mon]);
        out->push_back(' ');
        // The Russian long date puts the day before the genitive month and the year before the
        // suffix, e.g. 11, декабря, 2026, " г.".
        Number(out, t->tm_year + 1900L, 1, true);
        out->append(n.yearSuffix);
    } else {
        out->append(n.monthOfDate[t->tm_mon]);
        out->push_back(' ');
        Number(out, t->tm_mday, 1, true);
        out->append(", ");
        Number(out, t->tm_year + 1900L, 1, true);
    }
}

// The time of day with seconds: "9:05:07 AM" or "9:05:07".
void TimeOfDay(std::string* out, const std::tm* t) {
    // Russian uses the 24-hour clock without a mark; English uses the 12-hour clock and appends AM
    // before noon, PM from hour 12 on.
    if (uiLocale == kUiLocaleRussian) {
        Number(out, t->tm_hour, 1, true);
    } else {
        Number(out, Hour12(t), 1, true);
    }
    out->push_back(':');
    Number(out, t->tm_min, 2, false);
    out->push_back(':');
    Number(out, t->tm_sec, 2, false);
    if (uiLocale == kUiLocaleEnglish) {
        out->push_back(' ');
        out->append(t->tm_hour < 12 ? English().am : English().pm);
    }
}

// Guards every name-array index and keeps the year between 0 and 9999, so %Y never needs more than
// four digits; tm_sec may be 60 for a leap second.
bool FieldsInRange(const std::tm* t) {
    return t->tm_sec >= 0 && t->tm_sec <= 60 && t->tm_min >= 0 && t->tm_min <= 59 &&
           t->tm_hour >= 0 && t->tm_hour <= 23 && t->tm_mday >= 1 && t->tm_mday <= 31 &&
           t->tm_mon >= 0 && t->tm_mon <= 11 && t->tm_wday >= 0 && t->tm_wday <= 6 &&
           t->tm_yday >= 0 && t->tm_yday <= 365 && t->tm_year >= -1900 && t->tm_year <= 8099;
}

// One conversion; false when it is not known.
bool Convert(std::string* out, char c, bool alternate, const std::tm* t) {
    const LocaleNames& n = Current();
    switch (c) {
        case 'a':
            out->append(n.weekdayShort[t->tm_wday]);
            return true;
        case 'A':
            out->append(n.weekday[t->tm_wday]);
            return true;
        case 'b':
            out->append(n.monthShort[t->tm_mon]);
            return true;
        case 'B':
            out->append(n.month[t->tm_mon]);
            return true;
        // Plain %c is the short date, a space and the time, e.g. "12/11/26 9:05:07 AM"; %#c joins
        // the long date and the time with ", " in English and a space in Russian.
        case 'c':
            if (alternate) {
                LongDate(out, t);
                out->append(uiLocale == kUiLocaleRussian ? " " : ", ");
            } else {
                ShortDate(out, t);
                out->push_back(' ');
            }
            TimeOfDay(out, t);
            return true;
        case 'd':
            // The '#' flag drops the zero padding for the numeric conversions: %d gives "05" and
            // %#d gives "5".
            Number(out, t->tm_mday, 2, alternate);
            return true;
        case 'H':
            Number(out, t->tm_hour, 2, alternate);
            return true;
        case 'I':
            Number(out, Hour12(t), 2, alternate);
            return true;
        case 'j':
            Number(out, t->tm_yday + 1, 3, alternate);
            return true;
        case 'm':
            Number(out, t->tm_mon + 1, 2, alternate);
            return true;
        case 'M':
            Number(out, t->tm_min, 2, alternate);
            return true;
        case 'p':
            out->append(t->tm_hour < 12 ? n.am : n.pm);
            return true;
        case 'S':
            Number(out, t->tm_sec, 2, alternate);
            return true;
        case 'w':
            // The weekday number is always a single unpadded digit, with or without '#'.
            Number(out, t->tm_wday, 1, true);
            return true;
        case 'x':
            if (alternate) {
                LongDate(out, t);
            } else {
                ShortDate(out, t);
            }
            return true;
        case 'X':
            TimeOfDay(out, t);
            return true;
        case 'y':
            Number(out, (t->tm_year + 1900L) % 100, 2, alternate);
            return true;
        case 'Y':
            Number(out, t->tm_year + 1900L, 4, alternate);
            return true;
        case '%':
            out->push_back('%');
            return true;
        // An unknown letter makes the whole UiLocaleFormatTime call fail.
        default:
            return false;
    }
}

bool IsBlank(char c) {
    // Space plus the control characters tab through carriage return (9 to 13).
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Alphabetical weight of a byte, letter case folded.
int CollationWeight(unsigned char byte) {
    // Lower-case Cyrillic а..я (U+0430..U+044F) get even weights from 0x10000 in alphabet order,
    // so every Cyrillic letter sorts after every character with a smaller code point.
    const char32_t c = Cp1251ToUnicode(Cp1251ToLower(byte));
    if (c >= 0x0430 && c <= 0x044F)
        return 0x10000 + static_cast<int>(c - 0x0430) * 2;
    // ё gets 0x10000 + 5*2 + 1 = 0x1000B, between е (0x1000A) and ж (0x1000C).
    if (c == 0x0451)
        return 0x10000 + (0x0435 - 0x0430) * 2 + 1;  // ё right after е
    // The other Cyrillic lower-case letters come after the whole basic alphabet.
    if (c >= 0x0450 && c <= 0x045F)
        return 0x10100 + static_cast<int>(c);
    return static_cast<int>(c);
}

}  // namespace

// Matches the name case-insensitively; on no match, or a null name, returns 0 and leaves the
// locale unchanged.
int UiLocaleSet(const char* name) {
    if (name == nullptr)
        return 0;
    if (UiLocaleCompareNoCase(name, "English") == 0) {
        uiLocale = kUiLocaleEnglish;
        return 1;
    }
    if (UiLocaleCompareNoCase(name, "Russian") == 0) {
        uiLocale = kUiLocaleRussian;
        return 1;
    }
    return 0;
}

// Any offset other than the English text offset selects Russian.
void UiLocaleSelectForLanguage(int languageOffset) {
    uiLocale = languageOffset == kUiTextEnglish ? kUiLocaleEnglish : kUiLocaleRussian;
}

// Returns the text length, or 0 with out left as an empty text on any failure: null format or
// time, a field out of range, an unknown conversion, a '%' at the end, or a result that does not
// fit with its zero. An empty result also returns 0.
size_t UiLocaleFormatTime(char* out, size_t size, const char* format, const std::tm* time) {
    if (out == nullptr || size == 0)
        return 0;
    // Emptied first so that every failure path leaves a terminated empty text.
    out[0] = 0;
    if (format == nullptr || time == nullptr || !FieldsInRange(time))
        return 0;
    std::string text;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            text.push_back(*p);
            continue;
        }
        ++p;
        bool alternate = false;
        // Only '#' is read as a flag; it must come right after the '%'.
        if (*p == '#') {
            alternate = true;
            ++p;
        }
        if (*p == 0 || !Convert(&text, *p, alternate, time))
            return 0;
    }
    // The text is built fully before copying, so a result that does not fit is never partly
    // written.
    if (text.size() + 1 > size)
        return 0;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return text.size();
}

char UiLocaleDecimalSeparator() {
    return uiLocale == kUiLocaleRussian ? ',' : '.';
}

// Reads an optional sign, digits, the locale's separator, more digits and an optional exponent,
// ignoring anything after them; returns 0.0 when there are no digits. In Russian " -3,5e2" gives
// -350, and "3.5" gives 3 because '.' is not the separator there.
double UiLocaleToDouble(const char* text) {
    if (text == nullptr)
        return 0.0;
    const char separator = UiLocaleDecimalSeparator();
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    // Gather the number in the form the locale-free parser reads.
    std::string number;
    bool negative = false;
    // The sign is kept apart and applied at the end, so the text handed to from_chars is always
    // unsigned.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    bool digits = false;
    while (*p >= '0' && *p <= '9')
        number.push_back(*p++), digits = true;
    if (*p == separator) {
        number.push_back('.');
        ++p;
        while (*p >= '0' && *p <= '9')
            number.push_back(*p++), digits = true;
    }
    if (!digits)
        return 0.0;
    // Completes a bare side of the separator: ",5" becomes "0.5" and "5," becomes "5.0".
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    if (number.back() == '.')
        number.push_back('0');
    if (*p == 'e' || *p == 'E') {
        std::string exponent = "e";
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            exponent.push_back(*q++);
        // An exponent is added only when a digit follows e and its sign, so "1e" and "1e+" read as
        // 1.
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9')
                exponent.push_back(*q++);
            number += exponent;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Only an exponent can make a result out of range: "1e-400" gives 0 and "1e400" gives
    // HUGE_VAL, before the sign is applied.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large becomes infinite and too small zero, as the C conversion gives.
        const bool tiny = number.find("e-") != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

// Prints in fixed notation with the given decimals, a negative count meaning none; 1234.5 with 2
// decimals gives "1234.50" in English and "1234,50" in Russian. Returns 0 with an empty text when
// to_chars fails or the result does not fit.
size_t UiLocaleFormatDouble(char* out, size_t size, double value, int decimals) {
    if (out == nullptr || size == 0)
        return 0;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    out[0] = 0;
    if (result.ec != std::errc())
        return 0;
    const size_t length = static_cast<size_t>(result.ptr - buffer);
    if (length + 1 > size)
        return 0;
    for (size_t i = 0; i < length; ++i) {
        // Only the decimal point is swapped; no digit grouping is added.
        out[i] = buffer[i] == '.' ? UiLocaleDecimalSeparator() : buffer[i];
    }
    out[length] = 0;
    return length;
}

// Compares the case-folded bytes; the result is the difference of the first pair that differs, or
// 0 when both end together.
int UiLocaleCompareNoCase(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        const int x = Cp1251ToLower(*p);
        const int y = Cp1251ToLower(*q);
        if (x != y || x == 0)
            return x - y;
    }
}

// Alphabetical order with case folded, returning -1, 0 or 1; when one text ends first it sorts
// first, so "Ab" comes before "abc".
int UiLocaleCollateNoCase(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        // A zero byte ends the comparison before any weight is taken.
        if (*p == 0 || *q == 0)
            return (*p != 0) - (*q != 0);
        const int x = CollationWeight(*p);
        const int y = CollationWeight(*q);
        if (x != y)
            return x < y ? -1 : 1;
    }
}
