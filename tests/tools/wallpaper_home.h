#pragma once

// Runs nocturo-wallpaper as a user's session does: a temporary home with
// its own XDG folders, commands through the shell (under dbus-run-session
// where the desktop's services are wanted), and the pictures read back.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/png_file.h"

inline const std::string kWallpaperTool =
    std::string(NOCTURO_BINARY_DIR) + "/bin/nocturo-wallpaper";

// A full Moon (untextured, lit across its whole disc), so the tests see it
// whatever day they run.
inline const char kFullMoonInstant[] = "2024-04-23T23:49:00Z";

struct ShellRun {
    int status = -1;
    std::string out;
    std::string error;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// In a test: skips it unless it runs as root, which it needs to run
// programs as `nobody` (setpriv) or to mount a file system of its own.
#define SKIP_UNLESS_ROOT()                                                          \
    do {                                                                            \
        if (geteuid() != 0) {                                                       \
            GTEST_SKIP() << "needs root (setpriv to nobody, or a mount namespace)"; \
        }                                                                           \
    } while (false)

class WallpaperHome : public ::testing::Test {
  protected:
    std::string home;

    void SetUp() override {
        char name[] = "/tmp/nocturo-wallpaper-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        home = name;
        chmod(home.c_str(), 0755);
    }

    void TearDown() override {
        std::system(
            ("chmod -R u+w " + Quote(home) + " 2>/dev/null; rm -rf " + Quote(home)).c_str());
    }

    std::string CacheFolder() const { return home + "/cache/nocturo"; }

    // The session's environment: everything under the temporary home, no
    // desktop, display or bus but what the command gives itself.
    std::string Environment() const {
        return "env -i PATH=/usr/bin:/bin HOME=" + Quote(home) +
               " XDG_CONFIG_HOME=" + Quote(home + "/config") +
               " XDG_CACHE_HOME=" + Quote(home + "/cache") +
               " XDG_STATE_HOME=" + Quote(home + "/state") +
               " XDG_DATA_HOME=" + Quote(home + "/data") +
               " XDG_RUNTIME_DIR=" + Quote(home + "/run") + " TZ=UTC " + LeakOptions();
    }

    // The sanitizer build's leak suppressions go along, so that a drawing run
    // is judged by its own leaks, not by the GL driver's.
    static std::string LeakOptions() {
        const char* options = std::getenv("LSAN_OPTIONS");
        return options == nullptr ? "" : "LSAN_OPTIONS=" + Quote(options) + " ";
    }

    // The tool's command line with the session's fixed instant.
    static std::string Tool(const std::string& arguments) {
        return Quote(kWallpaperTool) + " --at " + kFullMoonInstant + " " + arguments;
    }

    // Runs `script` with sh in the session's environment, `variables` (NAME=value
    // ...) added; under dbus-run-session when `bus`; `wrapper` (a command
    // that runs the rest, e.g. setpriv) in front of everything.
    ShellRun Run(const std::string& script, bool bus = true, const std::string& variables = "",
                 const std::string& wrapper = "") {
        mkdir((home + "/run").c_str(), 0700);
        const std::string out = home + "/stdout.txt";
        const std::string errors = home + "/stderr.txt";
        const std::string command = "cd " + Quote(home) + " && " + wrapper + " " + Environment() +
                                    variables + " " + (bus ? "dbus-run-session -- " : "") +
                                    "sh -c " + Quote(script) + " >" + Quote(out) + " 2>" +
                                    Quote(errors);
        ShellRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadText(out);
        run.error = ReadText(errors);
        return run;
    }
};

// The lines of a text, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines the tool wrote itself (the bus daemon's own notices left out).
inline std::vector<std::string> ToolLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text)) {
        if (line.rfind("nocturo-wallpaper", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

inline int GreyAt(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y) {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3;
}

// Whether a rectangle of a picture shows a full Moon of its own: bright at
// its centre, the sky beside the disc (a tenth of the way in from the left
// edge, at mid-height).
inline bool ShowsMoon(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y,
                      int32_t w, int32_t h) {
    return GreyAt(rgba, width, x + w / 2, y + h / 2) > 150 &&
           GreyAt(rgba, width, x + w / 2 - h / 4, y + h / 2) > 100 &&
           GreyAt(rgba, width, x + w / 10, y + h / 2) < 60;
}

// Reads a PNG and tells whether it is of the size and shows the Moon.
inline ::testing::AssertionResult PictureOfMoon(const std::string& path, int32_t width,
                                                int32_t height) {
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (ReadPngFile(path, w, h, rgba) != 1) {
        return ::testing::AssertionFailure() << path << " is not a PNG file";
    }
    if (w != width || h != height) {
        return ::testing::AssertionFailure()
               << path << " is " << w << "x" << h << ", not " << width << "x" << height;
    }
    if (!ShowsMoon(rgba, w, 0, 0, w, h)) {
        return ::testing::AssertionFailure() << path << " shows no Moon";
    }
    return ::testing::AssertionSuccess();
}
