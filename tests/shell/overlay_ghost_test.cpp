// The running saver's overlay against whole frames: Nocturo.scr full screen
// on an X server of the test's own (Xvfb, Mesa's software GLX, frames drawn
// over the last one and shown with GLX_MESA_copy_sub_buffer), its clock put
// a few seconds before a minute, hour or day change with libfaketime. The
// window is read back many times a second across several second changes;
// the date and the clock at the top right must equal, pixel for pixel, those
// of a whole frame nocturo-snapshot draws for one of the seconds the reading
// may show (compared in the boxes of the text lines; the stars twinkle and
// the flare moves elsewhere, and no star pixel may stand in a text line's
// box). A digit drawn over the one before equals none.

// GoogleTest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/shell/saver_process.h"
#include "tools/png_file.h"

extern "C" char** environ;

namespace {

constexpr char kClass[] = "WindowsScreenSaverClass";
constexpr char kFakeTime[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

int64_t RealMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// An Xvfb of the test's own with one screen of width x height.
class PrivateServer {
  public:
    PrivateServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv = {"Xvfb",     "-displayfd", fd.c_str(), "-nolisten",
                                         "tcp",      "-screen",    "0",        screen.c_str(),
                                         "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()),
                         environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char number[16] = {};
        size_t got = 0;
        while (pid_ > 0 && got + 1 < sizeof number) {
            const ssize_t n = read(fds[0], number + got, 1);
            if (n <= 0 || number[got] == '\n') {
                break;
            }
            got += 1;
        }
        close(fds[0]);
        if (got > 0) {
            name_ = ":" + std::string(number, got);
            display_ = XOpenDisplay(name_.c_str());
        }
    }
    ~PrivateServer() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

struct Strip {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;                // 0xRRGGBB, rows from the top
    int64_t firstSecond = 0, lastSecond = 0;  // the saver's seconds it may show
};

struct Case {
    const char* name;
    int width, height;
    int language;          // 0 English, 1 Russian
    const char* zone;      // TZ of the saver and of the references
    const char* changeAt;  // the local minute, hour or day change, "YYYY-MM-DD hh:mm:ss"
};

class OverlayGhostTest : public ::testing::TestWithParam<Case> {
  protected:
    std::string folder;
    std::vector<std::string> env;

    void SetUp() override {
        if (access(kFakeTime, R_OK) != 0) {
            GTEST_SKIP() << "libfaketime is not installed (package faketime)";
        }
        char path[] = "/tmp/nocturo-ghost-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        folder = path;
        env = {"HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
               "NOCTURO_SETTINGS_DIR=" + folder + "/registry", std::string("TZ=") + GetParam().zone,
               "XSCREENSAVER_WINDOW="};
    }
    void TearDown() override {
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }

    // Runs a program of the build with the test's environment to its end.
    int Run(const std::string& program, const std::vector<std::string>& args) {
        std::string command = "env";
        for (const std::string& e : env) {
            command += " '" + e + "'";
        }
        command += " '" NOCTURO_BINARY_DIR "/bin/" + program + "'";
        for (const std::string& a : args) {
            command += " '" + a + "'";
        }
        command += " >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The whole frame nocturo-snapshot draws for a second (the clock
    // standing still there), as the strip at the top.
    bool Reference(int64_t second, const Strip& like, std::vector<uint32_t>* out) {
        char at[32];
        const std::time_t t = static_cast<std::time_t>(second);
        std::tm utc{};
        gmtime_r(&t, &utc);
        std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%SZ", &utc);
        const std::string png = folder + "/reference.png";
        const Case& c = GetParam();
        if (Run("nocturo-snapshot",
                {"--at", at, "--size", std::to_string(c.width) + "x" + std::to_string(c.height),
                 "--no-stars", "--frames", "3", "-o", png}) != 0) {
            return false;
        }
        int32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
        if (ReadPngFile(png, width, height, rgba) != 1 || width != c.width) {
            return false;
        }
        // The strip stands at the picture's top right.
        const int left = width - like.width;
        out->resize(static_cast<size_t>(like.width) * static_cast<size_t>(like.height));
        for (int y = 0; y < like.height; ++y) {
            for (int x = 0; x < like.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) +
                                  static_cast<size_t>(left + x)) *
                                 4;
                (*out)[static_cast<size_t>(y) * static_cast<size_t>(like.width) +
                       static_cast<size_t>(x)] =
                    static_cast<uint32_t>(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
            }
        }
        return true;
    }
};

// Whether the strip shows the reference's text: every pixel equal inside the
// box of each text line (rows with text, one pixel around the text's
// columns); the reference has no stars, and the sky colour stands at its
// top left corner.
bool SameText(const std::vector<uint32_t>& reference, const Strip& strip) {
    const uint32_t sky = reference[0];
    const auto w = static_cast<size_t>(strip.width);
    int y = 0;
    while (y < strip.height) {
        // A line: the rows from here that hold text.
        int x0 = strip.width, x1 = -1, y1 = y;
        for (; y1 < strip.height; ++y1) {
            int rowX0 = strip.width, rowX1 = -1;
            for (int x = 0; x < strip.width; ++x) {
                if (reference[static_cast<size_t>(y1) * w + static_cast<size_t>(x)] != sky) {
                    rowX0 = std::min(rowX0, x);
                    rowX1 = std::max(rowX1, x);
                }
            }
            if (rowX1 < 0) {
                break;
            }
            x0 = std::min(x0, rowX0);
            x1 = std::max(x1, rowX1);
        }
        if (x1 >= 0) {
            for (int yy = std::max(0, y - 1); yy < std::min(strip.height, y1 + 1); ++yy) {
                for (int x = std::max(0, x0 - 1); x < std::min(strip.width, x1 + 2); ++x) {
                    const size_t i = static_cast<size_t>(yy) * w + static_cast<size_t>(x);
                    if (reference[i] != strip.rgb[i]) {
                        return false;
                    }
                }
            }
        }
        y = y1 + 1;
    }
    return true;
}

// The second of a local time in the test's zone.
int64_t LocalSecond(const char* zone, const char* text) {
    const char* saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    setenv("TZ", zone, 1);
    tzset();
    std::tm local{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &local);
    local.tm_isdst = -1;
    const int64_t second = static_cast<int64_t>(std::mktime(&local));
    if (saved != nullptr) {
        setenv("TZ", before.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    return second;
}

TEST_P(OverlayGhostTest, TheRunningSaversTextEqualsAWholeFrameOfTheSameSecond) {
    const Case& c = GetParam();
    // The settings: the interface language; the stars on, as they are by
    // default (the frames that draw them take longest).
    ASSERT_EQ(Run("nocturo-settings", {"set", "Language", "--int32", std::to_string(c.language)}),
              0);
    PrivateServer server(c.width, c.height);
    Display* dpy = server.display();
    ASSERT_NE(dpy, nullptr) << "no Xvfb";
    const Window root = DefaultRootWindow(dpy);

    // The saver's clock runs 2.5 s before the change when it starts.
    const int64_t change = LocalSecond(c.zone, c.changeAt);
    const int64_t offsetMs = change * 1000 - 2500 - RealMs();
    std::vector<std::string> saverEnv = env;
    saverEnv.push_back("DISPLAY=" + server.name());
    saverEnv.push_back(std::string("LD_PRELOAD=") + kFakeTime);
    saverEnv.push_back("FAKETIME=" + std::string(offsetMs >= 0 ? "+" : "") +
                       std::to_string(static_cast<double>(offsetMs) / 1000.0) + "s");
    saverEnv.push_back("DONT_FAKE_MONOTONIC=1");
    SaverProcess saver = StartSaver({"s"}, saverEnv);
    ASSERT_GT(saver.pid, 0);
    const Window window = WaitChildWithClass(dpy, root, kClass, 10000);
    ASSERT_NE(window, 0u) << "no saver window";
    ASSERT_TRUE(WaitSceneFillsWindow(dpy, window, 15000));
    // The first frame of a run draws its text unblended, as the frame
    // before it left the blending; the readings start a few frames later.
    SleepMs(300);

    // The strip at the top right: the date and the clock, above the Moon.
    const int stripHeight = c.height * 8 / 100;
    const int stripLeft = c.width / 2;
    std::vector<Strip> strips;
    const int64_t end = change * 1000 + 2500 - offsetMs;  // real time
    while (RealMs() < end) {
        Strip strip;
        strip.width = c.width - stripLeft;
        strip.height = stripHeight;
        const int64_t before = RealMs() + offsetMs;
        XImage* image =
            XGetImage(dpy, window, stripLeft, 0, static_cast<unsigned>(c.width - stripLeft),
                      static_cast<unsigned>(stripHeight), AllPlanes, ZPixmap);
        const int64_t after = RealMs() + offsetMs;
        ASSERT_NE(image, nullptr);
        strip.rgb.resize(static_cast<size_t>(strip.width) * static_cast<size_t>(stripHeight));
        for (int y = 0; y < stripHeight; ++y) {
            for (int x = 0; x < strip.width; ++x) {
                strip.rgb[static_cast<size_t>(y) * static_cast<size_t>(strip.width) +
                          static_cast<size_t>(x)] =
                    static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            }
        }
        XDestroyImage(image);
        // A frame shown now was drawn in the last few frame periods (a busy
        // machine delays them); the clock reading of libfaketime's start is
        // a few milliseconds off.
        strip.firstSecond = (before - 600) / 1000;
        strip.lastSecond = (after + 100) / 1000;
        strips.push_back(std::move(strip));
        SleepMs(60);
    }
    KillSaver(&saver);
    ASSERT_GE(strips.size(), 20u);

    std::map<int64_t, std::vector<uint32_t>> references;
    int matched = 0;
    std::vector<int64_t> seen;
    for (size_t k = 0; k < strips.size(); ++k) {
        const Strip& strip = strips[k];
        bool equal = false;
        for (int64_t s = strip.firstSecond; s <= strip.lastSecond && !equal; ++s) {
            auto found = references.find(s);
            if (found == references.end()) {
                std::vector<uint32_t> reference;
                ASSERT_TRUE(Reference(s, strip, &reference)) << "no reference for " << s;
                found = references.emplace(s, std::move(reference)).first;
            }
            equal = SameText(found->second, strip);
            if (equal) {
                seen.push_back(s);
            }
        }
        EXPECT_TRUE(equal) << c.name << ": reading " << k << " shows none of the seconds "
                           << strip.firstSecond - change << " ... " << strip.lastSecond - change
                           << " from the change";
        matched += equal;
    }
    // The readings crossed the change: the seconds before and after it were shown.
    EXPECT_NE(std::find(seen.begin(), seen.end(), change - 1), seen.end()) << c.name;
    EXPECT_NE(std::find(seen.begin(), seen.end(), change + 1), seen.end()) << c.name;
    EXPECT_EQ(matched, static_cast<int>(strips.size()));
}

INSTANTIATE_TEST_SUITE_P(Changes, OverlayGhostTest,
                         ::testing::Values(Case{"1080p, hour change, English", 1920, 1080, 0,
                                                "Europe/Moscow", "2026-03-01 11:00:00"},
                                           Case{"1280x1024, day change, Russian", 1280, 1024, 1,
                                                "Asia/Tokyo", "2027-01-01 00:00:00"},
                                           Case{"4K, minute change, English", 3840, 2160, 0, "UTC",
                                                "2026-06-15 08:15:00"}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::to_string(param.index) + "_" +
                                    std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

}  // namespace
