#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/egl_offscreen.h"
#include "platform/messages.h"
#include "platform/timers.h"
#include "scene/moon_pass.h"
#include "scene/overlay.h"
#include "scene/scene_lifecycle.h"
#include "scene/scene_shared.h"
#include "scene/scene_textures.h"
#include "scene/solid_sphere.h"
#include "scene/star_field.h"
#include "shell/headless_host.h"

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 128;

class SceneLifecycleTest : public ::testing::Test {
  protected:
    OffscreenContext offscreen;
    std::vector<uint8_t> pixels;

    void SetUp() override {
        sceneShared = SceneShared{};  // a fresh process: no surface, no shared part yet
        MessageReset();
        HeadlessSetPreview(0);
        ASSERT_EQ(OffscreenContextCreate(offscreen, kWidth, kHeight), 1);
        glViewport(0, 0, kWidth, kHeight);
        SolidSphereForget();  // the display lists of the earlier tests' contexts are gone
    }
    void TearDown() override {
        HeadlessSetViewports(nullptr, 0);
        OffscreenContextDestroy(offscreen);
        MessageReset();
    }
    void PaintRed() {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Pixels still red, and pixels in the sky colour.
    void Count(int* red, int* sky) {
        ASSERT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
        *red = *sky = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            *red += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
            *sky += pixels[i] == 5 && pixels[i + 1] == 10 && pixels[i + 2] == 30;
        }
    }
};

TEST_F(SceneLifecycleTest, ConfigureHandsTheShellHooksThatStartAndDrawTheScene) {
    const SaverContext* context = SaverConfigure();
    ASSERT_NE(context, nullptr);
    // The frames are drawn with the depth test and presented whole.
    EXPECT_TRUE(context->iDepthType == 1 || context->iDepthType == 2) << context->iDepthType;
    EXPECT_NE(context->bDoubleBuffer, 0);
    // What the shell calls starts the scene and draws its frames.
    ASSERT_NE(HeadlessInitHook(), nullptr);
    ASSERT_NE(HeadlessFrameHook(), nullptr);
    ASSERT_EQ(TimerNextDueIn(GetTickCount()), -1);  // no timer yet
    EXPECT_EQ(HeadlessInitHook()(0), 1);
    EXPECT_GE(TimerNextDueIn(GetTickCount()), 0);
    sceneShared.state.placeDefaulted = false;  // no red warning: any red left is unpainted
    PaintRed();
    HeadlessFrameHook()(0);
    int red = 0, sky = 0;
    Count(&red, &sky);
    EXPECT_EQ(red, 0);
    EXPECT_GT(sky, 0);
}

// A host with two surfaces on one context: each surface keeps its own
// caches, size, frame count and caption; the sky report of a frame time
// serves both; freeing one leaves the other drawing.
TEST_F(SceneLifecycleTest, SurfacesKeepTheirOwnRecordsAndShareTheFrameTime) {
    SaverConfigure();
    ASSERT_NE(HeadlessReshapeHook(), nullptr);
    ASSERT_NE(HeadlessFreeHook(), nullptr);
    ASSERT_EQ(HeadlessInitHook()(1), 1);
    ASSERT_EQ(HeadlessInitHook()(2), 1);
    HeadlessReshapeHook()(1, kWidth, kHeight);
    HeadlessReshapeHook()(2, kWidth / 2, kHeight / 2);
    constexpr int kFrames = 6;
    for (int frame = 0; frame < kFrames; ++frame) {
        HeadlessFrameHook()(1);
        // The report of this tick was refreshed by the first surface only.
        EXPECT_EQ(sceneShared.skyReading.window, 1u) << frame;
        HeadlessFrameHook()(2);
        EXPECT_EQ(sceneShared.skyReading.window, 1u) << frame;
        SceneTick(0, 0, 0, 0);
    }
    for (uint32_t window : {1u, 2u}) {
        const SceneSurface* surface = SceneSurfaceOf(window);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->frameCounter, kFrames - 1);
        ASSERT_EQ(surface->pictures.size(), 1u);
        EXPECT_EQ(surface->pictures[0].overlay.captionFrames, kFrames);
        // One Moon and one set of star cores per surface, drawn once: a
        // cache shared between the two sizes would be drawn again each frame.
        EXPECT_EQ(SceneCacheDrawCounts(window).moon, 1) << window;
        EXPECT_EQ(SceneCacheDrawCounts(window).starCores, 1) << window;
    }
    EXPECT_EQ(SceneSurfaceOf(2)->pictures[0].viewport[2], kWidth / 2);
    HeadlessFreeHook()(2);
    EXPECT_EQ(SceneSurfaceOf(2), nullptr);
    HeadlessFrameHook()(2);  // a surface that went draws nothing
    sceneShared.state.placeDefaulted = false;
    PaintRed();
    HeadlessFrameHook()(1);
    int red = 0, sky = 0;
    Count(&red, &sky);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(SceneCacheDrawCounts(1).moon, 1);
}

TEST_F(SceneLifecycleTest, InitShowsTheWholeWorldOnTheWindowNorthUp) {
    SceneInit(0);
    // The world's four quarters in four colours, unlit, fill the window's
    // four quarters exactly: the world's corners are the window's.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const double w = sceneShared.state.worldWidth, h = sceneShared.state.worldHeight;
    struct Quarter {
        double x0, y0;
        uint8_t r, g, b;
        int column, row;  // a window pixel it shows at, rows from the top
    } quarters[] = {
        {0, 0, 255, 0, 0, 0, kHeight - 1},
        {w / 2, 0, 0, 255, 0, kWidth - 1, kHeight - 1},
        {0, h / 2, 0, 0, 255, 0, 0},
        {w / 2, h / 2, 255, 255, 255, kWidth - 1, 0},
    };
    glBegin(GL_QUADS);
    for (const Quarter& q : quarters) {
        glColor3ub(q.r, q.g, q.b);
        glVertex3d(q.x0, q.y0, 0);
        glVertex3d(q.x0 + w / 2, q.y0, 0);
        glVertex3d(q.x0 + w / 2, q.y0 + h / 2, 0);
        glVertex3d(q.x0, q.y0 + h / 2, 0);
    }
    glEnd();
    ASSERT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
    for (const Quarter& q : quarters) {
        int count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            count += pixels[i] == q.r && pixels[i + 1] == q.g && pixels[i + 2] == q.b;
        }
        EXPECT_EQ(count, kWidth * kHeight / 4) << q.x0 << "," << q.y0;
        const uint8_t* p = &pixels[static_cast<size_t>((q.row * kWidth + q.column) * 4)];
        EXPECT_TRUE(p[0] == q.r && p[1] == q.g && p[2] == q.b) << q.x0 << "," << q.y0;
    }
}

TEST_F(SceneLifecycleTest, InitHidesWhatIsDrawnBehindWhatIsAlreadyThere) {
    SceneInit(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto square = [](double x0, double z, uint8_t r, uint8_t b) {
        glColor3ub(r, 0, b);
        glBegin(GL_QUADS);
        glVertex3d(x0, 30, z);
        glVertex3d(x0 + 40, 30, z);
        glVertex3d(x0 + 40, 70, z);
        glVertex3d(x0, 70, z);
        glEnd();
    };
    // Red at the Moon's depth, then blue at the stars' depth over the left
    // half of it and beyond: blue shows only where the red is not.
    square(40, 2, 255, 0);
    square(20, -190, 0, 255);
    ASSERT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
    auto at = [&](double x, double y) {
        const int column = static_cast<int>(x / sceneShared.state.worldWidth * kWidth);
        const int row = kHeight - 1 - static_cast<int>(y / sceneShared.state.worldHeight * kHeight);
        const uint8_t* p = &pixels[static_cast<size_t>((row * kWidth + column) * 4)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(50, 50), (std::array<int, 3>{255, 0, 0}));  // in front, drawn first
    EXPECT_EQ(at(30, 50), (std::array<int, 3>{0, 0, 255}));  // behind, nothing in front
}

TEST_F(SceneLifecycleTest, InitLightsTheMoonFromTheSunAndLeavesTheNightSideToTheAmbient) {
    SceneInit(0);
    BuildSceneTextures(false, "null", "null");  // the plain sphere, whatever is installed
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    auto draw = [&](double sunZ) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const double sun[3] = {0, 0, sunZ};
        MoonPass(quadric, sun);
        std::vector<uint8_t> image;
        EXPECT_EQ(OffscreenReadPixels(offscreen, image), 1);
        return image;
    };
    const std::vector<uint8_t> day = draw(1e19);     // the Sun behind the viewer
    const std::vector<uint8_t> night = draw(-1e19);  // the Sun behind the Moon
    gluDeleteQuadric(quadric);

    // Pixels on the disc, with the sine of the angle between their normal
    // and the line of sight.
    const double scale = kWidth / sceneShared.state.worldWidth;
    double centre[3];
    MoonCentre(centre);
    const double nightGrey = kNightLevelFullMoon * 255;
    int brightest = 0;
    double lowestLambert = 1e9, highestLambert = 0;
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const double x = (column + 0.5) / scale - centre[0];
            const double y = (kHeight - row - 0.5) / scale - centre[1];
            const double s = std::hypot(x, y) / MoonRadius();
            if (s > 0.9) {
                continue;  // the rim and its glow
            }
            const size_t i = static_cast<size_t>((row * kWidth + column) * 4);
            // The night side: the ambient alone, the same everywhere.
            ASSERT_NEAR(night[i], nightGrey, 2.0) << column << "," << row;
            brightest = std::max<int>(brightest, day[i]);
            // The day side: the night level plus the Sun's light after
            // Lambert's law, the same factor times the cosine everywhere
            // below saturation.
            if (s >= 0.3 && s <= 0.85) {
                const double lambert = (day[i] - night[i]) / std::sqrt(1 - s * s);
                lowestLambert = std::min(lowestLambert, lambert);
                highestLambert = std::max(highestLambert, lambert);
            }
        }
    }
    EXPECT_GE(brightest, 250);
    EXPECT_GT(lowestLambert, 200.0);
    EXPECT_LT(highestLambert / lowestLambert, 1.05);
}

TEST_F(SceneLifecycleTest, InitStartsTheAnimationTimerThatStepsTheStars) {
    SceneInit(0);
    // A thread timer of 32 ms, served by the queue; each tick moves the
    // twinkle on.
    ASSERT_NE(SceneTimerId(), 0u);
    const int dueIn = TimerNextDueIn(GetTickCount());
    EXPECT_GE(dueIn, 0);
    EXPECT_LE(dueIn, static_cast<int>(kSceneTickPeriodMs));
    const double clock = sceneShared.stars.animationClock;
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, 0u);
    EXPECT_EQ(msg.wParam, SceneTimerId());
    DispatchMessageA(&msg);
    EXPECT_GT(sceneShared.stars.animationClock, clock);
}

TEST_F(SceneLifecycleTest, EveryFrameStartsFromTheSkyColour) {
    SceneInit(0);
    // The test store holds no place; without the red warning that brings,
    // any red left is paint the frame failed to clear.
    sceneShared.state.placeDefaulted = false;
    int red = 0, sky = 0;
    for (int frame = 0; frame < 3; ++frame) {
        PaintRed();
        SceneFrame(0);
        EXPECT_EQ(SceneSurfaceOf(0)->frameCounter, frame);
        Count(&red, &sky);
        EXPECT_EQ(red, 0) << frame;
        EXPECT_GT(sky, 0) << frame;
    }
    EXPECT_NE(SceneQuadric(), nullptr);
}

TEST_F(SceneLifecycleTest, PreviewDrawsNothingOnOddFrames) {
    HeadlessSetPreview(1);
    SceneInit(0);
    int red = 0, sky = 0;
    for (int frame = 0; frame < 4; ++frame) {
        PaintRed();
        SceneFrame(0);
        EXPECT_EQ(SceneSurfaceOf(0)->frameCounter, frame);
        Count(&red, &sky);
        if (frame % 2 == 1) {
            EXPECT_EQ(red, kWidth * kHeight) << frame;
        } else {
            EXPECT_EQ(red, 0) << frame;
        }
    }
}

TEST_F(SceneLifecycleTest, PreviewKeepsItsRhythmWhenTheCounterWraps) {
    HeadlessSetPreview(1);
    SceneInit(0);
    SceneSurfaceOf(0)->frameCounter = INT32_MAX - 1;  // the next frame is odd
    int red = 0, sky = 0;
    const int32_t expected[3] = {INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (int step = 0; step < 3; ++step) {
        PaintRed();
        SceneFrame(0);
        EXPECT_EQ(SceneSurfaceOf(0)->frameCounter, expected[step]);
        Count(&red, &sky);
        // Odd, even, odd: only the even frame draws.
        EXPECT_EQ(red == 0, step == 1) << step;
    }
}

}  // namespace

namespace {

TEST_F(SceneLifecycleTest, OnePicturePerViewportWithTheCaptionAdvancedOncePerFrame) {
    // Two portrait monitors side by side, 80 x 128 each.
    const SaverViewport halves[2] = {{0, 0, 80, 128}, {80, 0, 80, 128}};
    HeadlessSetViewports(halves, 2);
    SceneInit(0);
    sceneShared.state.showStars = false;
    sceneShared.state.showText = false;  // the caption alone, not drawn before frame 4
    auto isSky = [&](int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
        return p[0] == 5 && p[1] == 10 && p[2] == 30;
    };
    for (int frame = 0; frame < 2; ++frame) {
        SceneFrame(0);
        const SceneSurface* surface = SceneSurfaceOf(0);
        ASSERT_EQ(surface->pictures.size(), 2u);
        for (const ScenePicture& picture : surface->pictures) {
            EXPECT_EQ(picture.overlay.captionFrames, frame + 1);
        }
    }
    ASSERT_EQ(OffscreenReadPixels(offscreen, pixels), 1);
    // A Moon in the middle of each half, 0.765 of its width across, and
    // the sky on the seam between them.
    for (int centre : {40, 120}) {
        EXPECT_FALSE(isSky(centre, 64)) << centre;
        EXPECT_FALSE(isSky(centre - 28, 64)) << centre;
        EXPECT_FALSE(isSky(centre + 28, 64)) << centre;
        EXPECT_TRUE(isSky(centre - 34, 64)) << centre;
        EXPECT_TRUE(isSky(centre + 34, 64)) << centre;
        EXPECT_FALSE(isSky(centre, 64 + 28)) << centre;
        EXPECT_TRUE(isSky(centre, 64 + 34)) << centre;
    }
    // The whole window's viewport is back for the host.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
}

}  // namespace
