// Cost of one full-screen frame at 1920 x 1080 drawn offscreen with Mesa:
// the text pass, the star pass and the Moon pass with a 2048 x 1024 Moon
// picture, and each pass alone (passes: 7 all three, 3 stars and Moon, 0 only
// the clear, 1 stars, 2 Moon, 4 text: the overlay's 35 or so strings; plus 8:
// the Moon laid over from its cached texture and the star cores as sprites,
// as the saver draws them).
//   scene_frame_benchmark [--benchmark_min_time=2]
// SaverFrame draws the saver's own frame (SceneInit, then SceneFrame and one
// tick per frame) at 1920 x 1080 and 3840 x 2160: from the caches, each
// frame whole (mode:0); directly (mode:1); from the caches over the last
// frame, drawing only what changes, as on a host that keeps it (mode:2);
// the same with the stars that meet nothing else laid on the processor as
// pictures for the host to show, as the X11 saver draws (mode:3).
// SaverFramePaced draws modes 2 and 3 with the saver's pause between frames,
// the cost the running saver pays (about twice the frames drawn back to
// back).
// MoonPicturePrepare reads and packs the Moon picture, as at start-up.
// The Moon picture is NOCTURO_MOON_PICTURE, else the built
// build/resources/moon_2048x1024.bmp, else a made-up one.

#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ephemeris/observer.h"
#include "platform/egl_offscreen.h"
#include "platform/time_zone.h"
#include "scene/bitmap_text.h"
#include "scene/moon_cache.h"
#include "scene/moon_pass.h"
#include "scene/overlay.h"
#include "scene/scene_lifecycle.h"

#include "scene/scene_shared.h"
#include "scene/scene_sky.h"
#include "scene/scene_textures.h"
#include "scene/scene_view.h"
#include "scene/solid_sphere.h"
#include "scene/star_field.h"
#include "scene/star_pass.h"
#include "scene/star_sprites.h"
#include "settings/ui_text.h"
#include "shell/headless_host.h"

namespace {

std::string MadeUpPicture() {
    const std::string path = "/tmp/nocturo-benchmark-moon.bmp";
    std::vector<uint8_t> bytes(54 + 2048 * 1024);
    auto put = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(10, 54);
    put(18, 2048);
    put(22, 1024);
    bytes[28] = 8;
    for (size_t i = 54; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

std::string MoonPicture() {
    const char* chosen = std::getenv("NOCTURO_MOON_PICTURE");
    if (chosen != nullptr) {
        return chosen;
    }
    const std::string built = std::string(NOCTURO_BINARY_DIR) + "/resources/moon_2048x1024.bmp";
    if (FILE* file = std::fopen(built.c_str(), "rb")) {
        std::fclose(file);
        return built;
    }
    return MadeUpPicture();
}

void SetUpScene() {
    SceneSetUpProjection();
    glEnable(GL_DEPTH_TEST);
    SceneSetUpLight();
}

constexpr int kStars = 1;
constexpr int kMoon = 2;
constexpr int kText = 4;
constexpr int kCached = 8;  // the Moon from its texture, as the saver draws it

// A report with every row filled, so that every string of the overlay is drawn.
void FillReport() {
    sceneShared.sky.sunRise = 8.9;
    sceneShared.sky.sunSet = 16.1;
    sceneShared.sky.dayLength = 7.2;
    sceneShared.sky.sunAltitude = -23.4;
    sceneShared.sky.sunAzimuth = 131.2;
    sceneShared.sky.moonRise = 3.2;
    sceneShared.sky.moonSet = 13.7;
    sceneShared.sky.moonAltitude = 12.3;
    sceneShared.sky.moonAzimuth = -40.5;
    sceneShared.sky.moonAltitudeTopocentric = 11.4;
    sceneShared.sky.moonAzimuthTopocentric = -40.8;
    sceneShared.sky.lunarDay = 22;
    std::snprintf(sceneShared.sky.lunarDayText, sizeof sceneShared.sky.lunarDayText, "22");
}

// range(0): which passes to draw besides the clear.
void FullScreenFrame(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    OffscreenContext offscreen;
    if (OffscreenContextCreate(offscreen, 1920, 1080) != 1) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    const std::string path = MoonPicture();
    SolidSphereForget();
    SetUpScene();
    UiTextBuild();
    TextCreateDefaultFont();
    FillReport();
    BuildSceneTextures(false, path.c_str(), "null");
    CreateStarField();
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricTexture(quadric, GL_TRUE);
    const double sun[3] = {0.7e19, 0.2e19, 0.6e19};
    glViewport(0, 0, 1920, 1080);
    MoonCache cache;
    int32_t frame = 0;
    StarSprites sprites;
    OverlayState overlay;
    const SceneView view = SceneViewFor(1920, 1080);
    for (auto _ : state) {
        glClearColor(sceneShared.state.skyColour[0], sceneShared.state.skyColour[1],
                     sceneShared.state.skyColour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (passes & kText) {
            OverlayDraw(OverlayInputsOf(sceneShared, PlatformTimeNow(), 1920, 1080, 0), overlay);
        }
        if (passes & kStars) {
            const bool cached = (passes & kCached) != 0;
            if (cached) {
                StarSpritesPrepare(sprites, view);
            }
            StarPass(quadric, view, cached ? &sprites : nullptr);
        }
        if ((passes & kMoon) && (passes & kCached)) {
            MoonCacheDraw(cache, quadric, sun, frame++);
        } else if (passes & kMoon) {
            MoonPass(quadric, sun);
        }
        StarAnimationStep();
        glFinish();
    }
    MoonCacheForget(cache);
    StarSpritesForget(sprites);
    gluDeleteQuadric(quadric);
    OffscreenContextDestroy(offscreen);
}

// The saver's own frame: SceneInit once, then SceneFrame and one animation
// tick per frame, the clock at a fixed moment. range(0): 0 from the caches,
// whole; 1 directly (the reference); 2 from the caches over the last frame;
// 3 the same, with stars shown as pictures.
void SaverFrame(benchmark::State& state) {
    sceneShared.directDrawing = state.range(0) == 1;
    HeadlessSetBackBufferKept(state.range(0) >= 2 ? 1 : 0);
    HeadlessSetImagesShown(state.range(0) == 3 ? 1 : 0);
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t height = width * 9 / 16;
    OffscreenContext offscreen;
    if (OffscreenContextCreate(offscreen, width, height) != 1) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    PlatformSetFixedTime(1713387600);  // 2024-04-17 21:00 UTC, a waxing gibbous Moon
    HeadlessSetPreview(0);
    SolidSphereForget();
    SceneOptions options = SceneReadOptions();
    options.place.latitude = 51.5;
    options.place.longitude = 0.0;
    options.largePicture = MoonPicture();
    SceneInit(options);
    const bool paced = state.range(2) != 0;
    for (auto _ : state) {
        SceneFrame(0);
        SceneTick(0, 0, 0, 0);
        glFinish();
        if (paced) {
            // The saver's 32 ms period, less the frame: what runs in between
            // leaves the caches cold, and the frame pays for it.
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            state.ResumeTiming();
        }
    }
    sceneShared.directDrawing = false;
    HeadlessSetBackBufferKept(0);
    HeadlessSetImagesShown(0);
    OffscreenContextDestroy(offscreen);
}

// Process CPU time counts Mesa's rasteriser threads too.
BENCHMARK(SaverFrame)
    ->ArgNames({"mode", "width", "paced"})
    ->Args({2, 1920, 0})
    ->Args({3, 1920, 0})
    ->Args({0, 1920, 0})
    ->Args({1, 1920, 0})
    ->Args({2, 3840, 0})
    ->Args({3, 3840, 0})
    ->Args({0, 3840, 0})
    ->Args({1, 3840, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The frame over the last one paced as the saver draws it, a frame every
// 30 ms, for one whole cycle of the flare (533 ticks: flaring a quarter of it).
BENCHMARK(SaverFrame)
    ->Name("SaverFramePaced")
    ->ArgNames({"mode", "width", "paced"})
    ->Args({2, 1920, 1})
    ->Args({3, 1920, 1})
    ->Args({2, 3840, 1})
    ->Args({3, 3840, 1})
    ->Iterations(533)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Process CPU time counts Mesa's rasteriser threads too.
BENCHMARK(FullScreenFrame)
    ->ArgName("passes")
    ->Arg(kText | kStars | kMoon)
    ->Arg(kText | kStars | kMoon | kCached)
    ->Arg(kStars | kMoon)
    ->Arg(kStars | kMoon | kCached)
    ->Arg(0)
    ->Arg(kStars)
    ->Arg(kStars | kCached)
    ->Arg(kMoon)
    ->Arg(kMoon | kCached)
    ->Arg(kText)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The start-up work on the Moon picture before any GL: reading it,
// resampling it to the texture's size and packing it with its soft edge.
// The sharp picture a large screen takes (4096 x 2048) when it is built.
void MoonPicturePrepare(benchmark::State& state) {
    const std::string sharp = NOCTURO_BINARY_DIR "/resources/moon_4096x2048.bmp";
    FILE* file = state.range(0) != 0 ? std::fopen(sharp.c_str(), "rb") : nullptr;
    const std::string path = file != nullptr ? sharp : MoonPicture();
    if (file != nullptr) {
        std::fclose(file);
    }
    for (auto _ : state) {
        const SceneTextureImages images = PrepareSceneTextures(false, path.c_str(), "null");
        benchmark::DoNotOptimize(images.moon.data());
    }
    state.SetLabel(path.substr(path.rfind('/') + 1));
}

BENCHMARK(MoonPicturePrepare)->ArgName("sharp")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
