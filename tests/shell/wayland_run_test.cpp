// --wayland-background and --wayland-saver against a real headless sway:
// the pictures on each output (grim), the buffer sizes committed (the
// protocol log of WAYLAND_DEBUG=1), input and the ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/shell/saver_process.h"
#include "tests/shell/wayland_session.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

class WaylandRunTest : public ::testing::Test {
  protected:
    void StartSway(const std::string& resolution) {
        const std::string missing = SwaySession::MissingReason();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        std::string why;
        ASSERT_TRUE(sway_.Start(resolution, &why)) << why;
    }
    void TearDown() override {
        KillSaver(&saver_);
        sway_.Stop();
    }
    // Starts the saver with the protocol log in Folder()/protocol.log.
    void StartNocturo(const std::string& word) {
        log_ = sway_.Folder() + "/protocol.log";
        saver_ = StartSaver({word}, {"WAYLAND_DEBUG=1", "DISPLAY="}, log_);
        ASSERT_GT(saver_.pid, 0);
    }
    // Waits for a screenshot of the output that shows the whole scene laid
    // out for the output; the last one taken in *out.
    bool WaitScene(const std::string& output, double scale, Picture* out, std::string* why) {
        const long deadline = NowMs() + 20000;
        while (NowMs() < deadline) {
            if (sway_.Screenshot(output, scale, out) && SceneShown(*out, why)) {
                return true;
            }
            SleepMs(200);
        }
        return false;
    }
    static bool SceneShown(const Picture& picture, std::string* why) {
        const MoonDisc moon = FindMoon(picture);
        const int shorter = std::min(picture.width, picture.height);
        std::ostringstream what;
        what << picture.width << "x" << picture.height << ": Moon " << moon.across << "x"
             << moon.down << " at " << moon.centreX << "," << moon.centreY << "; ";
        const bool round = std::abs(moon.across - moon.down) <= 2 + moon.across / 25;
        const bool centred = std::abs(moon.centreX - picture.width / 2.0) <= picture.width * 0.03 &&
                             std::abs(moon.centreY - picture.height / 2.0) <= picture.height * 0.03;
        const bool sized = moon.down >= shorter * 0.4 && moon.down <= shorter * 0.95;
        const int topLeft = BrightPixels(picture, 0, 0, 0.35, 0.1);
        const int topRight = BrightPixels(picture, 0.65, 0, 1, 0.1);
        const int stars = StarSpots(picture, moon);
        what << "overlay " << topLeft << " / " << topRight << " bright pixels; " << stars
             << " stars";
        *why = what.str();
        return round && centred && sized && topLeft > 30 && topRight > 30 && stars >= 3;
    }
    // Every buffer attached to a layer surface has the size the surface's
    // last configure named times the scale in force: set_buffer_scale, or
    // the viewport's destination (then the buffer is the configured size
    // times `fractionalScale`). Returns the sizes seen, "WxH@scale" per
    // configure, and the faults.
    static void CheckCommittedSizes(const std::string& log, double fractionalScale,
                                    std::vector<std::string>* sizes,
                                    std::vector<std::string>* faults) {
        const std::regex layer(
            R"(get_layer_surface\(new id zwlr_layer_surface_v1@(\d+), wl_surface@(\d+))");
        const std::regex configure(
            R"(zwlr_layer_surface_v1@(\d+)\.configure\(\d+, (\d+), (\d+)\))");
        const std::regex buffer(
            R"(create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+), \d+, \d+\))");
        const std::regex bufferScale(R"(wl_surface@(\d+)\.set_buffer_scale\((\d+)\))");
        const std::regex destination(R"(wp_viewport@\d+\.set_destination\((-?\d+), (-?\d+)\))");
        const std::regex attach(R"(wl_surface@(\d+)\.attach\(wl_buffer@(\d+), )");
        std::map<std::string, std::string> surfaceOfLayer;
        std::map<std::string, std::pair<int, int>> configured, buffers;
        std::map<std::string, int> scaleOf;
        bool viewportUsed = false;
        std::istringstream lines(log);
        std::string line;
        std::smatch m;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, m, layer)) {
                surfaceOfLayer[m[1]] = m[2];
            } else if (std::regex_search(line, m, configure)) {
                configured[surfaceOfLayer[m[1]]] = {std::stoi(m[2]), std::stoi(m[3])};
            } else if (std::regex_search(line, m, buffer)) {
                buffers[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
            } else if (std::regex_search(line, m, bufferScale)) {
                scaleOf[m[1]] = std::stoi(m[2]);
            } else if (std::regex_search(line, m, destination)) {
                viewportUsed = std::stoi(m[1]) > 0;
            } else if (std::regex_search(line, m, attach) && configured.count(m[1]) != 0) {
                const auto [w, h] = configured[m[1]];
                const double s = viewportUsed ? fractionalScale : std::max(scaleOf[m[1]], 1);
                const auto [bw, bh] = buffers[m[2]];
                char seen[64];
                std::snprintf(seen, sizeof seen, "%dx%d@%g", w, h, s);
                if (sizes->empty() || sizes->back() != seen) {
                    sizes->push_back(seen);
                }
                if (bw != static_cast<int>(std::lround(w * s)) ||
                    bh != static_cast<int>(std::lround(h * s))) {
                    faults->push_back(std::string("configured ") + seen + ", buffer " +
                                      std::to_string(bw) + "x" + std::to_string(bh));
                }
            }
        }
    }

    SwaySession sway_;
    SaverProcess saver_;
    std::string log_;
};

// Without a Wayland session the Wayland words say so in one line and exit
// with the usage status; the X11 words keep their X11 meaning beside a
// Wayland session.
TEST(WaylandWordsTest, SessionChecks) {
    const std::string errors = ::testing::TempDir() + "wayland_words.txt";
    for (const char* word : {"--wayland-background", "--wayland-saver"}) {
        SaverProcess run = StartSaver({word}, {"WAYLAND_DISPLAY="}, errors);
        ASSERT_TRUE(WaitSaver(&run, 10000)) << word;
        EXPECT_EQ(ExitCode(run), 255) << word;
        const std::string text = ReadText(errors);
        EXPECT_EQ(CountLines(text), 1) << text;
        EXPECT_NE(text.find("WAYLAND_DISPLAY"), std::string::npos) << text;
    }
    SaverProcess x11 = StartSaver({"-root"}, {"WAYLAND_DISPLAY=wayland-0", "DISPLAY="}, errors);
    ASSERT_TRUE(WaitSaver(&x11, 10000));
    EXPECT_EQ(ExitCode(x11), 1);
    EXPECT_NE(ReadText(errors).find("cannot open the X display"), std::string::npos);
    SaverProcess nowhere =
        StartSaver({"--wayland-background"}, {"WAYLAND_DISPLAY=nocturo-no-such-socket"}, errors);
    ASSERT_TRUE(WaitSaver(&nowhere, 10000));
    EXPECT_EQ(ExitCode(nowhere), 1);
    EXPECT_NE(ReadText(errors).find("cannot connect to the Wayland compositor"), std::string::npos);
    SaverProcess both = StartSaver({"--wayland-saver", "-root"}, {}, errors);
    ASSERT_TRUE(WaitSaver(&both, 10000));
    EXPECT_EQ(ExitCode(both), 255);

    FILE* help = popen(NOCTURO_BINARY_DIR "/bin/Nocturo.scr --help", "r");
    ASSERT_NE(help, nullptr);
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, help)) {
        text.append(buffer, n);
    }
    EXPECT_EQ(pclose(help), 0);
    EXPECT_NE(text.find("--wayland-background"), std::string::npos);
    EXPECT_NE(text.find("--wayland-saver"), std::string::npos);
}

// Two outputs of different sizes each get their own picture; an output
// added while running gets one; one removed takes its surface along; every
// buffer committed has the configured size; SIGTERM ends the run with 0.
TEST_F(WaylandRunTest, BackgroundOnEveryOutput) {
    StartSway("640x480");
    ASSERT_EQ(sway_.Message({"create_output"}), 0);
    ASSERT_EQ(
        sway_.Message({"output", "HEADLESS-2", "resolution", "400x300", "position", "640", "0"}),
        0);
    StartNocturo("--wayland-background");
    Picture picture;
    std::string why;
    EXPECT_TRUE(WaitScene("HEADLESS-1", 1, &picture, &why)) << why;
    EXPECT_EQ(picture.width, 640);
    EXPECT_TRUE(WaitScene("HEADLESS-2", 1, &picture, &why)) << why;
    EXPECT_EQ(picture.width, 400);

    // Added while running, then resized: a new configure each time.
    ASSERT_EQ(sway_.Message({"create_output"}), 0);
    ASSERT_EQ(
        sway_.Message({"output", "HEADLESS-3", "resolution", "360x480", "position", "1040", "0"}),
        0);
    EXPECT_TRUE(WaitScene("HEADLESS-3", 1, &picture, &why)) << why;
    EXPECT_EQ(picture.height, 480);
    ASSERT_EQ(sway_.Message({"output", "HEADLESS-1", "resolution", "560x420"}), 0);
    EXPECT_TRUE(WaitScene("HEADLESS-1", 1, &picture, &why)) << why;
    EXPECT_EQ(picture.width, 560);

    // Removed under its surface: the others go on.
    ASSERT_EQ(sway_.Message({"output", "HEADLESS-2", "disable"}), 0);
    SleepMs(300);
    EXPECT_FALSE(WaitSaver(&saver_, 0)) << "ended when an output went away";
    EXPECT_TRUE(WaitScene("HEADLESS-3", 1, &picture, &why)) << why;

    ASSERT_EQ(kill(saver_.pid, SIGTERM), 0);
    ASSERT_TRUE(WaitSaver(&saver_, 10000));
    EXPECT_EQ(ExitCode(saver_), 0);

    std::vector<std::string> sizes, faults;
    CheckCommittedSizes(ReadText(log_), 1.0, &sizes, &faults);
    EXPECT_TRUE(faults.empty()) << faults.front();
    // Each configure's size was committed: the three outputs and the new size.
    for (const char* size : {"640x480@1", "400x300@1", "360x480@1", "560x420@1"}) {
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
    }
}

// A scale of 2 or 1.5: the buffer is the configured (logical) size times the
// scale and the overlay's text grows by the scale against scale 1.
TEST_F(WaylandRunTest, ScaledOutputs) {
    StartSway("960x720");
    struct Case {
        const char* scale;
        double factor;
        const char* configured;
    };
    const Case cases[] = {
        {"1", 1.0, "960x720@1"}, {"2", 2.0, "480x360@2"}, {"1.5", 1.5, "640x480@1.5"}};
    int lineAtOne = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ASSERT_EQ(sway_.Message({"output", "HEADLESS-1", "scale", c.scale}), 0);
        StartNocturo("--wayland-background");
        Picture picture;
        std::string why;
        EXPECT_TRUE(WaitScene("HEADLESS-1", c.factor, &picture, &why)) << why;
        EXPECT_EQ(picture.width, 960);
        const int line = FirstLineHeight(picture);
        if (c.factor == 1.0) {
            lineAtOne = line;
            EXPECT_GT(line, 6);
        } else {
            EXPECT_NEAR(line, lineAtOne * c.factor, lineAtOne * c.factor * 0.15)
                << "first line " << line << " px against " << lineAtOne << " at scale 1";
        }
        ASSERT_EQ(kill(saver_.pid, SIGTERM), 0);
        ASSERT_TRUE(WaitSaver(&saver_, 10000));
        EXPECT_EQ(ExitCode(saver_), 0);
        std::vector<std::string> sizes, faults;
        CheckCommittedSizes(ReadText(log_), c.factor, &sizes, &faults);
        EXPECT_TRUE(faults.empty()) << faults.front();
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), c.configured), sizes.end())
            << (sizes.empty() ? "nothing committed" : sizes.front());
    }
}

// The saver on the overlay layer: a pointer move within the threshold leaves
// it running, one past it ends it with 0, and so do a click and a key.
TEST_F(WaylandRunTest, SaverEndsOnInput) {
    StartSway("640x480");
    ASSERT_TRUE(sway_.AddInput());
    struct Case {
        const char* input;
        void (*give)(SwaySession* sway);
    } cases[] = {
        {"a pointer move past the threshold", [](SwaySession* sway) { sway->MovePointer(30, 20); }},
        {"a click", [](SwaySession* sway) { sway->Click(0x111); }},  // the right button
        {"a key", [](SwaySession* sway) { sway->Press(57); }},       // the space bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        StartNocturo("--wayland-saver");
        Picture picture;
        std::string why;
        EXPECT_TRUE(WaitScene("HEADLESS-1", 1, &picture, &why)) << why;
        // Moves that add up to no more than the threshold leave it running.
        sway_.MovePointer(1, 1);
        sway_.MovePointer(1, 0);
        SleepMs(300);
        EXPECT_FALSE(WaitSaver(&saver_, 0)) << "ended on a move within the threshold";
        c.give(&sway_);
        ASSERT_TRUE(WaitSaver(&saver_, 10000)) << "still running";
        EXPECT_EQ(ExitCode(saver_), 0);
        EXPECT_NE(ReadText(log_).find("set_keyboard_interactivity(1)"), std::string::npos);
    }
}

// The pointer's position is one space across outputs: a move of 3 pixels
// from the right edge of one output onto the next is 3 pixels, not a jump
// from one surface's right edge to the other's left; a longer move ends it.
TEST_F(WaylandRunTest, SaverPointerAcrossOutputs) {
    StartSway("640x480");
    ASSERT_EQ(sway_.Message({"create_output"}), 0);
    ASSERT_EQ(
        sway_.Message({"output", "HEADLESS-2", "resolution", "400x300", "position", "640", "0"}),
        0);
    ASSERT_TRUE(sway_.AddInput());
    ASSERT_EQ(sway_.Message({"seat", "-", "cursor", "set", "638", "100"}), 0);
    StartNocturo("--wayland-saver");
    Picture picture;
    std::string why;
    EXPECT_TRUE(WaitScene("HEADLESS-1", 1, &picture, &why)) << why;
    EXPECT_TRUE(WaitScene("HEADLESS-2", 1, &picture, &why)) << why;
    sway_.MovePointer(3, 0);
    SleepMs(500);
    EXPECT_FALSE(WaitSaver(&saver_, 0)) << "ended on a move of 3 pixels onto the next output";
    sway_.MovePointer(3, 0);
    ASSERT_TRUE(WaitSaver(&saver_, 10000)) << "still running after the pointer moved";
    EXPECT_EQ(ExitCode(saver_), 0);
    // The pointer did cross: it entered a second surface.
    const std::string log = ReadText(log_);
    const std::regex enter(R"(wl_pointer@\d+\.enter\()");
    EXPECT_GE(
        std::distance(std::sregex_iterator(log.begin(), log.end(), enter), std::sregex_iterator()),
        2);
}

// A compositor without the layer shell (as GNOME's): one line naming the
// wallpaper route, status 1.
TEST_F(WaylandRunTest, NoLayerShellNamesTheWallpaperRoute) {
    if (!SwaySession::HasWeston()) {
        GTEST_SKIP() << "weston is not installed (apt-get install weston): no compositor "
                        "without the layer shell to run against";
    }
    std::string why;
    ASSERT_TRUE(sway_.StartWithoutLayerShell(&why)) << why;
    const std::string errors = sway_.Folder() + "/errors.txt";
    saver_ = StartSaver({"--wayland-background"}, {"DISPLAY="}, errors);
    ASSERT_TRUE(WaitSaver(&saver_, 10000));
    EXPECT_EQ(ExitCode(saver_), 1);
    const std::string text = ReadText(errors);
    EXPECT_EQ(CountLines(text), 1) << text;
    EXPECT_NE(text.find("no layer shell"), std::string::npos) << text;
    EXPECT_NE(text.find("nocturo-wallpaper"), std::string::npos) << text;
}

// The compositor going away ends the run with 1 and one line saying so.
TEST_F(WaylandRunTest, CompositorGone) {
    StartSway("320x240");
    StartNocturo("--wayland-background");
    Picture picture;
    std::string why;
    EXPECT_TRUE(WaitScene("HEADLESS-1", 1, &picture, &why)) << why;
    sway_.StopCompositor();
    ASSERT_TRUE(WaitSaver(&saver_, 10000));
    EXPECT_EQ(ExitCode(saver_), 1);
    EXPECT_NE(ReadText(log_).find("Nocturo.scr: the Wayland compositor went away"),
              std::string::npos);
}

}  // namespace
