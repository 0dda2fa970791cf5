// scripts/check-layers.py on small trees: it must pass the sound includes
// and fail on each kind of include that breaks the order of the layers.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct TreeFile {
    const char* path;
    const char* include;
};

struct LayerCase {
    TreeFile file;
    bool accepted;
};

// Runs the check over a tree that holds one file with one include; returns
// the exit status and keeps what it printed.
int CheckTree(const TreeFile& file, std::string& printed) {
    std::string pattern = (std::filesystem::temp_directory_path() / "layers-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return -1;
    }
    const std::filesystem::path root = pattern;
    const std::filesystem::path source = root / file.path;
    std::filesystem::create_directories(source.parent_path());
    std::ofstream(source) << "#include <string>\n#include \"" << file.include << "\"\n";
    const std::string command = std::string("python3 '") + NOCTURO_SOURCE_DIR +
                                "/scripts/check-layers.py' '" + root.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
        printed += buffer;
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    std::filesystem::remove_all(root);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CheckLayers, AcceptsDownwardIncludesAndRefusesUpwardOnes) {
    const LayerCase cases[] = {
        {{"platform/a.cpp", "platform/b.h"}, true},
        {{"platform/x11.cpp", "resources/app_icon.h"}, true},
        {{"ephemeris/a.cpp", "platform/time_zone.h"}, true},
        {{"settings/a.cpp", "ephemeris/time_base.h"}, true},
        {{"scene/a.cpp", "settings/ui_text.h"}, true},
        {{"scene/a.h", "shell/saver_api.h"}, true},  // the hack interface
        {{"shell/a.cpp", "scene/fps_readout.h"}, true},
        {{"shell/a.cpp", "installer/xscreensaver_choice.h"}, true},
        {{"tools/wallpaper/a.cpp", "shell/saver_api.h"}, true},
        {{"platform/a.cpp", "wayland-client-protocol.h"}, true},
        {{"platform/dialog.cpp", "settings/cp1251.h"}, false},
        {{"ephemeris/time.cpp", "settings/machine_clock.h"}, false},
        {{"scene/a.cpp", "shell/glscrnsv.h"}, false},            // only the interface header
        {{"scene/a.cpp", "installer/picture_unpack.h"}, false},  // one layer, no reach
        {{"installer/a.cpp", "scene/overlay.h"}, false},
        {{"shell/a.cpp", "tools/utc_instant.h"}, false},
        {{"settings/a.cpp", "tests/support/temporary_store.h"}, false},
    };
    for (const LayerCase& c : cases) {
        std::string printed;
        const int status = CheckTree(c.file, printed);
        EXPECT_EQ(status, c.accepted ? 0 : 1) << c.file.path << " -> " << c.file.include << "\n"
                                              << printed;
        if (!c.accepted) {
            // The report names the file, its line and the header.
            EXPECT_NE(printed.find(std::string(c.file.path) + ":2:"), std::string::npos) << printed;
            EXPECT_NE(printed.find(c.file.include), std::string::npos) << printed;
        }
    }
}

TEST(CheckLayers, TheProjectItselfKeepsItsLayers) {
    const std::string command = std::string("python3 '") + NOCTURO_SOURCE_DIR +
                                "/scripts/check-layers.py' '" + NOCTURO_SOURCE_DIR + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace
