/*
 * Lays out and draws the text overlay. OverlayInputsOf gathers the sky report, the observer and
 * the settings; OverlayFontsFor picks fonts by screen size and DPI. OverlayLayOut turns inputs,
 * fonts and caption into rendered strings, each with a position, colour, pixel box and key.
 * OverlayDrawLayout draws them under the overlay projection, skipping keys in leaveOut, and
 * OverlayDraw runs the whole chain for the current viewport. Layout uses a world 125 units wide
 * and 100 high stretched over the viewport. A string must be measured before PlaceLast places it,
 * because both go through one pending image.
 */
#include "scene/overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ephemeris/lunar_eclipse.h"
#include "ephemeris/moon_phases.h"
#include "ephemeris/observer.h"
#include "ephemeris/time_base.h"
#include "platform/time_zone.h"
#include "scene/bitmap_text.h"
#include "scene/scene_shared.h"
#include "scene/scene_sky.h"
#include "scene/scene_view.h"
#include "settings/ui_locale.h"
#include "settings/ui_text.h"

namespace {

// The local time of a clock reading (seconds since 1970).
std::tm LocalTimeOf(int64_t now) {
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    // If the conversion fails, a zeroed tm is returned.
    if (localtime_r(&t, &local) == nullptr)
        local = std::tm{};
    return local;
}

// Line-height sample and the column samples (the same in both languages:
// six blanks, "восход", two blanks; the clock, three blanks, "высота", a blank).
constexpr char kLineSample[] = "1234567890AsSDFGyi";
constexpr char kFirstColumnSample[] = "      \xE2\xEE\xF1\xF5\xEE\xE4  ";
constexpr char kSecondColumnSample[] = "00:00   \xE2\xFB\xF1\xEE\xF2\xE0 ";

constexpr double kTextDepth = 100.0;

// FNV-1a over the bytes, continuing from `hash`.
uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

// Lays strings out as the text pass draws them: a font selected, a string
// measured (rendered), then placed at a raster position in a colour.
class Layouter {
  public:
    // Screen sides of 0 or less count as 1, so Measure never divides by zero.
    Layouter(const OverlayInputs& in, const OverlayFonts& fonts, const int32_t viewport[4],
             const OverlayColours& colours)
        : fonts_(fonts),
          colours_(colours),
          sw_(in.screenWidth > 0 ? static_cast<double>(in.screenWidth) : 1.0),
          sh_(in.screenHeight > 0 ? static_cast<double>(in.screenHeight) : 1.0) {
        std::copy(viewport, viewport + 4, viewport_);
    }

    const OverlayFonts& Fonts() const { return fonts_; }
    double ScreenHeight() const { return sh_; }
    void Select(TextFont* font) { font_ = font; }

    // Renders a string in the current font; returns its width in world units.
    double Measure(const char* text) {
        FontRender(font_, text, &pending_);
        // The pixel width scaled to the 125-unit world by the screen's width. Example: 250 pixels
        // on a 1000-pixel screen is 31.25 units.
        return pending_.cx * 125.0 / sw_;
    }
    // The height of the string measured last, in pixels.
    int32_t MeasuredHeight() const { return pending_.cy; }

    void Colour(double r, double g, double b, double a) {
        // Over the sky, the alpha is blended into the sky colour here and the string is drawn
        // opaque; otherwise the alpha is kept for GL's blend. Example: white at 0.7 over a sky of
        // 0.1 gives 0.73 per channel.
        if (colours_.mode == TextColours::OverSky) {
            const float* sky = colours_.sky;
            colour_[0] = a * r + (1 - a) * sky[0];
            colour_[1] = a * g + (1 - a) * sky[1];
            colour_[2] = a * b + (1 - a) * sky[2];
            colour_[3] = 1;
        } else {
            colour_[0] = r;
            colour_[1] = g;
            colour_[2] = b;
            colour_[3] = a;
        }
    }

    // Places the string measured last at (x, y).
    void PlaceLast(double x, double y) {
        if (pending_.bits.empty() || pending_.cy <= 0) {
            return;  // nothing to draw
        }
        OverlayString s;
        s.image = pending_;
        s.x = x;
        s.y = y;
        std::copy(colour_, colour_ + 4, s.colour);
        // The raster position in window pixels, as the overlay's projection
        // (the world stretched over the viewport) puts it; a pixel more on
        // each side covers GL's rounding of it, and another the bitmap's.
        const double px = viewport_[0] + x * viewport_[2] / 125.0;
        const double py = viewport_[1] + y * viewport_[3] / 100.0;
        const auto x0 = static_cast<int32_t>(std::floor(px));
        const auto y0 = static_cast<int32_t>(std::floor(py));
        s.box = {x0 - 2, y0 - 2, x0 + s.image.width + 2, y0 + s.image.cy + 2};
        // The key covers position, colour, viewport, size and bitmap bytes, so an unchanged string
        // hashes alike from frame to frame and OverlayDrawLayout can skip it by key.
        uint64_t key = Mix(14695981039346656037ull, &s.x, sizeof s.x);
        key = Mix(key, &s.y, sizeof s.y);
        key = Mix(key, s.colour, sizeof s.colour);
        key = Mix(key, viewport_, sizeof viewport_);
        key = Mix(key, &s.image.width, sizeof s.image.width);
        key = Mix(key, &s.image.cy, sizeof s.image.cy);
        key = Mix(key, s.image.bits.data(), s.image.bits.size());
        s.key = key | 1u;  // never 0
        layout_.strings.push_back(std::move(s));
    }

    // Replaces the pending image, so it also replaces any measured string not yet placed.
    void Put(double x, double y, const char* text) {
        Measure(text);
        PlaceLast(x, y);
    }

    // Meant to be called once, after all strings are placed.
    OverlayLayout Take() { return std::move(layout_); }

  private:
    OverlayFonts fonts_;
    OverlayColours colours_;
    double sw_, sh_;
    int32_t viewport_[4] = {0, 0, 0, 0};
    TextFont* font_ = nullptr;
    TextImage pending_;
    double colour_[4] = {0.0, 0.0, 0.0, 0.0};
    OverlayLayout layout_;
};

std::string Title(int id) {
    char text[100];
    // Strings longer than the buffer are cut to 99 bytes.
    std::snprintf(text, sizeof text, "%s:", UiTextGet(id));
    return text;
}

void DrawSections(const OverlayInputs& in, Layouter& lay, double lineHeight) {
    // Rows count upward with row(k) = base + k lineHeight, so row 2 sits at 1.5. The Sun's title
    // is row 10 over rows 9 ... 7, and the Moon's is row 5 over rows 4 ... 2.
    const double base = 1.5 - 2.0 * lineHeight;
    // The sample strings fix the columns. First-column labels end at a and their values start at c
    // = 1.07 a. Second-column labels start at 0.95 (f - w) and their values start at f.
    const double a = lay.Measure(kFirstColumnSample) + 2.0;
    const double c = 1.07 * a;
    const double f = c + lay.Measure(kSecondColumnSample) + 2.0;
    auto row = [&](int k) { return base + k * lineHeight; };

    auto title = [&](int k, int id) {
        // Each title switches to the title font and back, so the labels and values that follow are
        // measured in the body font.
        lay.Select(lay.Fonts().title);
        lay.Colour(0.8, 0.8, 1.0, 0.7);
        lay.Put(1.0, row(k), Title(id).c_str());
        lay.Select(lay.Fonts().body);
    };
    auto firstColumn = [&](int k, int label, const std::string& value) {
        const double w = lay.Measure(UiTextGet(label));
        lay.Colour(0.8, 0.8, 1.0, 0.7);
        lay.PlaceLast(a - w, row(k));
        lay.Put(c, row(k), value.c_str());
    };
    auto secondColumn = [&](int k, int label, const std::string& value) {
        const double w = lay.Measure(UiTextGet(label));
        lay.Colour(0.8, 0.8, 1.0, 0.7);
        lay.PlaceLast(0.95 * (f - w), row(k));
        lay.Put(f, row(k), value.c_str());
    };

    title(10, kTextSun);
    firstColumn(9, kTextRise, FormatClock(in.sunRise));
    secondColumn(9, kTextHeight, FormatAngle(in.sunAltitude));
    firstColumn(8, kTextSet, FormatClock(in.sunSet));
    secondColumn(8, kTextAzimuth, FormatAngle(in.sunAzimuth));
    firstColumn(7, kTextDayLength, FormatDayLength(in.dayLength));

    title(5, kTextMoon);
    firstColumn(4, kTextRise, FormatClock(in.moonRise));
    secondColumn(4, kTextHeight, FormatAngle(in.moonAltitude));
    firstColumn(3, kTextSet, FormatClock(in.moonSet));
    secondColumn(3, kTextAzimuth, FormatAngle(in.moonAzimuth));
    firstColumn(2, kTextLunarDay, FormatLunarDay(in.lunarDay, in.lunarDayText));
}

void DrawCoordinates(const OverlayInputs& in, Layouter& lay, double lineHeight) {
    const double top = 100.0 - lineHeight;
    // The label is measured first so that the red prompt, shown when the place was defaulted,
    // starts 2 units past its end. Latitude and longitude follow at 2.1 and 3.1 line heights below
    // the top.
    const double w = lay.Measure(UiTextGet(kTextCoordinates));
    lay.Colour(0.8, 1.0, 0.8, 0.7);
    lay.PlaceLast(1.0, top);
    if (in.placeDefaulted) {
        lay.Colour(1.0, 0.0, 0.0, 0.7);
        lay.Put(w + 2.0, top, UiTextGet(kTextSetLocation));
    }
    lay.Colour(0.8, 1.0, 0.8, 0.7);
    lay.Put(1.0, 100.0 - 2.1 * lineHeight, FormatLatitude(in.latitude).c_str());
    lay.Put(1.0, 100.0 - 3.1 * lineHeight, FormatLongitude(in.longitude).c_str());
}

void DrawDateAndTime(const OverlayInputs& in, Layouter& lay, double lineHeight) {
    char date[101];
    char time[101];
    UiLocaleFormatTime(date, sizeof date, "%#x", &in.localTime);
    if (in.stillPicture) {
        // "as of 9:40 PM", "на 21:40" (Windows-1251).
        UiLocaleFormatTime(
            time, sizeof time,
            uiTextLanguageOffset == kUiTextRussian ? "\xED\xE0 %#H:%M" : "as of %#I:%M %p",
            &in.localTime);
    } else {
        UiLocaleFormatTime(time, sizeof time, "%X", &in.localTime);
    }
    // Both lines end 2 units from the right edge. The date uses the body font on the top line and
    // the time uses the title font below it; the body font is restored at the end.
    const double dateWidth = lay.Measure(date);
    lay.Colour(0.8, 1.0, 0.8, 0.7);
    lay.PlaceLast(125.0 - (dateWidth + 2.0), 100.0 - lineHeight);
    lay.Select(lay.Fonts().title);
    const double timeWidth = lay.Measure(time);
    lay.Colour(1.0, 1.0, 1.0, 0.7);
    lay.PlaceLast(125.0 - (timeWidth + 2.0), 100.0 - 2.1 * lineHeight);
    lay.Select(lay.Fonts().body);
}

// The next phases' date and time, in the interface language's way.
std::string FormatPhaseTime(const std::tm& local) {
    char text[64];
    const char* format =
        uiTextLanguageOffset == kUiTextRussian ? "%#d %b %H:%M" : "%b %#d, %#I:%M %p";
    // A zero return, nothing written, shows as "--".
    if (UiLocaleFormatTime(text, sizeof text, format, &local) == 0) {
        return "--";
    }
    return text;
}

// The Moon's facts in the lower right corner, rows 4 ... 11 (the caption
// of the first seconds keeps rows 2 and 3 free): labels end at a common
// column, values start after it and end 2 units from the right edge.
void DrawMoonFacts(const OverlayInputs& in, Layouter& lay, double lineHeight) {
    const bool russian = uiTextLanguageOffset == kUiTextRussian;
    const char* days[3] = {UiTextGet(kTextDayForms), UiTextGet(kTextDayForms + 1),
                           UiTextGet(kTextDayForms + 2)};
    const char* hours[3] = {UiTextGet(kTextHourForms), UiTextGet(kTextHourForms + 1),
                            UiTextGet(kTextHourForms + 2)};
    struct Line {
        int label;
        std::string value;
    };
    Line lines[9] = {
        {kTextIlluminated, FormatIlluminated(in.illuminatedFraction)},
        {kTextAge, FormatMoonAge(in.ageDays, days, hours, russian)},
        {kTextDistance, FormatDistance(in.distanceKm, UiTextGet(kTextKilometres), russian)},
    };
    for (int k = 0; k < 4; ++k) {
        lines[3 + k] = {in.phases[k].textId, FormatPhaseTime(in.phases[k].local)};
    }
    int rows = 7;
    if (in.eclipseKind >= 1 && in.eclipseKind <= 3) {
        char magnitude[32];
        std::snprintf(magnitude, sizeof magnitude, "%.2f", in.umbralMagnitude);
        std::string value = magnitude;
        if (russian) {
            // The Russian interface writes the decimal comma.
            std::replace(value.begin(), value.end(), '.', ',');
        }
        lines[7] = {kTextLunarEclipse,
                    std::string(UiTextGet(kTextEclipseKinds + in.eclipseKind - 1)) + ", " +
                        FormatPhaseTime(in.eclipseLocal)};
        lines[8] = {kTextUmbralMagnitude, value};
        rows = 9;
    }

    // The widest value and the widest label over the shown rows fix the columns: values start at
    // 125 - 2 - valueWidth, and labels end 2 units before that.
    double valueWidth = 0.0, labelWidth = 0.0;
    for (int k = 0; k < rows; ++k) {
        const Line& line = lines[k];
        valueWidth = std::max(valueWidth, lay.Measure(line.value.c_str()));
        labelWidth = std::max(labelWidth, lay.Measure(UiTextGet(line.label)));
    }
    const double valueX = 125.0 - 2.0 - valueWidth;
    const double labelEnd = valueX - 2.0;
    const double base = 1.5 - 2.0 * lineHeight;
    auto row = [&](int k) { return base + k * lineHeight; };

    lay.Select(lay.Fonts().title);
    lay.Colour(0.8, 0.8, 1.0, 0.7);
    // The title sits at row rows + 4, and lines count down from rows + 3. With 7 rows the title is
    // row 11 and the lines fill rows 10 ... 4; with 9 rows the title rises to row 13.
    lay.Put(labelEnd - labelWidth, row(rows + 4), Title(kTextMoonFacts).c_str());
    lay.Select(lay.Fonts().body);
    for (int k = 0; k < rows; ++k) {
        const double y = row(rows + 3 - k);
        const double w = lay.Measure(UiTextGet(lines[k].label));
        lay.Colour(0.8, 0.8, 1.0, 0.7);
        lay.PlaceLast(labelEnd - w, y);
        lay.Put(valueX, y, lines[k].value.c_str());
    }
}

void DrawCaption(const OverlayInputs& in, const OverlayCaption& caption, Layouter& lay) {
    if (!caption.shown)
        return;
    lay.Select(lay.Fonts().body);
    const double w = lay.Measure(kCaptionText);
    lay.Colour(0.8, 0.8, 0.5, caption.alpha);
    // In preview the caption sits at (3, 3). Otherwise it ends 2 units from the right at height 2,
    // with the alpha CaptionStep gave.
    if (in.preview) {
        lay.PlaceLast(3.0, 3.0);
    } else {
        lay.PlaceLast(125.0 - (w + 2.0), 2.0);
    }
}

// The font of a height and weight, made when first asked for and kept.
TextFont* FontOf(int height, int weight) {
    // A linear search by height and weight. On a miss a font is created and kept in
    // sceneShared.fonts for later calls.
    for (TextFont* font : sceneShared.fonts) {
        if (font->height == height && font->weight == weight)
            return font;
    }
    TextFont* font = TextCreateFont(height, weight, "Arial");
    sceneShared.fonts.push_back(font);
    return font;
}

}  // namespace

OverlayFontSizes OverlayFontSizesFor(int screenWidth, bool preview, double scale) {
    // Preview gets no title font (0) and a body of 14. Otherwise k is 16 on screens at least 1024
    // wide, else 12, with the title 2 larger; both are scaled and rounded. Example: 1920 wide at
    // scale 1.5 gives 27 and 24.
    if (preview)
        return {0, 14};
    const int k = screenWidth >= 1024 ? 16 : 12;
    return {static_cast<int>(std::lround((k + 2) * scale)),
            static_cast<int>(std::lround(k * scale))};
}

double OverlayTextScale(int screenWidth, int screenHeight, int dpi, bool preview) {
    if (preview)
        return 1.0;
    double scale = 1.0;
    if (screenWidth > 0 && screenHeight > 0) {
        // Measured against 1920 x 1080 in either orientation.
        const double longer = std::max(screenWidth, screenHeight);
        const double shorter = std::min(screenWidth, screenHeight);
        // The smaller ratio wins, never under 1: 3840 x 2160 gives 2, and 2560 x 1080 gives 1
        // (1.33 against 1). A DPI above 96 can raise the scale, and the result is capped at 8.
        scale = std::max(1.0, std::min(longer / 1920.0, shorter / 1080.0));
    }
    if (dpi > 96)
        scale = std::max(scale, dpi / 96.0);
    return std::min(scale, 8.0);
}

bool CaptionStep(OverlayState* state, bool preview, double* alpha) {
    // Outside preview, the count stops after 350 calls and the caption is no longer shown.
    if (state->captionFrames >= 350 && !preview)
        return false;
    // In preview the count runs for as long as the preview does; it stops at
    // the largest value instead of overflowing (nothing depends on it there).
    if (state->captionFrames < INT32_MAX)
        state->captionFrames += 1;
    const int32_t frames = state->captionFrames;
    // From frame 51 through 99 the alpha rises by 0.02 each frame while it is under 1; after frame
    // 200 it falls by 0.01 each frame while it is above 0. The caption is shown from frame 4, and
    // in preview always at full alpha.
    if (frames > 50 && frames < 100 && state->captionAlpha < 1.0)
        state->captionAlpha += 0.02;
    if (frames > 200 && state->captionAlpha > 0.0)
        state->captionAlpha -= 0.01;
    if (frames <= 3)
        return false;
    if (preview)
        state->captionAlpha = 1.0;
    *alpha = state->captionAlpha;
    return true;
}

OverlayCaption OverlayCaptionStep(OverlayState& state, bool preview) {
    OverlayCaption caption;
    caption.shown = CaptionStep(&state, preview, &caption.alpha);
    return caption;
}

OverlayInputs OverlayInputsOf(const SceneShared& shared, int64_t now, int width, int height,
                              int screenDpi) {
    const SkyReport& sky = shared.sky;
    OverlayInputs in;
    in.sunRise = sky.sunRise;
    in.sunSet = sky.sunSet;
    in.dayLength = sky.dayLength;
    in.sunAltitude = sky.sunAltitude;
    in.sunAzimuth = sky.sunAzimuth;
    in.moonRise = sky.moonRise;
    in.moonSet = sky.moonSet;
    in.moonAltitude = sky.moonAltitudeTopocentric;
    in.moonAzimuth = sky.moonAzimuthTopocentric;
    in.lunarDay = sky.lunarDay;
    in.lunarDayText = sky.lunarDayText;
    in.latitude = shared.observer.latitude;
    in.longitude = shared.observer.longitude;
    in.localTime = LocalTimeOf(now);
    in.preview = shared.state.preview;
    in.showText = shared.state.showText;
    in.placeDefaulted = shared.state.placeDefaulted;
    in.screenWidth = width;
    in.screenHeight = height;
    in.screenDpi = screenDpi;
    in.showMoonFacts = shared.state.showMoonFacts;
    in.stillPicture = shared.state.stillPicture;
    // Moon facts, phases and the eclipse are computed only when they are shown; otherwise those
    // fields keep their defaults.
    if (in.showMoonFacts) {
        const MoonFacts facts = MoonFactsKept(DaysFromTimeValue(now));
        in.illuminatedFraction = sky.illuminatedFraction;
        in.distanceKm = sky.distanceKm;
        in.ageDays = facts.ageDays;
        for (int k = 0; k < 4; ++k) {
            in.phases[k].textId = kTextNewMoon + k;
            // To the nearest second, in the local zone like the clock.
            in.phases[k].local = LocalTimeOf(TimeValueFromDays(facts.nextPhase[k] + 0.5 / 86400.0));
        }
        const LunarEclipse eclipse = NextLunarEclipseKept(DaysFromTimeValue(now));
        in.eclipseKind = static_cast<int>(eclipse.kind);
        in.eclipseLocal = LocalTimeOf(TimeValueFromDays(eclipse.greatest + 0.5 / 86400.0));
        in.umbralMagnitude = eclipse.umbralMagnitude;
        // textId minus kTextNewMoon recovers each phase's slot in facts.nextPhase, so the soonest
        // phase comes first. The sort is stable, so equal times keep the new-Moon-first order.
        std::stable_sort(in.phases, in.phases + 4,
                         [&](const OverlayInputs::Phase& a, const OverlayInputs::Phase& b) {
                             return facts.nextPhase[a.textId - kTextNewMoon] <
                                    facts.nextPhase[b.textId - kTextNewMoon];
                         });
    }
    return in;
}

OverlayFonts OverlayFontsFor(const OverlayInputs& in) {
    // Fonts are made for each size the first time a picture needs it and kept.
    const double scale =
        OverlayTextScale(in.screenWidth, in.screenHeight, in.screenDpi, in.preview);
    const OverlayFontSizes sizes = OverlayFontSizesFor(in.screenWidth, in.preview, scale);
    // A title size of 0, as in preview, gives no title font.
    return {sizes.title > 0 ? FontOf(sizes.title, 600) : nullptr, FontOf(sizes.body, 400)};
}

OverlayLayout OverlayLayOut(const OverlayInputs& in, const OverlayFonts& fonts,
                            const OverlayCaption& caption, const int32_t viewport[4],
                            const OverlayColours& colours) {
    Layouter lay(in, fonts, viewport, colours);
    // Preview shows only the caption. Example: a sample 20 pixels high on a 1080-pixel screen
    // gives a line height of 20 * 125 * 0.8 / 1080 ≈ 1.85 units.
    if (in.showText && !in.preview) {
        lay.Select(fonts.body);
        lay.Measure(kLineSample);
        const double lineHeight = lay.MeasuredHeight() * 125.0 * 0.8 / lay.ScreenHeight();
        DrawSections(in, lay, lineHeight);
        DrawCoordinates(in, lay, lineHeight);
        DrawDateAndTime(in, lay, lineHeight);
        if (in.showMoonFacts) {
            DrawMoonFacts(in, lay, lineHeight);
        }
    }
    DrawCaption(in, caption, lay);
    return lay.Take();
}

void OverlayDrawLayout(const OverlayLayout& layout, const std::vector<uint64_t>& leaveOut) {
    // An empty layout also counts as all left out. Either way, texture, colour material and
    // lighting end as they would after a draw, so later passes find the same state.
    const bool allLeftOut =
        std::all_of(layout.strings.begin(), layout.strings.end(), [&](const OverlayString& s) {
            return std::find(leaveOut.begin(), leaveOut.end(), s.key) != leaveOut.end();
        });
    if (allLeftOut) {
        // Every string stands on the screen already: no draw, only the state
        // the text pass leaves behind.
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
        return;
    }
    // The overlay is laid out on the world stretched over the picture, so its
    // pixel layout follows the picture's size alone, whatever part of the
    // world the scene shows there.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    SceneSetUpOverlayProjection();
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    for (const OverlayString& s : layout.strings) {
        if (std::find(leaveOut.begin(), leaveOut.end(), s.key) != leaveOut.end()) {
            continue;
        }
        // The colour is set before the raster position because GL takes the raster colour at
        // glRasterPos; colour material is on and lighting off here.
        glColor4dv(s.colour);
        glRasterPos3d(s.x, s.y, kTextDepth);
        TextDrawImage(s.image);
    }
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The call always ends with the model-view matrix current.
    glMatrixMode(GL_MODELVIEW);
}

OverlayLayout OverlayDraw(const OverlayInputs& in, OverlayState& state, TextColours colours) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    OverlayCaption caption;
    // The caption advances only when the inputs ask for it; otherwise it stays hidden for this
    // call.
    if (in.advanceCaption) {
        caption = OverlayCaptionStep(state, in.preview);
    }
    const int32_t v[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    OverlayColours c{colours, {}};
    // The sky colour is used only when the colours ask for blending over the sky.
    std::copy(sceneShared.state.skyColour, sceneShared.state.skyColour + 3, c.sky);
    OverlayLayout layout = OverlayLayOut(in, OverlayFontsFor(in), caption, v, c);
    OverlayDrawLayout(layout);
    return layout;
}
