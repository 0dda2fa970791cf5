/*
 * Tests bitmap text drawing against a real offscreen GL context and the default font, both created
 * once for the whole suite. Each test resets to a pixel-aligned orthographic projection the size
 * of the 256x64 buffer and clears it to black. It then draws text at a raster position and reads
 * the pixels back to check which ones are lit. Measuring, rendering into a bit image and selecting
 * a font all share state in sceneShared.text, which holds the current font and the size of the
 * last rendered string.
 */
#include "scene/bitmap_text.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/egl_offscreen.h"
#include "scene/scene_shared.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 64;

class BitmapTextTest : public ::testing::Test {
  protected:
    // Every test shares the context and the font, so SetUp reselects the default font in case a
    // test left another one selected.
    static void SetUpTestSuite() {
        ASSERT_EQ(OffscreenContextCreate(context, kWidth, kHeight), 1);
        ASSERT_EQ(TextCreateDefaultFont(), 1);
    }
    void SetUp() override {
        TextSelectFont(sceneShared.text.defaultFont);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel with y up, so raster positions are pixel coordinates counted from the
        // bottom-left.
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA rows from the top.
    std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> rgba;
        EXPECT_EQ(OffscreenReadPixels(context, rgba), 1);
        return rgba;
    }
    // Readback rows start at the top, so y is flipped: y = 0 maps to row 63. A pixel is lit if any
    // colour channel is nonzero; alpha is ignored.
    static bool Lit(const std::vector<uint8_t>& rgba, int x, int yFromBottom) {
        const size_t at =
            (static_cast<size_t>(kHeight - 1 - yFromBottom) * kWidth + static_cast<size_t>(x)) * 4;
        return rgba[at] != 0 || rgba[at + 1] != 0 || rgba[at + 2] != 0;
    }
    static OffscreenContext context;
};

OffscreenContext BitmapTextTest::context;

// A string of the default font that measures exactly 45 pixels.
std::string FortyFivePixels() {
    // Tries growing prefixes of fixed sentences until one measures exactly 45 pixels wide. It
    // returns "" if none does, which the caller asserts against.
    const char* const sentences[] = {"Set up your own location!",
                                     "Your coordinates:", "1234567890AsSDFGyi",
                                     "day length Lunar day azimuth"};
    for (const char* sentence : sentences) {
        const std::string text = sentence;
        for (size_t n = 1; n <= text.size(); ++n) {
            int32_t cx = 0, cy = 0;
            FontMeasure(sceneShared.text.defaultFont, text.substr(0, n).c_str(), &cx, &cy);
            if (cx == 45)
                return text.substr(0, n);
        }
    }
    return "";
}

TEST_F(BitmapTextTest, ListOneIsReservedBeforeAnyOtherList) {
    EXPECT_TRUE(glIsList(kTextList));
    const GLuint other = glGenLists(1);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, kTextList);
    glDeleteLists(other, 1);
    ASSERT_NE(sceneShared.text.defaultFont, nullptr);
    EXPECT_EQ(sceneShared.text.defaultFont->height, 16);
    EXPECT_EQ(sceneShared.text.defaultFont->weight, 400);
    EXPECT_EQ(sceneShared.text.current, sceneShared.text.defaultFont);
}

TEST_F(BitmapTextTest, FortyFivePixelStringIsASixtyFourPixelBitmapDrawnWithinItsExtent) {
    const std::string text = FortyFivePixels();
    ASSERT_FALSE(text.empty()) << "no prefix measures 45 pixels";
    const TextSize bitmap = TextRender(text.c_str());
    // The rendered bitmap is 64 wide, wider than the measured 45, while both the extent and the
    // last size stay at 45.
    EXPECT_EQ(bitmap.cx, 64);
    EXPECT_EQ(bitmap.cy, 16);
    const TextSize extent = TextMeasure(text.c_str());
    EXPECT_EQ(extent.cx, 45);
    EXPECT_EQ(extent.cy, 16);
    EXPECT_EQ(sceneShared.text.last.cx, 45);

    glColor3f(1.0f, 1.0f, 0.0f);
    glRasterPos2i(10, 20);
    TextDrawLast();
    // The raster position moved on by the bitmap width plus 2.
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    // After drawing, the raster x has moved from 10 to 76, which is 64 + 2.
    EXPECT_FLOAT_EQ(raster[0], 10.0f + 64 + 2);
    EXPECT_FLOAT_EQ(raster[1], 20.0f);

    const std::vector<uint8_t> rgba = Pixels();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!Lit(rgba, x, y))
                continue;
            // Lit pixels must fall in the 45x16 box at (10,20), so bitmap columns 45 to 63 must
            // stay unlit.
            const bool within = x >= 10 && x < 10 + 45 && y >= 20 && y < 20 + 16;
            (within ? inside : outside) += 1;
            const size_t at =
                (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
            EXPECT_EQ(rgba[at], 255);  // the colour set before the position, no shading
            EXPECT_EQ(rgba[at + 1], 255);
            EXPECT_EQ(rgba[at + 2], 0);
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(BitmapTextTest, DrawnPixelsAreTheRenderedImageBitForBit) {
    // A string with bytes above 0x7F, passed to both calls exactly as stored.
    const char* text = "\xC2\xE0\xF8\xE8 \xEA\xEE\xEE\xF0\xE4\xE8\xED\xE0\xF2\xFB: 55\xB0";
    TextImage image;
    ASSERT_EQ(TextRenderImage(text, &image), 1);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2i(3, 5);
    TextDraw(text);
    const std::vector<uint8_t> rgba = Pixels();
    // Eight pixels per byte, most significant bit first, so a row is width/8 bytes. Image row y is
    // compared with pixel row 5+y from the bottom.
    const int rowBytes = image.width / 8;
    for (int y = 0; y < image.cy; ++y) {
        // Image columns past the right edge of the buffer are skipped.
        for (int x = 0; x < image.width && 3 + x < kWidth; ++x) {
            const bool bit =
                (image.bits[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
            ASSERT_EQ(Lit(rgba, 3 + x, 5 + y), bit) << x << "," << y;
        }
    }
}

TEST_F(BitmapTextTest, EmptyStringsAndMissingFontsDrawNothing) {
    const TextSize empty = TextMeasure("");
    EXPECT_EQ(empty.cx, 0);
    // An empty string measures 0 wide but keeps the font's height of 16.
    EXPECT_EQ(empty.cy, 16);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2i(10, 10);
    TextDrawLast();
    // With no font selected, measuring gives width 0 and neither draw call lights a pixel.
    TextSelectFont(nullptr);
    EXPECT_EQ(TextMeasure("Moon").cx, 0);
    glRasterPos2i(10, 30);
    TextDrawLast();
    TextDraw("Moon");
    const std::vector<uint8_t> rgba = Pixels();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            ASSERT_FALSE(Lit(rgba, x, y));
    }
}

TEST_F(BitmapTextTest, SelectingAFontReturnsThePreviousOneAndChangesTheSize) {
    TextFont* title = TextCreateFont(18, 600, "Arial");
    // TextSelectFont returns the font that was selected before, and the measured height follows
    // the selection.
    EXPECT_EQ(TextSelectFont(title), sceneShared.text.defaultFont);
    EXPECT_EQ(TextMeasure("Sun:").cy, 18);
    EXPECT_EQ(TextSelectFont(sceneShared.text.defaultFont), title);
    EXPECT_EQ(TextMeasure("Sun:").cy, 16);
}

}  // namespace
