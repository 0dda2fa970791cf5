// Frames drawn from the caches (the Moon from its texture, the stars as
// sprites, no depth buffer) against the same frames drawn directly pass by
// pass: at most 8 levels apart in any channel and at least 40 dB PSNR.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/egl_offscreen.h"
#include "platform/time_zone.h"
#include "scene/moon_cache.h"
#include "scene/overlay.h"
#include "scene/scene_lifecycle.h"

#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/solid_sphere.h"
#include "shell/headless_host.h"
#include "tests/scene/picture_files.h"

namespace {

// 2024-04: new Moon on the 8th, first quarter on the 15th, full on the 23rd.
constexpr int64_t kCrescent = 1712862000;  // 2024-04-11 19:00 UTC
constexpr int64_t kQuarter = 1713208380;   // 2024-04-15 19:13 UTC
constexpr int64_t kFull = 1713913200;      // 2024-04-23 23:00 UTC

struct Difference {
    int largest = 0;            // levels, any channel of any pixel
    double psnr = 1e9;          // dB over the whole frame
    int64_t pixels = 0;         // pixels that differ at all
    int column = -1, row = -1;  // where the largest lies (row from the top)
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width) {
    Difference d;
    double squares = 0;
    int64_t samples = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a[i + c]) - int(b[i + c]));
            squares += double(delta) * delta;
            ++samples;
            differs = differs || delta != 0;
            if (delta > d.largest) {
                d.largest = delta;
                d.column = static_cast<int>((i / 4) % static_cast<size_t>(width));
                d.row = static_cast<int>((i / 4) / static_cast<size_t>(width));
            }
        }
        d.pixels += differs;
    }
    if (squares > 0) {
        d.psnr = 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(samples)));
    }
    return d;
}

class FrameCache : public ::testing::Test {
  protected:
    static inline std::string picture;

    static void SetUpTestSuite() {
        const std::string folder = TemporaryFolder();
        picture = folder + "/moon.bmp";
        WritePicture(picture, {2048, 1024}, PatternPixels(2048, 1024));
    }

    OffscreenContext offscreen;
    std::vector<uint8_t> pixels;

    void TearDown() override {
        sceneShared.directDrawing = false;
        HeadlessSetBackBufferKept(0);
        HeadlessSetImagesShown(0);
        OffscreenContextDestroy(offscreen);
    }

    // The saver's start-up on a fresh context at `at`, with the made-up picture.
    void Start(int64_t at, int32_t width, int32_t height, bool preview, bool stars, bool direct) {
        OffscreenContextDestroy(offscreen);
        PlatformSetFixedTime(at);
        std::srand(static_cast<unsigned>(at));
        ASSERT_EQ(OffscreenContextCreate(offscreen, width, height), 1);
        glViewport(0, 0, width, height);
        HeadlessSetPreview(preview ? 1 : 0);
        SolidSphereForget();
        sceneShared.state = SceneState{};
        // Each start gives the surface a new record: its caption starts again.
        sceneShared.directDrawing = direct;
        SceneOptions options = SceneReadOptions();
        (preview ? options.smallPicture : options.largePicture) = picture;
        options.place.latitude = 51.5;
        options.place.longitude = 0.0;
        options.showStars = stars;
        SceneInit(options);
    }

    // A drawn frame (in preview the odd frames draw nothing).
    void DrawFrame() {
        if (sceneShared.state.preview && (SceneSurfaceOf(0)->frameCounter & 1) == 0) {
            SceneFrame(0);
        }
        SceneFrame(0);
    }

    // Draws a frame now and one every 16 ticks, then the frame after `ticks`
    // ticks, and reads it back.
    std::vector<uint8_t> Run(int ticks) {
        DrawFrame();
        for (int t = 1; t <= ticks; ++t) {
            SceneTick(0, 0, 0, 0);
            if (t % 16 == 0 && t != ticks) {
                DrawFrame();
            }
        }
        DrawFrame();
        EXPECT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
        return pixels;
    }

    std::vector<uint8_t> Frame(int64_t at, int32_t width, int32_t height, bool preview, bool stars,
                               int ticks, bool direct) {
        Start(at, width, height, preview, stars, direct);
        return Run(ticks);
    }
};

void ExpectClose(const Difference& d, const std::string& what) {
    EXPECT_LE(d.largest, 8) << what << ": at column " << d.column << ", row " << d.row;
    EXPECT_GE(d.psnr, 40.0) << what;
    std::printf("%-40s largest %d (%d,%d), PSNR %.1f dB, %lld pixels differ\n", what.c_str(),
                d.largest, d.column, d.row, d.psnr, static_cast<long long>(d.pixels));
}

TEST_F(FrameCache, CachedFramesMatchDirectOnesAtFixedInstantsAndTicks) {
    struct Case {
        const char* name;
        int64_t at;
        int32_t width, height;
        bool preview, stars;
        int ticks;
    } cases[] = {
        {"full Moon, 16:9", kFull, 960, 540, false, true, 40},
        {"quarter, 5:4", kQuarter, 640, 512, false, true, 40},
        {"crescent, 16:9", kCrescent, 960, 540, false, true, 40},
        {"crescent, no stars, first frame", kCrescent, 640, 512, false, false, 0},
        {"quarter, preview", kQuarter, 200, 150, true, true, 40},
        {"full Moon, preview, no stars, first frame", kFull, 200, 150, true, false, 0},
        {"flare swelling (tick 30)", kQuarter, 640, 512, false, true, 30},
        {"flare at its largest (tick 81)", kQuarter, 640, 512, false, true, 81},
        {"flare fading (tick 130)", kQuarter, 640, 512, false, true, 130},
        {"flare at its largest, preview", kQuarter, 200, 150, true, true, 81},
    };
    for (const Case& c : cases) {
        const auto direct = Frame(c.at, c.width, c.height, c.preview, c.stars, c.ticks, true);
        const auto cached = Frame(c.at, c.width, c.height, c.preview, c.stars, c.ticks, false);
        ASSERT_EQ(direct.size(), cached.size());
        ExpectClose(Compare(direct, cached, c.width), c.name);
    }
}

// What a host that keeps the last frame shows: the boxes the damage hook
// names taken from the back buffer (`frame`, rows from the top), then the
// pictures of the images hook over them. The scene's own hooks stand in for
// the host's.
void ShowFrame(std::vector<uint8_t>& window, const std::vector<uint8_t>& frame, int32_t width,
               int32_t height) {
    if (window.size() != frame.size()) {
        window = frame;
    }
    // Where pixel (x, y) of GL window coordinates lies in the rows from the top.
    auto offset = [&](int32_t x, int32_t y) {
        return (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                static_cast<size_t>(x)) *
               4;
    };
    SaverViewport boxes[kSaverMaxDamageBoxes];
    const int count = SceneDamage(0, boxes, kSaverMaxDamageBoxes);
    if (count < 0) {
        window = frame;
    }
    for (int i = 0; i < count; ++i) {
        const SaverViewport& b = boxes[i];
        for (int32_t y = std::max(b.y, 0); y < std::min(b.y + b.height, height); ++y) {
            for (int32_t x = std::max(b.x, 0); x < std::min(b.x + b.width, width); ++x) {
                std::copy_n(&frame[offset(x, y)], 4, &window[offset(x, y)]);
            }
        }
    }
    SaverImage images[kSaverMaxImages];
    const int shown = SceneImages(0, images, kSaverMaxImages);
    for (int i = 0; i < shown; ++i) {
        const SaverImage& image = images[i];
        for (int32_t y = 0; y < image.box.height; ++y) {
            for (int32_t x = 0; x < image.box.width; ++x) {
                const uint8_t* in = image.pixels + y * image.stride + x * 4;
                std::copy_n(in, 3, &window[offset(image.box.x + x, image.box.y + y)]);
            }
        }
    }
}

// Where the host keeps the last frame, a frame restores and draws again only
// what changes: the stars, the flare and the text. Over frames in which the
// stars twinkle, the flare swells, moves and fades, the clock's seconds turn
// and the Moon is drawn anew, every such frame must equal the whole frame:
// in the back buffer, and on the screen of a host that shows the changed
// boxes and then the stars the scene laid as pictures.
TEST_F(FrameCache, FramesDrawnOverTheLastOneEqualWholeFrames) {
    struct Case {
        const char* name;
        int64_t at;
        int32_t width, height;
        bool preview, stars;
    } cases[] = {
        {"quarter, 16:9", kQuarter, 640, 360, false, true},
        {"crescent, 5:4, no stars", kCrescent, 320, 256, false, false},
        {"full Moon, preview", kFull, 200, 150, true, true},
    };
    const int checked[] = {1, 2, 3, 40, 95, 96, 97, 160, 230, 300};
    for (const Case& c : cases) {
        // Whole frames; frames over the last one; the same shown with images.
        std::vector<std::vector<uint8_t>> runs[3];
        for (const int run : {0, 1, 2}) {
            Start(c.at, c.width, c.height, c.preview, c.stars, false);
            HeadlessSetBackBufferKept(run > 0 ? 1 : 0);
            HeadlessSetImagesShown(run == 2 ? 1 : 0);
            std::vector<uint8_t> window;
            int64_t pictures = 0;
            int64_t now = c.at;
            for (int frame = 1; frame <= 300; ++frame) {
                // A second of the clock every 31 frames; an hour at frame
                // 96, which turns the light enough to draw the Moon again.
                if (frame % 31 == 0 || frame == 96) {
                    now += frame == 96 ? 3600 : 1;
                    PlatformSetFixedTime(now);
                }
                SceneTick(0, 0, 0, 0);
                SceneFrame(0);
                const bool check =
                    std::find(std::begin(checked), std::end(checked), frame) != std::end(checked);
                if (run == 2) {
                    EXPECT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
                    ShowFrame(window, pixels, c.width, c.height);
                    pictures += static_cast<int64_t>(SceneSurfaceOf(0)->images.size());
                    if (check) {
                        runs[run].push_back(window);
                    }
                } else if (check) {
                    EXPECT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
                    runs[run].push_back(pixels);
                }
            }
            EXPECT_EQ(SceneCacheDrawCounts().moon, 2) << c.name;
            if (run == 2 && c.stars) {
                EXPECT_GT(pictures, 0) << c.name << ": stars shown as pictures";
            }
        }
        for (const int run : {1, 2}) {
            ASSERT_EQ(runs[0].size(), runs[run].size());
            for (size_t k = 0; k < runs[0].size(); ++k) {
                const Difference d = Compare(runs[0][k], runs[run][k], c.width);
                EXPECT_EQ(d.pixels, 0)
                    << c.name << (run == 2 ? ", shown with images" : "") << ", frame " << checked[k]
                    << ": largest " << d.largest << " at column " << d.column << ", row " << d.row;
            }
        }
    }
}

// What the host draws over a frame (the --fps readout) stays on the screen:
// the scene's pictures, shown after it, leave out every one that meets it.
TEST_F(FrameCache, PicturesMeetingWhatTheHostDrewAreNotShown) {
    Start(kQuarter, 640, 512, false, true, false);
    HeadlessSetBackBufferKept(1);
    HeadlessSetImagesShown(1);
    SaverImage images[kSaverMaxImages];
    int count = 0;
    for (int frame = 0; frame < 10 && count < 2; ++frame) {
        SceneTick(0, 0, 0, 0);
        SceneFrame(0);
        count = SceneImages(0, images, kSaverMaxImages);
    }
    ASSERT_GE(count, 2) << "the frames showed no stars as pictures";
    const SaverViewport& first = images[0].box;
    const PixelBox drawn{first.x, first.y, first.x + 1, first.y + 1};  // one pixel of it
    auto meets = [&](const SaverImage& image) {
        const SaverViewport& b = image.box;
        return !BoxEmpty(BoxOverlap({b.x, b.y, b.x + b.width, b.y + b.height}, drawn));
    };
    const auto meeting = std::count_if(images, images + count, meets);
    SceneNoteDrawnOver(0, drawn);
    SaverImage left[kSaverMaxImages];
    const int leftCount = SceneImages(0, left, kSaverMaxImages);
    EXPECT_EQ(leftCount, count - meeting) << "the others are still shown";
    EXPECT_TRUE(std::none_of(left, left + leftCount, meets));
}

TEST_F(FrameCache, MoonIsDrawnAgainOnlyWhenTheLightOrTheWindowChanged) {
    Start(kQuarter, 320, 256, false, true, false);
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) {
            SceneFrame(0);
        }
    };
    frames(40);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 1);
    EXPECT_EQ(SceneCacheDrawCounts().starCores, 1);
    // Ten seconds turn the light by some 0.04 degrees: below the threshold.
    PlatformSetFixedTime(kQuarter + 10);
    frames(40);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 1);
    // Two minutes turn it by about half a degree: drawn again, but not
    // before a second of frames has passed since the last drawing.
    PlatformSetFixedTime(kQuarter + 120);
    frames(1);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 2);
    PlatformSetFixedTime(kQuarter + 240);
    frames(kMoonCacheMinFrames - 1);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 2);
    frames(1);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 3);
    // A new window size draws both again at once.
    glViewport(0, 0, 200, 160);
    frames(1);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 4);
    EXPECT_EQ(SceneCacheDrawCounts().starCores, 2);

    // The direct drawing uses neither.
    Start(kQuarter, 320, 256, false, true, true);
    frames(3);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 0);
    EXPECT_EQ(SceneCacheDrawCounts().starCores, 0);
}

TEST_F(FrameCache, CachedMoonFollowsTheLightAndTheWindow) {
    // Drawn at the quarter, then an hour on (the light turns some 15 degrees)
    // for a second of frames and more: the cached Moon is drawn again. Both
    // ways draw the same frames (the caption fades frame by frame).
    auto hourLater = [&](bool direct) {
        Start(kQuarter, 640, 512, false, false, direct);
        Run(0);
        PlatformSetFixedTime(kQuarter + 3600);
        for (int frame = 1; frame < kMoonCacheMinFrames; ++frame) {
            SceneFrame(0);
        }
        return Run(40);
    };
    const auto later = hourLater(false);
    ExpectClose(Compare(hourLater(true), later, 640), "an hour later");

    // The window shrinks: the Moon is drawn again for the new size.
    auto shrunk = [&](bool direct) {
        Start(kQuarter, 640, 512, false, false, direct);
        Run(0);
        glViewport(0, 0, 400, 300);
        return Run(1);
    };
    const auto small = shrunk(false);
    ExpectClose(Compare(shrunk(true), small, 640), "smaller viewport");
}

// The Moon as seen from a southern place: the cached frame draws the turned,
// librated face as the direct one does, and switching the view on (the
// light unchanged) draws the cached Moon again.
TEST_F(FrameCache, SkyViewIsCachedAndTheTurnDrawsTheMoonAgain) {
    auto southern = [&](bool direct) {
        Start(kQuarter, 640, 512, false, true, direct);
        sceneShared.observer.latitude = -33.87;
        sceneShared.observer.longitude = 151.21;
        sceneShared.state.skyView = true;
        return Run(40);
    };
    const auto cached = southern(false);
    ExpectClose(Compare(southern(true), cached, 640), "sky view, Sydney");

    Start(kQuarter, 320, 256, false, true, false);
    for (int i = 0; i < 40; ++i) {
        SceneFrame(0);
    }
    EXPECT_EQ(SceneCacheDrawCounts().moon, 1);
    sceneShared.state.skyView = true;
    SceneFrame(0);
    EXPECT_EQ(SceneCacheDrawCounts().moon, 2);
    for (int i = 0; i < 40; ++i) {
        SceneFrame(0);
    }
    EXPECT_EQ(SceneCacheDrawCounts().moon, 2);
}

}  // namespace

namespace {

// Glyphs stay clear: stars placed on the clock and beside it (a fixture)
// leave every pixel of the overlay's string boxes as frames without stars
// draw them, in cached and in direct frames; the stars still show next to
// the text.
TEST_F(FrameCache, StarsOnTheClockLeaveTheTextBoxesAlone) {
    constexpr int32_t kW = 640, kH = 512;  // 5:4: the stars' world is the overlay's
    for (const bool direct : {false, true}) {
        const char* mode = direct ? "direct" : "cached";
        // The frames without stars, and the boxes of their strings.
        Start(kQuarter, kW, kH, false, false, false);
        const std::vector<OverlayString> strings =
            (Run(40), SceneSurfaceOf(0)->pictures.at(0).lastFrame.strings);
        Start(kQuarter, kW, kH, false, false, direct);
        const std::vector<uint8_t> noStars = Run(40);
        ASSERT_FALSE(strings.empty());
        // The clock: the string standing highest at the right.
        const OverlayString* clock = nullptr;
        for (const OverlayString& s : strings) {
            if (s.box.x0 > kW / 2 && (clock == nullptr || s.box.y0 < clock->box.y0)) {
                clock = &s;
            }
        }
        ASSERT_NE(clock, nullptr);
        // Its middle and its left edge in world units (rows from the bottom).
        const double cx = 0.5 * (clock->box.x0 + clock->box.x1) * 125.0 / kW;
        const double left = clock->box.x0 * 125.0 / kW;
        const double cy = 0.5 * (clock->box.y0 + clock->box.y1) * 100.0 / kH;
        auto inText = [&](int x, int y) {
            return std::any_of(strings.begin(), strings.end(), [&](const OverlayString& s) {
                return x >= s.box.x0 && x < s.box.x1 && y >= s.box.y0 && y < s.box.y1;
            });
        };
        Start(kQuarter, kW, kH, false, true, direct);
        // Every star behind the Moon but one on the clock and one just left
        // of it, whose rays reach into its box.
        for (int32_t i = 0; i < kTwinkleStars; ++i) {
            sceneShared.stars.x[i] = 62.5;
            sceneShared.stars.y[i] = 50.0;
        }
        sceneShared.stars.x[0] = cx;
        sceneShared.stars.y[0] = cy;
        sceneShared.stars.size[0] = 0.9;
        sceneShared.stars.x[1] = left - 0.6;
        sceneShared.stars.y[1] = cy;
        sceneShared.stars.size[1] = 0.9;
        const std::vector<uint8_t> withStars = Run(40);
        int textPixels = 0, differing = 0, starOutside = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Rows read back from the top; the boxes count from the bottom.
                const size_t i =
                    (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
                const bool same = std::equal(&withStars[i], &withStars[i + 3], &noStars[i]);
                if (inText(x, y)) {
                    textPixels += 1;
                    differing += !same;
                } else if (!same && std::abs(x - clock->box.x0) < 30 &&
                           std::abs(y - clock->box.y0) < 30) {
                    starOutside += 1;
                }
            }
        }
        EXPECT_GT(textPixels, 1000) << mode;
        EXPECT_EQ(differing, 0) << mode;
        EXPECT_GT(starOutside, 0) << mode << ": the star beside the clock shows";
    }
}

}  // namespace
