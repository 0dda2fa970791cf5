// Packs made by the encoder and read back by PictureUnpack, the pieces of the
// post-processing, and what happens to packs that are not well formed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "installer/crc16.h"
#include "installer/picture_pack.h"
#include "installer/picture_transform.h"
#include "installer/picture_unpack.h"
#include "installer/range_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the forward transform over the picture and reorders the result into tile order with
// ExtractTiles; these tile bytes are what the round-trip tests pack and then expect back unchanged
// in result.coefficients.
Bytes Tiles(const Bytes& picture, int width, int height) {
    Bytes coefficients = ForwardTransform(picture.data(), width, height);
    Bytes tiles(coefficients.size());
    ExtractTiles(coefficients.data(), width, height, tiles.data());
    return tiles;
}

// Wraps PackBytes and expects it to return 1; a failure is recorded but the test goes on with
// whatever pack holds, so the later checks fail instead of the test stopping here.
Bytes Pack(const Bytes& bytes, int width, int height, PpmStats* stats = nullptr) {
    Bytes pack;
    EXPECT_EQ(
        PackBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), width, height, pack, stats),
        1);
    return pack;
}

// Decodes and checks that the pack came through whole.
UnpackResult UnpackWhole(const Bytes& pack) {
    // A whole decode needs every one of these: UnpackPictureData returns 1, the CRC matches, and
    // the decoder neither ran past the end nor stalled.
    UnpackResult result;
    EXPECT_EQ(UnpackPictureData(pack.data(), pack.size(), result, nullptr), 1) << result.error;
    EXPECT_TRUE(result.crcMatches);
    EXPECT_FALSE(result.truncated);
    EXPECT_FALSE(result.stalled);
    // (count + 19) / 20 is count / 20 rounded up, so this matches a pack sitting exactly at the
    // smallest size the N <= 20 x packed-size rule allows; for count 1024 that is 52 bytes after
    // the header. Such a pack may hold bytes the decoder never reads, so only an upper bound on
    // streamBytesRead is checked.
    const bool padded = pack.size() - kPackHeaderSize == (result.header.count + 19) / 20;
    if (padded) {
        EXPECT_LE(result.streamBytesRead, pack.size() - kPackPrefixSize);
    } else {
        EXPECT_EQ(result.streamBytesRead, pack.size() - kPackPrefixSize) << "whole stream read";
    }
    return result;
}

// The generator is passed to each pixel call, so the noisy cases draw their values in row-major
// order from one seeded sequence.
struct PictureCase {
    const char* name;
    int width, height;
    uint8_t (*pixel)(int x, int y, std::mt19937& random);
};

// Every width is a multiple of 32, which the header checks demand. Later tests take index 3
// (noise) and index 4 (disc) by position, so reordering this table changes what they test.
const PictureCase kPictures[] = {
    {"flat", 32, 32, [](int, int, std::mt19937&) -> uint8_t { return 77; }},
    {"gradient", 64, 64,
     [](int x, int y, std::mt19937&) -> uint8_t { return static_cast<uint8_t>(x * 2 + y); }},
    {"checker", 96, 64,
     [](int x, int y, std::mt19937&) -> uint8_t { return ((x ^ y) & 1) ? 250 : 5; }},
    {"noise", 128, 64,
     [](int, int, std::mt19937& r) -> uint8_t { return static_cast<uint8_t>(r()); }},
    {"disc", 256, 256,
     [](int x, int y, std::mt19937& r) -> uint8_t {
         // Disc of radius 90 around (128, 128), grey from 120 to 128 inside and white (255)
         // outside.
         const int dx = x - 128, dy = y - 128;
         return dx * dx + dy * dy < 90 * 90 ? static_cast<uint8_t>(120 + r() % 9) : 255;
     }},
};

Bytes MakePicture(const PictureCase& c) {
    // A fixed seed makes every call return the same picture, so SmallPack and the damage tests
    // always start from identical packs.
    std::mt19937 random(7);
    const size_t width = static_cast<size_t>(c.width);
    Bytes picture(width * static_cast<size_t>(c.height));
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            picture[static_cast<size_t>(y) * width + static_cast<size_t>(x)] =
                c.pixel(x, y, random);
        }
    }
    return picture;
}

TEST(PictureRoundTrip, MadeUpPicturesComeBackByteForByte) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        const Bytes picture = MakePicture(c);
        const Bytes tiles = Tiles(picture, c.width, c.height);
        const Bytes pack = Pack(tiles, c.width, c.height);
        ASSERT_GT(pack.size(), kPackPrefixSize);
        // The pack's first stream byte is tiles[0] itself, matching what RangeDecoder::Start
        // returns raw.
        EXPECT_EQ(pack[kPackPrefixSize], tiles[0]) << "the first byte travels raw";
        const UnpackResult result = UnpackWhole(pack);
        EXPECT_EQ(result.coefficients, tiles);
        // The stored CRC is Crc16 over the tile bytes, not over the pixels.
        EXPECT_EQ(result.crc, Crc16(tiles.data(), tiles.size()));

        // The left half of the bitmap is the picture again, close to the source.
        const size_t w = static_cast<size_t>(c.width);
        // Bitmap rows are 2 x width long, so row r of the picture starts at r * 2w after the
        // header; only the left half is copied out.
        Bytes left(picture.size());
        for (size_t row = 0; row < static_cast<size_t>(c.height); ++row) {
            std::memcpy(&left[row * w], &result.bitmap[kPackHeaderSize + row * 2 * w], w);
        }
        // Noise and checker are left out of the quality bound; the three smoother pictures must
        // beat 38 dB.
        if (std::strcmp(c.name, "noise") != 0 && std::strcmp(c.name, "checker") != 0) {
            EXPECT_GT(PeakSignalToNoise(picture.data(), left.data(), left.size()), 38.0);
        }
    }
}

TEST(PictureRoundTrip, SingleByteIsTheRawFirstByte) {
    const Bytes one = {0xA7};
    const Bytes pack = Pack(one, 32, 32);
    // One coefficient still gives two stream bytes: the raw first byte and one more for the
    // decoder's start.
    EXPECT_EQ(pack.size(), kPackPrefixSize + 2) << "the decoder's start reads two bytes";
    EXPECT_EQ(pack[kPackPrefixSize], 0xA7);
    const UnpackResult result = UnpackWhole(pack);
    EXPECT_EQ(result.coefficients, one);
}

TEST(PictureRoundTrip, AllByteValuesCloseTheOrderZeroEscape) {
    // 97 is odd, so v * 97 + round runs through all 256 values in each of the 3 rounds. Each of
    // them is interleaved with 0, 3 or 6.
    Bytes bytes;
    for (int round = 0; round < 3; ++round) {
        for (int v = 0; v < 256; ++v) {
            bytes.push_back(static_cast<uint8_t>((v * 97 + round) & 0xFF));
            bytes.push_back(static_cast<uint8_t>(round * 3));
        }
    }
    PpmStats encoded;
    const Bytes pack = Pack(bytes, 32, 32, &encoded);
    EXPECT_EQ(encoded.finalOrderZeroEscape, 0);
    const UnpackResult result = UnpackWhole(pack);
    EXPECT_EQ(result.coefficients, bytes);
    EXPECT_EQ(result.stats.finalOrderZeroEscape, 0);

    // One value missing: the escape stays open.
    Bytes fewer;
    // 200 is never one of the interleaved values 0, 3 or 6, so dropping it leaves exactly one byte
    // value unseen.
    for (uint8_t b : bytes) {
        if (b != 200) {
            fewer.push_back(b);
        }
    }
    const UnpackResult open = UnpackWhole(Pack(fewer, 32, 32));
    EXPECT_GT(open.stats.finalOrderZeroEscape, 0);
}

TEST(PictureRoundTrip, ExhaustedPoolsAreReclaimedAlikeOnBothSides) {
    // Long stretches of noise over few values fill the order-2, 3 and 5 pools;
    // noise over all values fills the 208 order-1 records.
    std::mt19937 random(11);
    // 6 parts of 60000 bytes: even parts draw from 12 values, odd parts from all 256. The 1024 x
    // 1024 header keeps 360000 well inside 2 x W x H.
    Bytes bytes;
    for (int part = 0; part < 6; ++part) {
        for (int i = 0; i < 60000; ++i) {
            bytes.push_back(static_cast<uint8_t>(random() % (part % 2 ? 256 : 12)));
        }
    }
    PpmStats encoded;
    const Bytes pack = Pack(bytes, 1024, 1024, &encoded);
    for (int order : {1, 2, 3, 5}) {
        EXPECT_GT(encoded.reclamationPasses[order], 0) << "order " << order;
    }
    const UnpackResult result = UnpackWhole(pack);
    EXPECT_EQ(result.coefficients, bytes);
    // The decoder must reclaim at the same points as the encoder, order by order, or the decoded
    // bytes would drift apart.
    for (int order = 0; order < kPpmOrderCount; ++order) {
        EXPECT_EQ(result.stats.reclamationPasses[order], encoded.reclamationPasses[order])
            << "order " << order;
    }
}

TEST(RangeDecoder, StartsAndNormalisesSevenBitsAtATime) {
    const uint8_t stream[] = {0x41, 0x81, 0x00, 0x00, 0x00, 0x00};
    RangeDecoder d;
    // Start consumes two bytes: the raw first byte, then 0x81 sets low to 0x40 and range to 0x80.
    EXPECT_EQ(d.Start(stream, sizeof stream), 0x41) << "the first byte comes out raw";
    EXPECT_EQ(d.low, 0x40u);
    EXPECT_EQ(d.range, 0x80u);
    // Three steps: the low bit of 0x81 moves to the top of the next byte's place.
    EXPECT_EQ(d.GetFrequency(2), 1u);
    EXPECT_EQ(d.range, 0x80000000u);
    EXPECT_EQ(d.low, 0x40800000u);
    EXPECT_EQ(d.position, 5u);
    // low 0x40800000 - 1 x 0x40000000 = 0x00800000; range 0x80000000 - 0x40000000 = 0x40000000.
    d.Take(1, 1, 2);  // the last interval keeps what remains of the range
    EXPECT_EQ(d.low, 0x00800000u);
    EXPECT_EQ(d.range, 0x40000000u);
    // help is 0x40000000 / 3 = 0x15555555, and low 0x00800000 is below it, so the frequency is 0.
    EXPECT_EQ(d.GetFrequency(3), 0u);
    d.Take(1, 0, 3);  // other intervals get help x frequency
    EXPECT_EQ(d.range, 0x40000000u / 3);
    // All reads so far came from within the six-byte stream.
    EXPECT_EQ(d.overrun, 0u);
    const uint8_t shortStream[] = {7};
    // The same decoder is restarted on a one-byte stream, so Start's second byte lies past the
    // end.
    EXPECT_EQ(d.Start(shortStream, 1), 7);
    EXPECT_EQ(d.overrun, 1u) << "bytes past the end read as 0 and are counted";
}

TEST(PictureTransform, InverseStepOnTwoByTwo) {
    struct Case {
        uint8_t e, f, g, k;  // quadrants: e (0,0), g (0,1), f (1,0), k (1,1)
        uint8_t out[4];      // (0,0), (0,1), (1,0), (1,1)
    };
    const Case cases[] = {
        // f = 10, g = -10, k = 2
        {100, 138, 118, 130, {102, 78, 118, 102}},
        {128, 128, 128, 128, {128, 128, 128, 128}},
        // clamped at both ends
        {250, 200, 200, 200, {255, 178, 178, 178}},
        {3, 0, 128, 128, {0, 131, 0, 131}},
    };
    for (const Case& c : cases) {
        // Row-major 2 x 2: index 1 is (0,1), which is why g comes before f here. As the first case
        // notes, quadrant values carry a 128 offset, so 138 stands for f = 10.
        uint8_t picture[4] = {c.e, c.g, c.f, c.k};
        uint8_t scratch[5];
        InverseStep(picture, 2, 2, 2, scratch);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(picture[i], c.out[i]) << "pixel " << i << " of case e=" << int(c.e);
        }
    }
}

TEST(PictureTransform, StepsStayInsideTheRegion) {
    // A 4 x 2 region in a picture of row length 6: the columns 4 and 5 and the
    // row below are left alone.
    uint8_t picture[18];
    for (int i = 0; i < 18; ++i) {
        picture[i] = static_cast<uint8_t>(100 + i);
    }
    uint8_t before[18];
    std::memcpy(before, picture, sizeof picture);
    uint8_t scratch[9];
    InverseStep(picture, 6, 4, 2, scratch);
    // Indices 4, 5, 10 and 11 are columns 4-5 of the first two rows; 12-17 are the third row.
    for (int i : {4, 5, 10, 11, 12, 13, 14, 15, 16, 17}) {
        EXPECT_EQ(picture[i], before[i]) << i;
    }
    // The inputs 100-103 are not uniform, so an unchanged first row would mean the step did
    // nothing.
    EXPECT_NE(std::memcmp(picture, before, 4), 0);
}

TEST(PictureTransform, TilesPlaceAndExtractAsInverses) {
    const int width = 64, height = 32;  // tiles of 4 x 2
    Bytes bytes(width * height);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The added i / 256 keeps the pattern from repeating every 256 bytes, so a misplaced tile
        // shows up as a mismatch.
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 256);
    }
    Bytes picture(bytes.size());
    PlaceTiles(bytes.data(), bytes.size(), width, height, picture.data());
    // Byte 8 starts the second tile: row 0, column 4; byte 4 is tile 0's second row.
    EXPECT_EQ(picture[4], bytes[8]);
    EXPECT_EQ(picture[width], bytes[4]);
    // Tile (1, 0) begins after 16 tiles: picture row 2.
    EXPECT_EQ(picture[2 * width], bytes[16 * 8]);
    Bytes back(bytes.size());
    ExtractTiles(picture.data(), width, height, back.data());
    EXPECT_EQ(back, bytes);
}

TEST(PictureBitmap, HeaderSizeAndWhiteRightHalf) {
    const int width = 64, height = 32;
    Bytes picture(width * height, 90);
    Bytes pack;
    ASSERT_EQ(PackPicture(picture.data(), width, height, pack), 1);
    const UnpackResult result = UnpackWhole(pack);
    const Bytes& bmp = result.bitmap;
    ASSERT_EQ(bmp.size(), kPackHeaderSize + 2u * width * height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // BITMAPFILEHEADER and BITMAPINFOHEADER fields: the file size at 2, the pixel offset at 10,
    // the info size 40 at 14, the width (doubled) at 18, the height at 22, 8 bits per pixel at 28
    // and the image size at 34.
    EXPECT_EQ(ReadLe32(&bmp[2]), bmp.size());
    EXPECT_EQ(ReadLe32(&bmp[10]), kPackHeaderSize);
    EXPECT_EQ(ReadLe32(&bmp[14]), 40u);
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(&bmp[18])), 2 * width);
    EXPECT_EQ(static_cast<int32_t>(ReadLe32(&bmp[22])), height);
    EXPECT_EQ(ReadLe16(&bmp[28]), 8);
    EXPECT_EQ(ReadLe32(&bmp[34]), 2u * width * height);
    // Offset 38 is the horizontal resolution, which is carried over from the pack rather than
    // recomputed.
    EXPECT_EQ(ReadLe32(&bmp[38]), 2834u) << "fields of the pack's header are kept";
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* line = &bmp[kPackHeaderSize + static_cast<size_t>(row) * 2 * width];
            ASSERT_EQ(line[x], 90) << row << "," << x;
            // The flat 90 comes back exactly in the left half; the right half is filled with
            // white.
            ASSERT_EQ(line[width + x], 255) << row << "," << x;
        }
    }
}

// A well-formed pack of a small picture to damage.
Bytes SmallPack() {
    // kPictures[4] is the 256 x 256 disc.
    const PictureCase& disc = kPictures[4];
    Bytes pack;
    EXPECT_EQ(PackPicture(MakePicture(disc).data(), disc.width, disc.height, pack), 1);
    return pack;
}

TEST(DamagedPack, BadHeadersAreRefused) {
    const Bytes good = SmallPack();
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
    };
    const Case cases[] = {
        {"empty", [](Bytes& p) { p.clear(); }},
        {"bitmap header only", [](Bytes& p) { p.resize(kPackHeaderSize); }},
        {"no byte count", [](Bytes& p) { p.resize(60); }},
        {"nothing after the byte count", [](Bytes& p) { p.resize(kPackPrefixSize); }},
        {"width not a multiple of 32", [](Bytes& p) { WriteLe32(&p[18], 250); }},
        {"negative height", [](Bytes& p) { WriteLe32(&p[22], static_cast<uint32_t>(-256)); }},
        {"zero width", [](Bytes& p) { WriteLe32(&p[18], 0); }},
        {"huge picture", [](Bytes& p) { WriteLe32(&p[18], 1u << 20); }},
        {"wider than 2048", [](Bytes& p) { WriteLe32(&p[18], 2080); }},
        {"N above 2 W H", [](Bytes& p) { WriteLe32(&p[59], 2 * 256 * 256 + 1); }},
        {"N above 20 x packed size",
         [](Bytes& p) {
             // The packed size is 2000 - 54 = 1946, so the limit is 20 x 1946 = 38920 and 38921 is
             // one over it.
             p.resize(2000);
             WriteLe32(&p[59], 20 * (2000 - 54) + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pack = good;
        c.damage(pack);
        UnpackResult result;
        // A refused header returns 0, sets an error and produces no bitmap at all, unlike the
        // damaged-stream cases below.
        EXPECT_EQ(UnpackPictureData(pack.data(), pack.size(), result, nullptr), 0);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.bitmap.empty());
    }
}

TEST(DamagedPack, DamagedStreamsDecodeAndSayError) {
    // Noise packs poorly, so cut packs still pass the N <= 20 x packed size rule.
    const PictureCase& noise = kPictures[3];
    Bytes good;
    ASSERT_EQ(PackPicture(MakePicture(noise).data(), noise.width, noise.height, good), 1);
    const size_t streamSize = good.size() - kPackPrefixSize;
    struct Case {
        const char* name;
        size_t keep;    // bytes of the pack kept
        size_t flip;    // stream offset whose byte is inverted (or none)
        int truncated;  // 1 or 0; -1 when the decoding may or may not run past the end
    };
    // static_cast<size_t>(-1) marks "no byte flipped"; no real offset can reach it.
    const size_t none = static_cast<size_t>(-1);
    const Case cases[] = {
        {"cut in half", kPackPrefixSize + streamSize / 2, none, 1},
        {"last byte missing", good.size() - 1, none, 1},
        {"cut to 500 bytes", kPackHeaderSize + 500, none, 1},
        {"garbled early", good.size(), 5, -1},
        {"garbled in the middle", good.size(), streamSize / 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pack(good.begin(), good.begin() + static_cast<long>(c.keep));
        if (c.flip != none) {
            pack[kPackPrefixSize + c.flip] ^= 0xFF;
        }
        UnpackResult result;
        // A damaged stream still decodes (return 1) into a full-size bitmap; only the CRC and the
        // truncated flag report the damage.
        ASSERT_EQ(UnpackPictureData(pack.data(), pack.size(), result, nullptr), 1);
        EXPECT_FALSE(result.crcMatches);
        if (c.truncated >= 0) {
            EXPECT_EQ(result.truncated, c.truncated == 1);
        }
        EXPECT_EQ(result.bitmap.size(), kPackHeaderSize + 2u * static_cast<unsigned>(noise.width) *
                                                              static_cast<unsigned>(noise.height));
    }
}

class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/nocturo-pack-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Only these three names are removed, and rmdir fails on a non-empty directory, so every test
    // using this fixture may create only these files.
    void TearDown() override {
        for (const char* name : {"in.pack", "out.bmp", "report.txt"}) {
            std::remove((dir + "/" + name).c_str());
        }
        rmdir(dir.c_str());
    }
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
    // PictureUnpack with its report going to a file.
    long Unpack(UnpackResult& result) {
        FILE* report = std::fopen((dir + "/report.txt").c_str(), "w");
        const long written = PictureUnpackWithResult((dir + "/in.pack").c_str(),
                                                     (dir + "/out.bmp").c_str(), result, report);
        // Closing the report here flushes it before a test reads report.txt.
        std::fclose(report);
        return written;
    }
    std::string dir;
};

using PictureUnpackFiles = TempDir;

TEST_F(PictureUnpackFiles, WritesTheBitmapAndTheReport) {
    const Bytes pack = SmallPack();
    Write("in.pack", pack);
    UnpackResult result;
    // The return value counts only the pixel bytes: 2 x 256 x 256 = 131072, with the header
    // excluded.
    EXPECT_EQ(Unpack(result), 2 * 256 * 256);
    EXPECT_EQ(Read("out.bmp").size(), kPackHeaderSize + 2 * 256 * 256);
    EXPECT_EQ(Read("in.pack").size(), pack.size()) << "the pack is left as it was";
    const std::string report = Read("report.txt");
    EXPECT_EQ(report.rfind("Using 8 MB memory model\n\nProgress  : ", 0), 0u) << report;
    // 65536 bytes: progress at every 8192, 12 % first.
    EXPECT_NE(report.find(" 12 % \b\b\b\b\b\b"), std::string::npos);
    EXPECT_NE(report.find("100 % \b\b\b\b\b\bDone   \nTime      : "), std::string::npos);
    EXPECT_NE(report.find("CRC       : OK\n"), std::string::npos);
    // Compressed counts the pack minus the bitmap header.
    EXPECT_NE(report.find("Compressed: " + std::to_string(pack.size() - kPackHeaderSize) + "\n"),
              std::string::npos);
    EXPECT_NE(report.find("Extracted : 65536\n"), std::string::npos);
    char ratio[64];
    // The ratio is compressed / 65536 as a percent, and bits per character is percent x 8 / 100.
    const double percent = static_cast<double>(pack.size() - kPackHeaderSize) * 100.0 / 65536;
    std::snprintf(ratio, sizeof ratio, "Ratio     : %.2f %%\n            %.4f bpc\n", percent,
                  percent * 8 * 0.01);
    EXPECT_NE(report.find(ratio), std::string::npos) << report;
}

TEST_F(PictureUnpackFiles, RefusedPackWritesNothingDamagedPackSaysError) {
    Bytes pack = SmallPack();
    // A width of 100 is not a multiple of 32, so the header is refused before any output is
    // opened.
    WriteLe32(&pack[18], 100);
    Write("in.pack", pack);
    UnpackResult result;
    EXPECT_EQ(Unpack(result), 0);
    EXPECT_FALSE(Exists("out.bmp"));

    pack = SmallPack();
    // Cutting 40 bytes leaves the header valid, so the full bitmap is still written and the report
    // says ERROR.
    pack.resize(pack.size() - 40);
    Write("in.pack", pack);
    EXPECT_EQ(Unpack(result), 2 * 256 * 256);
    EXPECT_TRUE(Exists("out.bmp"));
    EXPECT_NE(Read("report.txt").find("CRC       : ERROR\n"), std::string::npos);
}

TEST_F(PictureUnpackFiles, MissingPackOrUnwritableBitmapGiveZero) {
    UnpackResult result;
    EXPECT_EQ(Unpack(result), 0) << "no pack";
    Write("in.pack", SmallPack());
    // The output's parent directory does not exist, so the write fails and nothing is left in dir
    // for TearDown.
    EXPECT_EQ(PictureUnpackWithResult((dir + "/in.pack").c_str(),
                                      (dir + "/no/such/dir/out.bmp").c_str(), result, nullptr),
              0);
    EXPECT_FALSE(result.error.empty());
}

}  // namespace
