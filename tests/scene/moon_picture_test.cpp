/*
 * Tests the Moon picture reader and the texture images built from it: resampling, the limb alpha
 * mask, the two glow ramps, and PrepareSceneTextures over good, odd and unusable files. Pictures
 * are written into a temporary folder with WritePicture, from PatternPixels or from constant
 * bytes, and then read back through PrepareSceneTextures. That function takes the full-screen path
 * first and the preview path second, and the tests check sizes and per-texel values against the
 * source pixels. Failing cases are expected to leave the Moon untextured while the glow textures
 * and the default picture size remain. One group calls ReadPictureHeader and ReadPicturePixels
 * directly, on special files and on a short file.
 */
#include "scene/moon_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scene/scene_textures.h"
#include "tests/scene/picture_files.h"

namespace {

// Reads one byte of a single-channel image stored row by row, at row * width + column. There is no
// bounds check, so the column must be below width and the row inside the rows the vector holds.
uint8_t At(const std::vector<uint8_t>& pixels, int32_t width, int32_t column, int32_t row) {
    return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) +
                  static_cast<size_t>(column)];
}

TEST(ResamplePicture, HalfTakesEverySecondPixelOfEverySecondRow) {
    const std::vector<uint8_t> original = PatternPixels(16, 8);
    std::vector<uint8_t> pixels = original;
    int32_t width = 16;
    int32_t height = 8;
    // Halving 16 x 8 gives 8 x 4, which is 32 bytes. The loop below expects output (j, i) to equal
    // source (2j, 2i): the even samples are kept as they are, not averaged with their neighbours.
    ResamplePicture(0.5, pixels, width, height);
    ASSERT_EQ(width, 8);
    ASSERT_EQ(height, 4);
    ASSERT_EQ(pixels.size(), 32u);
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            EXPECT_EQ(At(pixels, width, j, i), At(original, 16, 2 * j, 2 * i)) << j << "," << i;
        }
    }
}

TEST(ResamplePicture, InterpolatesAndReadsPastTheLastColumnAsTheLast) {
    // A ramp 0, 40, 80, 120 along each row: bilinear sampling reproduces the
    // line between samples, and stays at the last value past the end.
    std::vector<uint8_t> pixels;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            pixels.push_back(static_cast<uint8_t>(40 * c));
        }
    }
    int32_t width = 4;
    int32_t height = 4;
    // Scaling by 1.5 turns 4 into 6. Output column j samples the source at j / 1.5: for j = 1 that
    // is 0.667, giving 26.67 and so 26; for j = 4 it is 2.667, giving 106; for j = 5 it is 3.333,
    // past the last column, so it takes 120.
    ResamplePicture(1.5, pixels, width, height);
    ASSERT_EQ(width, 6);
    ASSERT_EQ(height, 6);
    // 40 * j / 1.5 truncated, and 120 past the end (the weights of the two
    // equal samples may sum to just below 1, so 119 is as good).
    const int expected[6] = {0, 26, 53, 80, 106, 120};
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            // The tolerance is 1 only at column 5, the one sampled past the end; every other
            // column must match its truncated value exactly.
            EXPECT_NEAR(At(pixels, width, j, i), expected[j], j == 5 ? 1 : 0) << j << "," << i;
        }
    }
}

// The centre of the near side is at a quarter of the width and half the height, here (256, 256).
// The halves check steps by 17 and 31, so it touches a sparse grid rather than every pixel.
TEST(LimbMask, CentreLimbAndPole) {
    const std::vector<uint8_t> mask = LimbMask(1024, 512);
    ASSERT_EQ(mask.size(), 1024u * 512u);
    EXPECT_EQ(At(mask, 1024, 256, 256), 255);  // centre of the near side
    EXPECT_EQ(At(mask, 1024, 0, 256), 63);     // limb meridian on the equator: t = 0.5
    EXPECT_EQ(At(mask, 1024, 0, 0), 0);        // pole
    EXPECT_EQ(At(mask, 1024, 256, 0), 63);     // pole on the central meridian: t = 0.5
    for (int32_t x = 0; x < 512; x += 17) {
        for (int32_t y = 0; y < 512; y += 31) {
            EXPECT_EQ(At(mask, 1024, x, y), At(mask, 1024, x + 512, y));  // both halves alike
        }
    }
}

// When the height exceeds half the width, the rows beyond the disc are 0. A 1-pixel width gives an
// all-zero mask of width * height = 4 bytes, and 0 x 0 gives an empty one.
TEST(LimbMask, TallerThanHalfTheWidthIsZeroWhereTheDiscEnds) {
    const std::vector<uint8_t> mask = LimbMask(8, 8);
    ASSERT_EQ(mask.size(), 64u);
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(At(mask, 8, x, 0), 0);  // |y - 4| > c = 2
        EXPECT_EQ(At(mask, 8, x, 7), 0);
    }
    EXPECT_EQ(At(mask, 8, 2, 4), 255);
    EXPECT_TRUE(LimbMask(1, 4) == std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(LimbMask(0, 0).empty());
}

// Every row must be constant across x. Only rows 54 to 74 are non-zero, except the middle row 64,
// with values from 1 to 40. Both edges of the band, 10 rows from the middle, are 39, and the
// values fall toward the middle: row 63 is below row 60.
TEST(GlowRamps, LimbGlowIsAThinBandAboutTheMiddleRow) {
    const std::vector<uint8_t> ramp = LimbGlowRamp(256, 128);
    ASSERT_EQ(ramp.size(), 256u * 128u);
    for (int32_t r = 0; r < 128; ++r) {
        const uint8_t row = At(ramp, 256, 0, r);
        for (int32_t x = 1; x < 256; ++x) {
            ASSERT_EQ(At(ramp, 256, x, r), row) << "row " << r << " is not constant";
        }
        if (r < 54 || r > 74 || r == 64) {
            EXPECT_EQ(row, 0) << r;
        } else {
            EXPECT_GT(row, 0) << r;
            EXPECT_LE(row, 40) << r;
        }
    }
    EXPECT_EQ(At(ramp, 256, 0, 54), 39);
    EXPECT_EQ(At(ramp, 256, 0, 74), 39);
    EXPECT_LT(At(ramp, 256, 0, 63), At(ramp, 256, 0, 60));  // rises away from the middle
}

// The ramp has a fixed size of 32 x 16, and row r holds 2 * |r - 8|. So row 0 is 16, row 8 is 0
// and row 15 is 14.
TEST(GlowRamps, FlareGlowFallsByTwoPerRowToTheMiddle) {
    const std::vector<uint8_t> ramp = FlareGlowRamp();
    ASSERT_EQ(ramp.size(), 32u * 16u);
    const int expected[16] = {16, 14, 12, 10, 8, 6, 4, 2, 0, 2, 4, 6, 8, 10, 12, 14};
    for (int32_t r = 0; r < 16; ++r) {
        for (int32_t x = 0; x < 32; ++x) {
            EXPECT_EQ(At(ramp, 32, x, r), expected[r]) << x << "," << r;
        }
    }
}

// gtest builds the fixture anew for each test, so TemporaryFolder is called once per test. Path
// joins a file name into that folder.
class SceneTexturePictures : public ::testing::Test {
  protected:
    std::string folder = TemporaryFolder();
    std::string Path(const char* name) const { return folder + "/" + name; }
};

// Checks the RGBA glow images that every call is expected to return, whether or not the Moon
// picture was read. The limb glow is limbGlowWidth * limbGlowHeight * 4 bytes. The flare glow is
// 32 x 16 x 4, and its first texel is white with alpha 16, the value of FlareGlowRamp's row 0.
void ExpectGlowTextures(const SceneTextureImages& images) {
    EXPECT_EQ(images.limbGlow.size(), static_cast<size_t>(images.limbGlowWidth) *
                                          static_cast<size_t>(images.limbGlowHeight) * 4);
    EXPECT_EQ(images.flareGlow.size(), 32u * 16u * 4u);
    EXPECT_EQ(images.flareGlow[3], 16);   // alpha of row 0
    EXPECT_EQ(images.flareGlow[0], 255);  // white
}

TEST_F(SceneTexturePictures, LargePictureIsHalvedAndInverted) {
    const std::vector<uint8_t> pixels = PatternPixels(2048, 1024);
    WritePicture(Path("large.bmp"), {2048, 1024}, pixels);
    // With preview false, only the first path is read; the second is given as "null".
    const SceneTextureImages images =
        PrepareSceneTextures(false, Path("large.bmp").c_str(), "null");
    EXPECT_EQ(images.sizes.pictureWidth, 2048);
    EXPECT_EQ(images.sizes.pictureHeight, 1024);
    ASSERT_EQ(images.sizes.moonWidth, 1024);
    ASSERT_EQ(images.sizes.moonHeight, 512);
    EXPECT_EQ(images.sizes.pixelCount, 1024 * 512);
    ASSERT_EQ(images.moon.size(), 1024u * 512u * 4u);
    const std::vector<uint8_t> mask = LimbMask(1024, 512);
    // The picture is halved to 1024 x 512. Each RGB channel must be 255 minus the source pixel at
    // (2j, 2i), and alpha must be LimbMask of the halved size. The loops step by 7 and 5 to keep
    // the check short.
    for (int32_t i = 0; i < 512; i += 7) {
        for (int32_t j = 0; j < 1024; j += 5) {
            const size_t texel = (static_cast<size_t>(i) * 1024 + static_cast<size_t>(j)) * 4;
            const int expected = 255 - At(pixels, 2048, 2 * j, 2 * i);
            ASSERT_EQ(images.moon[texel], expected) << j << "," << i;
            ASSERT_EQ(images.moon[texel + 1], expected);
            ASSERT_EQ(images.moon[texel + 2], expected);
            ASSERT_EQ(images.moon[texel + 3],
                      mask[static_cast<size_t>(i) * 1024 + static_cast<size_t>(j)]);
        }
    }
    // From a 2048-wide picture the limb glow is 256 x 128, and its first texel is expected to have
    // red 255 and blue 215.
    EXPECT_EQ(images.limbGlowWidth, 256);
    EXPECT_EQ(images.limbGlowHeight, 128);
    EXPECT_EQ(images.limbGlow[0], 255);
    EXPECT_EQ(images.limbGlow[2], 215);
    ExpectGlowTextures(images);
}

TEST_F(SceneTexturePictures, SmallPictureInPreviewIsTakenAsItIs) {
    std::vector<uint8_t> pixels = PatternPixels(256, 128);
    pixels.push_back(1);  // two trailing bytes past the picture
    pixels.push_back(2);
    WritePicture(Path("small.bmp"), {256, 128}, pixels);
    // In preview the second path is read. A 256 x 128 picture keeps its size, and channel 0 equals
    // the source byte without inversion. The two trailing bytes are ignored: the texture stays 256
    // * 128 * 4 bytes.
    const SceneTextureImages images = PrepareSceneTextures(true, "null", Path("small.bmp").c_str());
    ASSERT_EQ(images.sizes.moonWidth, 256);
    ASSERT_EQ(images.sizes.moonHeight, 128);
    EXPECT_EQ(images.sizes.pixelCount, 256 * 128);
    ASSERT_EQ(images.moon.size(), 256u * 128u * 4u);
    for (size_t i = 0; i < 256u * 128u; ++i) {
        ASSERT_EQ(images.moon[4 * i], pixels[i]) << i;
    }
    ExpectGlowTextures(images);
}

TEST_F(SceneTexturePictures, WideAndNarrowPicturesScaleOnlyAbove2048) {
    const struct {
        int32_t width, height, moonWidth, moonHeight;
    } cases[] = {{4096, 2048, 2048, 1024}, {1024, 512, 1024, 512}, {2048, 1024, 1024, 512}};
    for (const auto& c : cases) {
        WritePicture(Path("picture.bmp"), {c.width, c.height},
                     std::vector<uint8_t>(
                         static_cast<size_t>(c.width) * static_cast<size_t>(c.height), 100));
        const SceneTextureImages images =
            PrepareSceneTextures(false, Path("picture.bmp").c_str(), "null");
        EXPECT_EQ(images.sizes.moonWidth, c.moonWidth) << c.width;
        EXPECT_EQ(images.sizes.moonHeight, c.moonHeight) << c.width;
        EXPECT_EQ(images.sizes.pixelCount, c.moonWidth * c.moonHeight) << c.width;
        EXPECT_EQ(images.limbGlowWidth, c.width / 8);
        ASSERT_EQ(images.moon.size(),
                  static_cast<size_t>(c.moonWidth) * static_cast<size_t>(c.moonHeight) * 4);
        // Every source byte is 100, so the inverted red is 155. It is sampled at a quarter of the
        // width and half the height: for 1024 x 512 that is byte 4 * (256 + 1024 * 256) = 1049600.
        EXPECT_EQ(images.moon[static_cast<size_t>(
                      4 * (c.moonWidth / 4 + c.moonWidth * (c.moonHeight / 2)))],
                  155);
    }
}

TEST_F(SceneTexturePictures, UnusablePicturesLeaveTheMoonUntextured) {
    const std::vector<uint8_t> some(64 * 32, 9);
    const struct {
        const char* what;
        PictureLayout layout;
    } cases[] = {
        {"cut inside the headers", {64, 32, 8, 1078, 30}},
        {"zero width", {0, 32}},
        {"negative width", {-64, 32}},
        {"negative height (rows top-down)", {64, -32}},
        {"huge width", {1 << 30, 2}},
        {"huge area", {16384, 16384}},
        {"24 bits per pixel", {64, 32, 24}},
        {"1 bit per pixel", {64, 32, 1}},
        // Too narrow for the limb mask to keep any pixel: the Moon would vanish.
        {"1 pixel wide", {1, 32}},
        {"3 pixels wide, odd height", {3, 1}},
        {"3 pixels wide, even height", {3, 2}},
    };
    // Each layout is written with the same 64 * 32 bytes of 9. Every case must give pixelCount 0
    // and an empty Moon texture, with the picture size falling back to 2048 x 1024 and a 256-wide
    // limb glow.
    for (const auto& c : cases) {
        WritePicture(Path("bad.bmp"), c.layout, some);
        const SceneTextureImages images = PrepareSceneTextures(false, Path("bad.bmp").c_str(), "");
        EXPECT_EQ(images.sizes.pixelCount, 0) << c.what;
        EXPECT_TRUE(images.moon.empty()) << c.what;
        EXPECT_EQ(images.sizes.pictureWidth, 2048) << c.what;
        EXPECT_EQ(images.sizes.pictureHeight, 1024) << c.what;
        EXPECT_EQ(images.limbGlowWidth, 256) << c.what;
        ExpectGlowTextures(images);
    }
    // The name "null", the empty path and a missing file must give the same defaults as a bad
    // file.
    for (const char* path : {"null", "", "/nonexistent/moon.bmp"}) {
        const SceneTextureImages images = PrepareSceneTextures(false, path, path);
        EXPECT_EQ(images.sizes.pixelCount, 0) << path;
        EXPECT_EQ(images.sizes.pictureWidth, 2048) << path;
        EXPECT_EQ(images.limbGlowHeight, 128) << path;
        ExpectGlowTextures(images);
    }
    // Special files are refused before any read: the folder, a FIFO that
    // no one writes (a read would wait for ever) and an endless device.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    alarm(10);  // ends the test instead of hanging it
    // The folder, the FIFO and /dev/zero must each be refused three ways: the header read returns
    // 0, the pixel read returns 0 bytes, and PrepareSceneTextures gives no pixels.
    for (const std::string& path : {folder, Path("fifo"), std::string("/dev/zero")}) {
        PictureHeader header;
        EXPECT_EQ(ReadPictureHeader(path.c_str(), header), 0) << path;
        uint8_t buffer[16];
        EXPECT_EQ(ReadPicturePixels(path.c_str(), buffer, sizeof buffer), 0) << path;
        EXPECT_EQ(PrepareSceneTextures(false, path.c_str(), "").sizes.pixelCount, 0) << path;
    }
    // Cancels the pending alarm. Otherwise SIGALRM could end the process during a later test in
    // the same run.
    alarm(0);
}

TEST_F(SceneTexturePictures, TheNarrowestUsablePictureHasAVisibleMask) {
    // Four pixels wide is the first width whose mask keeps some alpha at
    // every height, so such a picture is drawn.
    for (int32_t height : {1, 2, 3}) {
        WritePicture(Path("narrow.bmp"), {kPictureMinWidth, height},
                     std::vector<uint8_t>(
                         static_cast<size_t>(kPictureMinWidth) * static_cast<size_t>(height), 9));
        const SceneTextureImages images =
            PrepareSceneTextures(false, Path("narrow.bmp").c_str(), "");
        // pixelCount must equal kPictureMinWidth * height. The loop scans the alpha bytes at
        // offsets 3, 7, 11 and so on for any non-zero value.
        ASSERT_EQ(images.sizes.pixelCount, kPictureMinWidth * height) << height;
        bool visible = false;
        for (size_t i = 3; i < images.moon.size(); i += 4) {
            visible = visible || images.moon[i] != 0;
        }
        EXPECT_TRUE(visible) << height;
    }
}

TEST_F(SceneTexturePictures, PixelOffsetPastTheEndReadsNothing) {
    PictureLayout layout{64, 32};
    // The offset 1 << 20 is 1048576 bytes, far past the end of a file that holds no pixel bytes.
    layout.pixelOffset = 1 << 20;
    WritePicture(Path("far.bmp"), layout, {});
    const SceneTextureImages images = PrepareSceneTextures(false, Path("far.bmp").c_str(), "");
    EXPECT_EQ(images.sizes.pixelCount, 0);
    EXPECT_TRUE(images.moon.empty());
}

TEST_F(SceneTexturePictures, ShortFileFillsTheRestAsZeroBytes) {
    std::vector<uint8_t> pixels(100);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i + 1);
    }
    // Only 100 of the 64 * 32 = 2048 pixel bytes exist. pixelCount reports 100, but the texture
    // keeps its full size. The present bytes are inverted, so pixel 0 becomes 255 - 1 = 254, and
    // the missing ones read as 0 and become 255.
    WritePicture(Path("short.bmp"), {64, 32}, pixels);
    const SceneTextureImages images = PrepareSceneTextures(false, Path("short.bmp").c_str(), "");
    EXPECT_EQ(images.sizes.pixelCount, 100);
    ASSERT_EQ(images.moon.size(), 64u * 32u * 4u);
    for (size_t i = 0; i < 64u * 32u; ++i) {
        ASSERT_EQ(images.moon[4 * i], i < 100 ? 255 - pixels[i] : 255) << i;
    }
    uint8_t buffer[256];
    // Asking for 40 bytes returns 40, and byte 39 holds i + 1 = 40. A missing file returns 0
    // bytes.
    EXPECT_EQ(ReadPicturePixels(Path("short.bmp").c_str(), buffer, 40), 40);
    EXPECT_EQ(buffer[39], 40);
    EXPECT_EQ(ReadPicturePixels("/nonexistent", buffer, 40), 0);
}

}  // namespace
