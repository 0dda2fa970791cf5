// The hand-over for real: the xscreensaver daemon of an ordinary user
// (nobody) runs on the test display, setup_nocturo installs into that user's
// temporary home and makes Nocturo the chosen saver, and
// `xscreensaver-command -activate` runs the installed saver, which draws the
// Moon.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/xscreensaver_choice.h"
#include "installer/xscreensaver_programs.h"
#include "tests/shell/saver_process.h"
#include "tests/support/x_display.h"

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SetupXscreensaver : public ::testing::Test {
  protected:
    void SetUp() override {
        OPEN_X_DISPLAY_OR_SKIP(dpy);
        XSetErrorHandler(IgnoreErrors);
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(getuid(), 0u) << "runs the daemon as nobody, which needs root to start";
        ASSERT_EQ(access("/usr/bin/xscreensaver", X_OK), 0) << "xscreensaver is not installed";
        std::string pattern = "/tmp/nocturo-xscreensaver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        // The display's cookie, where nobody can read it.
        const char* authority = std::getenv("XAUTHORITY");
        if (authority != nullptr && access(authority, R_OK) == 0) {
            std::filesystem::copy_file(authority, home + "/.Xauthority");
            ASSERT_EQ(chown((home + "/.Xauthority").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        environment = "env -i HOME='" + home + "' PATH=/usr/bin:/bin DISPLAY='" +
                      DisplayString(dpy) + "' XAUTHORITY='" + home +
                      "/.Xauthority' NOCTURO_SETTINGS_PROGRAM= ";
    }

    void TearDown() override {
        if (home.empty()) {  // skipped, or failed before the home was made
            if (dpy != nullptr) {
                XCloseDisplay(dpy);
            }
            return;
        }
        AsNobody("xscreensaver-command -exit");
        // The daemon, its drawing helper and the saver all run in the
        // test's home: wait for them to go, then end what stays, so that no
        // window or grab of theirs reaches the tests after this one.
        for (long end = NowMs() + 5000; NowMs() < end && !InHome().empty(); SleepMs(50)) {
        }
        for (pid_t left : InHome()) {
            kill(left, SIGKILL);
        }
        if (dpy != nullptr) {
            XCloseDisplay(dpy);
        }
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    int AsNobody(const std::string& command) {
        const int status = std::system(
            ("runuser -u nobody -- " + environment + command + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The processes whose HOME is the test's home.
    std::vector<pid_t> InHome() const {
        std::vector<pid_t> found;
        const std::string mark = "HOME=" + home;
        std::error_code error;
        for (auto entry = std::filesystem::directory_iterator("/proc", error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const pid_t pid = std::atoi(entry->path().filename().c_str());
            if (pid <= 0) {
                continue;
            }
            std::ifstream in(entry->path() / "environ", std::ios::binary);
            std::string variable;
            while (std::getline(in, variable, '\0')) {
                if (variable == mark) {
                    found.push_back(pid);
                    break;
                }
            }
        }
        return found;
    }

    // The installed saver runs as nobody.
    bool Running() {
        const std::string saver = home + "/.local/bin/Nocturo.scr s";
        return std::system(("pgrep -u nobody -f -x '" + saver + "' >/dev/null").c_str()) == 0;
    }

    std::string home, environment;
    Display* dpy = nullptr;
};

// The daemon runs already when the install makes Nocturo the chosen saver:
// it is told to read its file again, and activating it shows the Moon.
TEST_F(SetupXscreensaver, TheRunningDaemonShowsTheInstalledSaverOnActivate) {
    ASSERT_EQ(std::system(("runuser -u nobody -- " + environment +
                           "xscreensaver -no-splash >/dev/null 2>&1 &")
                              .c_str()),
              0);
    // The daemon answers once it is up.
    const auto waitUp = [&] {
        bool up = false;
        for (long end = NowMs() + 10000; !up && NowMs() < end; SleepMs(200)) {
            up = AsNobody("xscreensaver-command -version") == 0;
        }
        return up;
    };
    ASSERT_TRUE(waitUp()) << "the xscreensaver daemon did not start";

    ASSERT_EQ(AsNobody(std::string(NOCTURO_BINARY_DIR) + "/bin/setup_nocturo --unattended"), 0);
    const std::string file = Read(home + "/.xscreensaver");
    const auto programs = XscreensaverListPrograms(file);
    ASSERT_FALSE(programs.empty());
    EXPECT_EQ(XscreensaverProgramName(programs[0].command), "Nocturo.scr");
    std::string mode;
    ASSERT_TRUE(XscreensaverResource(file, "mode", &mode));
    EXPECT_EQ(mode, "one");

    ASSERT_TRUE(waitUp()) << "the daemon did not come back after reading its file again";
    ASSERT_EQ(AsNobody("xscreensaver-command -activate"), 0);
    bool running = false;
    for (long end = NowMs() + 10000; !running && NowMs() < end; SleepMs(100)) {
        running = Running();
    }
    ASSERT_TRUE(running) << "xscreensaver did not start the installed saver";
    EXPECT_TRUE(WaitSceneFillsWindow(dpy, DefaultRootWindow(dpy), 20000))
        << "the screen does not show the Moon";
}

}  // namespace
