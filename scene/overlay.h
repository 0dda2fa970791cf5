#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "scene/font_engine.h"
#include "scene/frame_damage.h"
#include "scene/overlay_format.h"

// The information overlay drawn over the scene: the Sun and Moon sections at
// the lower left, the observer's coordinates at the upper left, the date and
// the time at the upper right, and for the first seconds of a run a caption
// with the project's web address at the lower right. Everything is placed in
// world units (x 0..125, y 0..100) at depth z = 100, in front of the scene.

// The caption's fade, kept by each picture from frame to frame.
struct OverlayState {
    int32_t captionFrames = 0;  // frames counted for the caption
    double captionAlpha = 0.0;  // caption opacity
};

// The caption of one frame: whether it is drawn, and how opaque.
struct OverlayCaption {
    bool shown = false;
    double alpha = 0.0;
};

// The overlay's two fonts for a picture: title 0 in preview.
struct OverlayFonts {
    TextFont* title = nullptr;  // Arial 600
    TextFont* body = nullptr;   // Arial 400
};

// What one frame of the overlay shows.
struct OverlayInputs {
    double sunRise = 1e200, sunSet = 1e200;  // local hours; |value| > 1e100: no event
    double dayLength = -1.0;                 // hours; < 0: unknown
    double sunAltitude = 0.0, sunAzimuth = 0.0;
    double moonRise = 1e200, moonSet = 1e200;
    double moonAltitude = 0.0, moonAzimuth = 0.0;
    double lunarDay = -1.0;  // <= 0: not found
    const char* lunarDayText = "";
    double latitude = 0.0, longitude = 0.0;  // degrees, north and east positive
    std::tm localTime{};                     // one reading for the date and the time
    bool preview = false;
    bool showText = true;
    bool placeDefaulted = false;
    int screenWidth = 0, screenHeight = 0;  // pixels
    int screenDpi = 0;                      // the desktop's font resolution; 0: not set
    // The caption advances by one frame (false: drawn as it stands).
    bool advanceCaption = true;
    // The Moon's facts, drawn in the lower right corner when showMoonFacts.
    bool showMoonFacts = false;
    // A picture that stays up for minutes (a wallpaper): the time without
    // seconds, as of when it was drawn.
    bool stillPicture = false;
    double illuminatedFraction = 0.0;  // 0 ... 1
    double ageDays = 0.0;
    double distanceKm = 0.0;
    struct Phase {
        int textId = 0;   // which phase: its name's text id
        std::tm local{};  // when, local time
    };
    Phase phases[4];  // the next four, in the order they come
    // The next lunar eclipse: its kind (0 none, 1 penumbral, 2 partial,
    // 3 total), the local time of greatest eclipse and its umbral magnitude.
    int eclipseKind = 0;
    std::tm eclipseLocal{};
    double umbralMagnitude = 0.0;
};

// How the text's colours meet the pixels under them. `AsGiven`: with their
// own opacity, for the text pass drawn first in a frame, over the cleared sky.
// `OverSky`: opaque, mixed with the sky colour by their opacity, which gives
// the same pixels whatever was drawn before (for a frame that draws the text
// last, with blending off).
enum class TextColours { AsGiven, OverSky };

// One string of the overlay as laid out: its bitmap, where it stands and in
// which colour, the window pixels it may touch and a key of all of these
// (two strings with the same key draw the same pixels).
struct OverlayString {
    TextImage image;
    double x = 0.0, y = 0.0;                  // raster position in the overlay's world, 125 x 100
    double colour[4] = {0.0, 0.0, 0.0, 0.0};  // as drawn (TextColours applied)
    PixelBox box;                             // window pixels
    uint64_t key = 0;
};

struct OverlayLayout {
    std::vector<OverlayString> strings;
};

struct SceneShared;
// What the overlay of a picture of width x height pixels shows at `now` (the
// frame's clock reading, seconds since 1970): the shared sky report, the
// observer's place and the run's options.
OverlayInputs OverlayInputsOf(const SceneShared& shared, int64_t now, int width, int height,
                              int screenDpi);

// The fonts for a picture of the inputs' screen size, made when first asked
// for and kept for the run (one per height and weight).
OverlayFonts OverlayFontsFor(const OverlayInputs& in);

// The colours of the text and how they meet the pixels under them.
struct OverlayColours {
    TextColours mode = TextColours::AsGiven;
    float sky[3] = {0.0f, 0.0f, 0.0f};  // what OverSky mixes with
};

// Lays the overlay and the caption out for a picture at `viewport` (window
// pixels: x, y, width, height): the strings, their places, colours and
// boxes. Renders the strings (FreeType) and nothing else: no GL, no state.
OverlayLayout OverlayLayOut(const OverlayInputs& in, const OverlayFonts& fonts,
                            const OverlayCaption& caption, const int32_t viewport[4],
                            const OverlayColours& colours);

// Draws the laid-out strings in the current viewport, leaving out those
// whose key is in `leaveOut` (strings that stand on the screen already).
void OverlayDrawLayout(const OverlayLayout& layout, const std::vector<uint64_t>& leaveOut = {});

// Lays out and draws one picture's overlay for given inputs in the current
// viewport, advancing the caption of `state` by one frame when
// in.advanceCaption (the text pass of one picture, drawn first in a frame).
// Returns the layout drawn.
OverlayLayout OverlayDraw(const OverlayInputs& in, OverlayState& state,
                          TextColours colours = TextColours::AsGiven);

// Font heights of the overlay: title 0 means the title font is not made.
struct OverlayFontSizes {
    int title = 0;
    int body = 0;
};
// The sizes for a screen width, times a text scale (rounded to whole pixels).
OverlayFontSizes OverlayFontSizesFor(int screenWidth, bool preview, double scale = 1.0);

// How much larger the overlay's text is drawn on a large or dense screen:
// 1 up to 1920 x 1080 (either way round), the smaller of the two sides'
// ratios to it above that, and at least Xft.dpi / 96 where the desktop sets
// a resolution above 96. At most 8. Always 1 in preview.
double OverlayTextScale(int screenWidth, int screenHeight, int dpi, bool preview);

// Advances the caption by one drawn frame. Returns true when the caption is
// drawn in this frame, with its opacity in *alpha.
bool CaptionStep(OverlayState* state, bool preview, double* alpha);

// CaptionStep as the caption of this frame.
OverlayCaption OverlayCaptionStep(OverlayState& state, bool preview);
