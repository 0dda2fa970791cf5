/*
 * Tests the overlay's pure text and timing helpers: the clock, angles, day length, latitude and
 * longitude, the lunar day, font sizes and text scale, the caption's fade per frame, and the Moon
 * facts. Each test walks a table of inputs and expected strings or numbers, and prints the input
 * when an expectation fails. NaN, infinities, huge values and out-of-range values are expected to
 * give "--" rather than a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/overlay.h"
#include "scene/overlay_format.h"

namespace {

// The shared "no value" input, passed to every formatter's table.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The degree sign is byte 0xB0 and the seconds end with a double quote.
std::string Angle(const char* degrees, const char* minutes, const char* seconds) {
    // Builds the expected angle text: degrees, the degree byte, a space, minutes and an
    // apostrophe, a space, then seconds and a double quote. For example, 5.5 degrees expects "05",
    // the degree byte, then " 30' 00" and the quote.
    return std::string(degrees) + "\xB0 " + minutes + "' " + seconds + "\"";
}

// Minutes round half up: 30.6 gives 31 and 30.4 gives 30. A time of 23:59.6 rounds to 24:00 rather
// than wrapping to 00:00, and 6.999 h, which is 6:59.94, gives 07:00. Values of 1e50 and beyond,
// as well as NaN, give "--".
TEST(OverlayFormat, ClockRoundsMinutesHalfUpAndMarksAbsentEvents) {
    struct Case {
        double hours;
        const char* text;
    } const cases[] = {
        {6.25, "06:15"},
        {18.75, "18:45"},
        {6.999, "07:00"},
        {0.0, "00:00"},
        {12.0 + 30.6 / 60, "12:31"},
        {12.0 + 30.4 / 60, "12:30"},
        {23.0 + 59.6 / 60, "24:00"},
        {23.0 + 59.4 / 60, "23:59"},
        {9.0 + 59.6 / 60, "10:00"},
        {1e200, "--"},
        {-1e200, "--"},
        {1.0000001e100, "--"},
        {kNaN, "--"},
        {1e50, "--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatClock(c.hours), c.text) << c.hours;
}

// Non-negative degrees are padded to two digits. Negative degrees carry "-" without padding, as in
// "-5" and "-0", and -0.0001 rounds to zero seconds but keeps the "-0". 359.99999 degrees is 359°
// 59' 59.964", which rounds up to 360 and folds to 00. 123° 4' 5.5" rounds up to 06 seconds.
TEST(OverlayFormat, AngleRoundsToTheSecondAndSignsTheDegrees) {
    struct Case {
        double degrees;
        std::string text;
    } const cases[] = {
        {5.5, Angle("05", "30", "00")},
        {-0.5, Angle("-0", "30", "00")},
        {-12.5, Angle("-12", "30", "00")},
        {-5.0, Angle("-5", "00", "00")},
        {5.999999, Angle("06", "00", "00")},
        {0.0, Angle("00", "00", "00")},
        {359.99999, Angle("00", "00", "00")},  // 360° folds to 0
        {123.0 + 4.0 / 60 + 5.5 / 3600, Angle("123", "04", "06")},
        {45.0 + 59.0 / 60 + 59.4 / 3600, Angle("45", "59", "59")},
        {-0.0001, Angle("-0", "00", "00")},
        {kNaN, "--"},
        {std::numeric_limits<double>::infinity(), "--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAngle(c.degrees), c.text) << c.degrees;
}

// Lengths from 0 to 25 hours format as hh:mm, so 25.0 is shown. Values of 25.5, negative values,
// NaN and huge values give "--". 23.5 minutes rounds up to 24.
TEST(OverlayFormat, DayLengthRoundedToTheMinute) {
    struct Case {
        double hours;
        const char* text;
    } const cases[] = {
        {12.5, "12:30"},
        {14.0 + 23.4 / 60.0, "14:23"},
        {14.0 + 23.5 / 60.0, "14:24"},
        {24.0, "24:00"},
        {25.0, "25:00"},
        {0.0, "00:00"},
        {-1.0, "--"},
        {25.5, "--"},
        {kNaN, "--"},
        {1e200, "--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDayLength(c.hours), c.text) << c.hours;
    }
}

// The sign is dropped and a hemisphere letter is added: a positive value gets N or E, and zero or
// a negative value gets S or W. 180 keeps all three digits. FormatLunarDay returns its text only
// for a day above 0 with non-null text.
TEST(OverlayFormat, HemisphereSuffixesAndTheLunarDay) {
    struct Case {
        double value;
        std::string latitude, longitude;
    } const cases[] = {
        {55.75, Angle("55", "45", "00") + " N", Angle("55", "45", "00") + " E"},
        {-33.5, Angle("33", "30", "00") + " S", Angle("33", "30", "00") + " W"},
        {0.0, Angle("00", "00", "00") + " S", Angle("00", "00", "00") + " W"},
        {-0.25, Angle("00", "15", "00") + " S", Angle("00", "15", "00") + " W"},
        {180.0, Angle("180", "00", "00") + " N", Angle("180", "00", "00") + " E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLatitude(c.value), c.latitude) << c.value;
        EXPECT_EQ(FormatLongitude(c.value), c.longitude) << c.value;
    }
    EXPECT_EQ(FormatLunarDay(12, "12 (06:15)"), "12 (06:15)");
    EXPECT_EQ(FormatLunarDay(-1, ""), "--");
    EXPECT_EQ(FormatLunarDay(0, "0"), "--");
    EXPECT_EQ(FormatLunarDay(3, nullptr), "--");
}

// Widths of 1024 and above get 18 / 16, and narrower screens get 14 / 12. Preview has no title
// font (0) and a body of 14 at any width.
TEST(OverlayFormat, FontSizesByScreenWidthAndInPreview) {
    struct Case {
        int width;
        bool preview;
        int title, body;
    } const cases[] = {
        {1920, false, 18, 16}, {1024, false, 18, 16}, {1023, false, 14, 12},
        {800, false, 14, 12},  {1920, true, 0, 14},   {152, true, 0, 14},
    };
    for (const Case& c : cases) {
        const OverlayFontSizes sizes = OverlayFontSizesFor(c.width, c.preview);
        EXPECT_EQ(sizes.title, c.title) << c.width << " " << c.preview;
        EXPECT_EQ(sizes.body, c.body) << c.width << " " << c.preview;
    }
}

// The expected scale is the shorter side over 1080 (1440 gives 4/3, 2160 gives 2) or the dpi over
// 96 (144 gives 1.5). At 3840 x 2160 and 192 dpi it stays 2, not their product, and 9600 dpi is
// held at 8. Fonts multiply and truncate: 18 * 4/3 = 24 and 16 * 4/3 = 21.3, which gives 21.
TEST(OverlayFormat, TextScalesWithLargeAndDenseScreensButNotInPreview) {
    struct Case {
        int width, height, dpi;
        bool preview;
        double scale;
        int title, body;
    } const cases[] = {
        {800, 600, 0, false, 1.0, 14, 12},
        {1920, 1080, 0, false, 1.0, 18, 16},
        {1080, 1920, 0, false, 1.0, 18, 16},
        {2560, 1080, 0, false, 1.0, 18, 16},
        {2560, 1440, 0, false, 4.0 / 3, 24, 21},
        {3840, 2160, 0, false, 2.0, 36, 32},
        {2160, 3840, 0, false, 2.0, 36, 32},
        {1920, 1080, 96, false, 1.0, 18, 16},
        {1920, 1080, 144, false, 1.5, 27, 24},
        {3840, 2160, 192, false, 2.0, 36, 32},
        {1280, 1024, 9600, false, 8.0, 144, 128},
        {3840, 2160, 192, true, 1.0, 0, 14},
        {0, 0, 0, false, 1.0, 14, 12},
    };
    for (const Case& c : cases) {
        const double scale = OverlayTextScale(c.width, c.height, c.dpi, c.preview);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.width << "x" << c.height << " " << c.dpi;
        const OverlayFontSizes sizes = OverlayFontSizesFor(c.width, c.preview, scale);
        EXPECT_EQ(sizes.title, c.title) << c.width << "x" << c.height << " " << c.dpi;
        EXPECT_EQ(sizes.body, c.body) << c.width << "x" << c.height << " " << c.dpi;
    }
}

// Run for 1000 frames outside preview. Alpha is 0 at frame 50 even though drawing starts at frame
// 4. It is 0.98 by frame 99 and still at 200, and 0 by 300. The last frame drawn is 350, and
// captionFrames stops counting there.
TEST(OverlayFormat, CaptionFadesInStaysFadesOutAndEndsInFullScreen) {
    OverlayState state;
    double alpha = -1.0;
    double peak = 0.0;
    int firstDrawn = 0, lastDrawn = 0;
    double at99 = 0.0, at200 = 0.0, at300 = 1.0;
    for (int frame = 1; frame <= 1000; ++frame) {
        const bool drawn = CaptionStep(&state, false, &alpha);
        if (drawn && firstDrawn == 0)
            firstDrawn = frame;
        if (drawn)
            lastDrawn = frame;
        if (frame == 50) {
            EXPECT_EQ(alpha, 0.0);
        }
        if (frame == 99)
            at99 = alpha;
        if (frame == 200)
            at200 = alpha;
        if (frame == 300)
            at300 = alpha;
        peak = std::max(peak, alpha);
    }
    EXPECT_EQ(firstDrawn, 4);
    EXPECT_EQ(lastDrawn, 350);
    EXPECT_NEAR(at99, 0.98, 1e-9);
    EXPECT_NEAR(at200, 0.98, 1e-9);
    EXPECT_LE(at300, 0.0 + 1e-9);
    EXPECT_NEAR(peak, 0.98, 1e-9);
    EXPECT_EQ(state.captionFrames, 350);
}

// Frames 1 to 3 are not drawn, and every later frame is drawn at alpha 1. With captionFrames at
// INT32_MAX the step must still draw and must leave the counter at INT32_MAX instead of
// overflowing it.
TEST(OverlayFormat, CaptionInPreviewIsOpaqueFromTheFourthFrameForever) {
    OverlayState state;
    double alpha = 0.0;
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_FALSE(CaptionStep(&state, true, &alpha));
    for (int frame = 4; frame <= 2000; ++frame) {
        ASSERT_TRUE(CaptionStep(&state, true, &alpha)) << frame;
        ASSERT_EQ(alpha, 1.0);
    }
    state.captionFrames = INT32_MAX;  // a preview left running for years
    EXPECT_TRUE(CaptionStep(&state, true, &alpha));
    EXPECT_EQ(state.captionFrames, INT32_MAX);
    EXPECT_EQ(alpha, 1.0);
}

// The Moon's facts: the number forms of both languages at the counts where
// the rules turn (11-14 against 1-4, 21-24, 111), the grouping of the
// distance and what is no value at all.
TEST(OverlayFormat, MoonFactsTakeTheNumberFormsAndGroupTheDistance) {
    // Form indices: 0 for one, 1 for a few, 2 for many. In Russian 1, 21 and 101 give 0, and 2, 4
    // and 22 give 1. 0, 5, 11 to 14, 25, 29, 111 and 112 give 2. English gives 0 only for 1 and 2
    // otherwise.
    struct Form {
        long long count;
        int russian, english;
    } const forms[] = {{0, 2, 2},  {1, 0, 0},  {2, 1, 2},   {4, 1, 2},   {5, 2, 2},
                       {11, 2, 2}, {12, 2, 2}, {14, 2, 2},  {21, 0, 2},  {22, 1, 2},
                       {25, 2, 2}, {29, 2, 2}, {101, 0, 2}, {111, 2, 2}, {112, 2, 2}};
    for (const Form& f : forms) {
        EXPECT_EQ(PluralForm(f.count, true), f.russian) << f.count;
        EXPECT_EQ(PluralForm(f.count, false), f.english) << f.count;
    }

    const char* const daysRu[3] = {"day1", "day2", "day5"};
    const char* const hoursRu[3] = {"h1", "h2", "h5"};
    const char* const days[3] = {"day", "days", "days"};
    const char* const hours[3] = {"hour", "hours", "hours"};
    // Hours are truncated: 9.5 h shows as 9 and 22.99 h as 22. Each word comes from the PluralForm
    // of its count, so 21 takes day1 and 22 takes h2. The 1e-9 keeps 1 + 1/24 from landing just
    // under one hour.
    EXPECT_EQ(FormatMoonAge(13.0 + 9.5 / 24, days, hours, false), "13 days 9 hours");
    EXPECT_EQ(FormatMoonAge(1.0 + 1.0 / 24 + 1e-9, days, hours, false), "1 day 1 hour");
    EXPECT_EQ(FormatMoonAge(21.0 + 22.99 / 24, daysRu, hoursRu, true), "21 day1 22 h2");
    EXPECT_EQ(FormatMoonAge(0.0, daysRu, hoursRu, true), "0 day5 0 h5");
    EXPECT_EQ(FormatMoonAge(-0.1, days, hours, false), "--");
    EXPECT_EQ(FormatMoonAge(kNaN, days, hours, false), "--");

    // Distances round to the whole km, and thousands are grouped with a comma in English and a
    // space in Russian. 405999.5 rounds up to 406 000, 999 has no separator, and zero and NaN give
    // "--".
    EXPECT_EQ(FormatDistance(360389.4, "km", false), "360,389 km");
    EXPECT_EQ(FormatDistance(405999.5, "km", true), "406 000 km");
    EXPECT_EQ(FormatDistance(999.0, "km", false), "999 km");
    EXPECT_EQ(FormatDistance(0.0, "km", false), "--");
    EXPECT_EQ(FormatDistance(kNaN, "km", false), "--");

    // The fraction times 100 is rounded, so 0.957 gives 95.7 and then 96. Values outside 0 to 1,
    // and NaN, give "--".
    EXPECT_EQ(FormatIlluminated(0.957), "96 %");
    EXPECT_EQ(FormatIlluminated(0.0), "0 %");
    EXPECT_EQ(FormatIlluminated(1.0), "100 %");
    EXPECT_EQ(FormatIlluminated(1.5), "--");
    EXPECT_EQ(FormatIlluminated(kNaN), "--");
}

}  // namespace
