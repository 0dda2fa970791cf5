// nocturo-wallpaper's pieces that need no desktop: its systemd units, its
// command line, how it finds the desktop, the records it keeps and the lock
// screen configuration it writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/plasma_background.h"
#include "tests/tools/wallpaper_home.h"
#include "tools/wallpaper/wallpaper_desktop.h"
#include "tools/wallpaper/wallpaper_files.h"
#include "tools/wallpaper/wallpaper_options.h"

namespace {

using WallpaperUnits = WallpaperHome;

// Tests the parts of nocturo-wallpaper that need no desktop session. The systemd units are checked
// by systemd-analyze, and --enable and --disable go through a systemctl script that records its
// calls. The library functions are called directly for option parsing, desktop detection from
// session values, detection of a running live background, the per-desktop record of previous
// settings, monitor file keys and the Plasma lock-screen configuration text. Fixture tests use the
// temporary home, while plain TEST cases pass literal inputs.
TEST_F(WallpaperUnits, PassSystemdAnalyzeVerify) {
    // The service as installed, its program this build's.
    const std::string linux = std::string(NOCTURO_SOURCE_DIR) + "/resources/linux/";
    std::string service = ReadText(linux + "nocturo-wallpaper.service.in");
    const size_t at = service.find("@NOCTURO_WALLPAPER_PROGRAM@");
    ASSERT_NE(at, std::string::npos);
    // 27 is the length of "@NOCTURO_WALLPAPER_PROGRAM@", so the whole placeholder is replaced by
    // this build's program path.
    service.replace(at, 27, kWallpaperTool);
    std::ofstream(home + "/nocturo-wallpaper.service") << service;
    std::ofstream(home + "/nocturo-wallpaper.timer") << ReadText(linux + "nocturo-wallpaper.timer");
    // Both units are verified in the temporary home, without a bus, with --man=no so that no man
    // page is looked up.
    const ShellRun run = Run(
        "systemd-analyze verify --man=no nocturo-wallpaper.service nocturo-wallpaper.timer", false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");  // unknown keys are only warned about
    EXPECT_EQ(run.out, "");
    const std::string timer = ReadText(home + "/nocturo-wallpaper.timer");
    // The timer fires every ten minutes, Persistent=true catches up on runs missed while the
    // machine was off, and the timer is started with the graphical session.
    EXPECT_NE(timer.find("\nOnCalendar=*:0/10\n"), std::string::npos);
    EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
    EXPECT_NE(timer.find("\nWantedBy=graphical-session.target\n"), std::string::npos);
    EXPECT_NE(service.find("\nType=oneshot\n"), std::string::npos);
}

TEST_F(WallpaperUnits, EnableAndDisableSwitchTheUserTimer) {
    // systemctl as a script that writes down how it was called: this
    // machine runs no user service manager.
    mkdir((home + "/bin").c_str(), 0755);
    // Each call appends its arguments as one line to calls.txt, so the file shows the order of the
    // calls.
    std::ofstream(home + "/bin/systemctl") << "#!/bin/sh\necho \"$@\" >>" << home << "/calls.txt\n";
    chmod((home + "/bin/systemctl").c_str(), 0755);
    const ShellRun run =
        Run(Quote(kWallpaperTool) + " --enable && " + Quote(kWallpaperTool) + " --disable", false,
            "PATH=" + Quote(home + "/bin") + ":/usr/bin:/bin");
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(ReadText(home + "/calls.txt"),
              "--user enable --now nocturo-wallpaper.timer\n"
              "--user disable --now nocturo-wallpaper.timer\n");
}

TEST(WallpaperCommandLine, ReadsOptionsAndRefusesBadOnes) {
    struct Case {
        std::vector<const char*> arguments;
        bool good;
    } const cases[] = {
        {{"--desktop", "GNOME", "--size", "3840x2160"}, true},
        {{"--every", "10", "--desktop", "x11"}, true},
        {{"--output", "moon.png", "--at", "2024-04-23T23:49:00Z"}, true},
        {{"--size", "0x100"}, false},
        {{"--size", "100"}, false},
        {{"--size", "7680x4320"}, true},
        {{"--size", "8192x8192"}, false},  // past the pixel limit: gigabytes of buffers
        {{"--every", "0"}, false},
        {{"--every", "ten"}, false},
        {{"--enable", "--disable"}, false},
        {{"--restore", "--every", "5"}, false},
        {{"--output", "a.png", "--every", "5"}, false},
        {{"--at", "2024-02-30T00:00:00Z"}, false},
        {{"stray"}, false},
    };
    // Each case is parsed on its own with the program name in front. A rejected case must also
    // give an error that starts with the program's name.
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"nocturo-wallpaper"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        WallpaperOptions options;
        std::string error;
        const int good =
            ParseWallpaperOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        // The first argument is printed to tell failing cases apart.
        EXPECT_EQ(good == 1, c.good) << c.arguments.front() << ": " << error;
        if (!c.good) {
            EXPECT_EQ(error.rfind("nocturo-wallpaper: ", 0), 0u) << error;
        }
    }
    // One accepted line is read back field by field: 3840x2160 splits into width and height and
    // sets hasSize, and --every gives minutes.
    WallpaperOptions options;
    std::string error;
    const char* argv[] = {"nocturo-wallpaper", "--size", "3840x2160", "--every", "10"};
    ASSERT_EQ(ParseWallpaperOptions(5, argv, options, error), 1);
    EXPECT_TRUE(options.hasSize);
    EXPECT_EQ(options.width, 3840);
    EXPECT_EQ(options.height, 2160);
    EXPECT_EQ(options.everyMinutes, 10);
}

TEST(WallpaperDesktopFinding, FromTheSessionsVariablesAndByName) {
    struct Case {
        WallpaperSession session;
        WallpaperDesktop desktop;
    } const cases[] = {
        {{"ubuntu:GNOME", "wayland", true, true, false}, kDesktopGnome},
        {{"X-Cinnamon", "x11", false, true, false}, kDesktopCinnamon},
        {{"MATE", "x11", false, true, false}, kDesktopMate},
        {{"KDE", "wayland", true, false, false}, kDesktopKde},
        {{"XFCE", "x11", false, true, false}, kDesktopXfce},
        {{"sway", "wayland", true, false, true}, kDesktopSway},
        {{"", "wayland", true, false, true}, kDesktopSway},
        {{"i3", "x11", false, true, false}, kDesktopX11},
        {{"", "", false, true, false}, kDesktopX11},
        // An X display inside an unknown Wayland session is Xwayland's: its
        // root window is seen by no one.
        {{"Hyprland", "wayland", true, true, false}, kDesktopNone},
        {{"", "tty", false, false, false}, kDesktopNone},
    };
    // Each session is judged alone; its desktop text is printed on failure.
    for (const Case& c : cases) {
        EXPECT_EQ(WallpaperDesktopFound(c.session), c.desktop) << c.session.currentDesktop;
    }
    // By name, "KDE" and "X11" are known while "plasma" gives kDesktopNone.
    EXPECT_EQ(WallpaperDesktopNamed("KDE"), kDesktopKde);
    EXPECT_EQ(WallpaperDesktopNamed("X11"), kDesktopX11);
    EXPECT_EQ(WallpaperDesktopNamed("plasma"), kDesktopNone);
}

TEST_F(WallpaperUnits, LiveBackgroundOfTheSameCompositorIsFound) {
    // A process that looks like `nocturo --wayland-background` on one
    // compositor; ours is found only on that one.
    const std::string runtime = home + "/run";
    // exec -a makes argv[0] home/nocturo, and --wayland-background follows Python's -c code as a
    // plain argument. The sleeping process therefore looks like a live background on wayland-7 for
    // 30 seconds.
    const std::string start =
        "cd " + Quote(home) + " && env -i XDG_RUNTIME_DIR=" + Quote(runtime) +
        " WAYLAND_DISPLAY=wayland-7 bash -c 'exec -a " + Quote(home + "/nocturo") +
        " /usr/bin/python3 -c \"import time; time.sleep(30)\" --wayland-background' & "
        "echo $! >" +
        Quote(home + "/pid");
    ASSERT_EQ(std::system(start.c_str()), 0);
    // Gives the process 0.3 s to start before it is looked for.
    usleep(300000);
    const std::string pid = ReadText(home + "/pid");
    // The function reads this process's own environment, so the variables are set here and changed
    // between the three calls: the same display, another display, then none.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-7", 1);
    const bool same = WallpaperLiveBackgroundRunning();
    setenv("WAYLAND_DISPLAY", "wayland-8", 1);
    const bool other = WallpaperLiveBackgroundRunning();
    unsetenv("WAYLAND_DISPLAY");
    const bool none = WallpaperLiveBackgroundRunning();
    unsetenv("XDG_RUNTIME_DIR");
    // The sleeper is killed before the checks, whatever they find.
    std::system(("kill " + pid).c_str());
    EXPECT_TRUE(same);
    EXPECT_FALSE(other);
    EXPECT_FALSE(none);
}

TEST_F(WallpaperUnits, RecordKeepsTheDesktopsOwnSettings) {
    // One record file holds every desktop's entries side by side.
    const std::string record = home + "/state/wallpaper-previous";
    const std::string folder = home + "/cache/nocturo";
    // A picture inside folder, given fitted the tool's way: the second write shows that such a
    // value does not replace the record.
    const std::string ours = "'file://" + folder + "/wallpaper-all-a.png'";
    std::string error;
    // The first run records the desktop's picture and how it was fitted.
    ASSERT_EQ(WallpaperWriteRecord(record, "GNOME",
                                   {{"picture-uri", "'file:///usr/share/old.png'"},
                                    {"picture-options", "'centered'", true}},
                                   folder, &error),
              1)
        << error;
    // Later runs find Nocturo's picture, fitted as Nocturo fits it: the
    // record stays.
    ASSERT_EQ(WallpaperWriteRecord(record, "GNOME",
                                   {{"picture-uri", ours}, {"picture-options", "'zoom'", true}},
                                   folder, &error),
              1);
    // Writing XFCE's entry leaves GNOME's as it was, as the read below shows.
    ASSERT_EQ(WallpaperWriteRecord(record, "XFCE", {{"/backdrop/a", "'/old.png'"}}, folder, &error),
              1);
    BackgroundSettings gnome = WallpaperReadRecord(record, "GNOME");
    ASSERT_EQ(gnome.size(), 2u);
    EXPECT_EQ(gnome[0].value, "'file:///usr/share/old.png'");
    EXPECT_EQ(gnome[1].value, "'centered'");
    // A picture the person chose since replaces the record.
    ASSERT_EQ(WallpaperWriteRecord(
                  record, "GNOME",
                  {{"picture-uri", "'file:///mine.png'"}, {"picture-options", "'zoom'", true}},
                  folder, &error),
              1);
    gnome = WallpaperReadRecord(record, "GNOME");
    ASSERT_EQ(gnome.size(), 2u);
    EXPECT_EQ(gnome[0].value, "'file:///mine.png'");
    EXPECT_EQ(gnome[1].value, "'zoom'");
    // Forgetting GNOME removes only its entries; XFCE keeps its one setting.
    ASSERT_EQ(WallpaperForgetRecord(record, "GNOME", &error), 1);
    EXPECT_TRUE(WallpaperReadRecord(record, "GNOME").empty());
    EXPECT_EQ(WallpaperReadRecord(record, "XFCE").size(), 1u);
}

TEST(WallpaperFileNames, AlternateAndStaySafe) {
    // Monitor names become file keys. An empty name gives "monitor", slash and space become
    // underscores ("DP/1" gives "DP_1"), and "../a b" becomes "monitor.._a_b".
    EXPECT_EQ(WallpaperMonitorKey("HDMI-1"), "HDMI-1");
    EXPECT_EQ(WallpaperMonitorKey(""), "monitor");
    EXPECT_EQ(WallpaperMonitorKey("../a b"), "monitor.._a_b");
    EXPECT_EQ(WallpaperMonitorKey("DP/1"), "DP_1");
}

TEST(PlasmaLockScreen, ImageLineSetInItsGroup) {
    const std::string group = "[Greeter][Wallpaper][org.kde.image][General]\n";
    struct Case {
        std::string before, after, old;
    } const cases[] = {
        {"", group + "Image=NEW\n", ""},
        {"[Daemon]\nTimeout=5\n", "[Daemon]\nTimeout=5\n\n" + group + "Image=NEW\n", ""},
        {group + "FillMode=2\nImage=OLD\n[Other]\nImage=X\n",
         group + "FillMode=2\nImage=NEW\n[Other]\nImage=X\n", "OLD"},
        {group + "FillMode=2\n\n[Other]\n", group + "FillMode=2\n\nImage=NEW\n[Other]\n", ""},
    };
    for (const Case& c : cases) {
        // old starts as "unset", so the test sees that the function wrote it: empty when the group
        // had no Image line, the old value otherwise.
        std::string old = "unset";
        // An empty file gets the group. A file with another group gets a blank line and then the
        // group. An existing Image is replaced in place, while later groups' Image lines stay. A
        // group without Image gets the line after its blank line, just before the next group.
        EXPECT_EQ(PlasmaLockScreenConfig(c.before, "NEW", &old), c.after) << c.before;
        EXPECT_EQ(old, c.old);
    }
}

}  // namespace
