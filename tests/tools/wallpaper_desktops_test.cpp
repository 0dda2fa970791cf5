// nocturo-wallpaper against the desktops' real settings services, each on
// a private session bus: dconf with the GNOME, Cinnamon and MATE schemas,
// xfconfd, and a stand-in for plasmashell (not in Debian 12).

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "tests/tools/wallpaper_home.h"

namespace {

// Runs nocturo-wallpaper against the gsettings desktops (GNOME, Cinnamon, MATE), against xfconf,
// and against a Python script that receives Plasma's scripts. Each test gets a fresh temporary
// home from WallpaperHome, so every run starts from the desktop's defaults. Steps are chained in
// one shell run with && so that a failing step makes the status non-zero. The printed values are
// then read back line by line, in order, and compared with the cache folder's alternating a and b
// pictures. GSettingsCase rows feed one parameterized suite with an instance per desktop, and the
// other tests use the fixture directly.
struct GSettingsCase {
    const char* desktop;
    const char* schema;
    const char* key;
    bool uri;
};

// One row per gsettings desktop. The lambda in INSTANTIATE_TEST_SUITE_P names each instance after
// its desktop field.
const GSettingsCase kGSettingsCases[] = {
    {"gnome", "org.gnome.desktop.background", "picture-uri", true},
    {"cinnamon", "org.cinnamon.desktop.background", "picture-uri", true},
    {"mate", "org.mate.background", "picture-filename", false},
};

// gtest finds this overload by argument-dependent lookup in the same namespace. On failure it
// prints the desktop name instead of the struct's raw bytes.
void PrintTo(const GSettingsCase& c, std::ostream* out) {
    *out << c.desktop;
}

class GSettingsWallpaper : public WallpaperHome,
                           public ::testing::WithParamInterface<GSettingsCase> {};

// The file a gsettings value names, quotes and file:// taken away.
std::string NamedFile(std::string value) {
    while (!value.empty() && (value.back() == '\n' || value.back() == '\'')) {
        value.pop_back();
    }
    value = value.substr(value.find('\'') + 1);
    return value.rfind("file://", 0) == 0 ? value.substr(7) : value;
}

TEST_P(GSettingsWallpaper, SetsAlternatingPicturesAndRestoresTheOldOne) {
    const GSettingsCase& c = GetParam();
    const std::string get = std::string("gsettings get ") + c.schema + " " + c.key;
    const std::string set = Tool(std::string("--desktop ") + c.desktop + " --size 640x400");
    // The run prints six lines: the default, the value after the first set, picture-options, then
    // the values after the second set, the third set and --restore. Only the first get is followed
    // by ;, so the chain runs on whatever its status; after it, && stops at any failure.
    const ShellRun run = Run(get + "; " + set + " && " + get + " && gsettings get " + c.schema +
                             " picture-options && " + set + " && " + get + " && " + set + " && " +
                             get + " && " + Quote(kWallpaperTool) + " --restore && " + get);
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> values = Lines(run.out);
    // Six values exactly; fewer means a step stopped the chain.
    ASSERT_EQ(values.size(), 6u) << run.out;
    const std::string first = NamedFile(values[1]);
    EXPECT_EQ(first, CacheFolder() + "/wallpaper-all-a.png");
    EXPECT_EQ(values[1].find("file://") != std::string::npos, c.uri) << values[1];
    EXPECT_EQ(values[2], "'zoom'");
    // The second set switches to the b picture, and the third set switches back to a.
    EXPECT_EQ(NamedFile(values[3]), CacheFolder() + "/wallpaper-all-b.png");
    EXPECT_EQ(NamedFile(values[4]), first);  // and back: two files, no more
    EXPECT_TRUE(PictureOfMoon(first, 640, 400));
    EXPECT_TRUE(PictureOfMoon(NamedFile(values[3]), 640, 400));
    EXPECT_EQ(values[5], values[0]);  // the desktop's own picture is back
    // The previous-settings record in the state folder must name none of the tool's pictures after
    // three sets; it keeps only the desktop's own value.
    EXPECT_EQ(ReadText(home + "/state/nocturo/wallpaper-previous").find("wallpaper-all"),
              std::string::npos);
}

TEST_P(GSettingsWallpaper, RestoreLeavesAPictureChosenSince) {
    const GSettingsCase& c = GetParam();
    // A value the person might pick later, written in the key's own form: a quoted URI when c.uri,
    // a quoted bare path otherwise.
    const std::string mine = c.uri ? "'file:///usr/share/mine.png'" : "'/usr/share/mine.png'";
    // The tool sets its picture, then the key is overwritten by hand, and --restore must leave
    // that newer value in place.
    const ShellRun run =
        Run(Tool(std::string("--desktop ") + c.desktop + " --size 64x40") + " && gsettings set " +
            c.schema + " " + c.key + " " + Quote(mine) + " && " + Quote(kWallpaperTool) +
            " --restore && gsettings get " + c.schema + " " + c.key);
    ASSERT_EQ(run.status, 0) << run.error;
    // gsettings get prints the quoted value followed by one newline.
    EXPECT_EQ(run.out, mine + "\n");
}

using InstalledWallpaper = WallpaperHome;

// The per-user install carries the program and its units; its removal puts
// the desktop's own wallpaper back while the program is still there.
TEST_F(InstalledWallpaper, RemovalPutsBackTheDesktopsWallpaper) {
    const std::string setup = Quote(std::string(NOCTURO_BINARY_DIR) + "/bin/setup_nocturo");
    const std::string get = "gsettings get org.gnome.desktop.background picture-uri";
    // Paths are relative because Run starts in the home. The three values are GNOME's default, the
    // value after the installed copy ran from .local/bin, and the value after --uninstall.
    const ShellRun run =
        Run(get + " && NOCTURO_SETTINGS_PROGRAM= " + setup +
            " --unattended >/dev/null && .local/bin/nocturo-wallpaper --desktop gnome --size "
            "64x40 && " +
            get + " && " + setup + " --uninstall >/dev/null && " + get);
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> values = Lines(run.out);
    ASSERT_EQ(values.size(), 3u) << run.out;
    EXPECT_NE(values[1].find(CacheFolder() + "/wallpaper-all-a.png"), std::string::npos);
    EXPECT_EQ(values[2], values[0]);
    // The uninstall also removes the program, and it removes the timer from config/, which
    // XDG_CONFIG_HOME points to.
    EXPECT_EQ(access((home + "/.local/bin/nocturo-wallpaper").c_str(), F_OK), -1);
    EXPECT_EQ(access((home + "/config/systemd/user/nocturo-wallpaper.timer").c_str(), F_OK), -1);
}

TEST_F(InstalledWallpaper, UnitsGoWhereTheUsersSystemdFindsThem) {
    // The variable is passed through Run's variables, and the run uses no dbus-run-session.
    const ShellRun run =
        Run(Quote(std::string(NOCTURO_BINARY_DIR) + "/bin/setup_nocturo") + " --unattended", false,
            "NOCTURO_SETTINGS_PROGRAM=");
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string units = home + "/config/systemd/user/";
    // The service starts the per-user copy through systemd's %h home specifier, not the build
    // folder's program.
    EXPECT_NE(ReadText(units + "nocturo-wallpaper.service")
                  .find("\nExecStart=%h/.local/bin/nocturo-wallpaper\n"),
              std::string::npos);
    // The timer is installed byte for byte as it is in the source tree.
    EXPECT_EQ(
        ReadText(units + "nocturo-wallpaper.timer"),
        ReadText(std::string(NOCTURO_SOURCE_DIR) + "/resources/linux/nocturo-wallpaper.timer"));
    EXPECT_EQ(access((home + "/.local/bin/nocturo-wallpaper").c_str(), X_OK), 0);
}

// gtest needs instance names made of letters, digits and underscores, which the desktop fields
// are.
INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsWallpaper, ::testing::ValuesIn(kGSettingsCases),
                         [](const auto& c) { return std::string(c.param.desktop); });

using XfceWallpaper = WallpaperHome;

// Checked first, so that a machine without xfconf fails with the package to install rather than
// with an xfconf-query error.
constexpr char kXfconfd[] = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";

TEST_F(XfceWallpaper, SetsEveryWorkspaceOfTheMonitorsAndRestores) {
    if (access(kXfconfd, X_OK) != 0) {
        GTEST_FAIL() << kXfconfd << " is missing (package xfconf)";
    }
    const std::string query = "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor";
    // The first command creates last-image (-n, type string), so the tool has an old picture to
    // record. The run prints four values: the picture after the run named XFCE, image-style, the
    // picture after the run named xfce (the name is taken in either case), and last-image after
    // --restore.
    const ShellRun run =
        Run(query + "HDMI-1/workspace1/last-image -n -t string -s /usr/share/old.png && " +
            Tool("--desktop XFCE --size 640x400") + " && " + query +
            "HDMI-1/workspace1/last-image && " + query + "HDMI-1/workspace1/image-style && " +
            Tool("--desktop xfce --size 640x400") + " && " + query +
            "HDMI-1/workspace1/last-image && " + Quote(kWallpaperTool) + " --restore && " + query +
            "HDMI-1/workspace1/last-image");
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> values = Lines(run.out);
    ASSERT_EQ(values.size(), 4u) << run.out;
    // Without an X display the monitor has no name: the picture is "monitor"'s.
    EXPECT_EQ(values[0], CacheFolder() + "/wallpaper-monitor-a.png");
    EXPECT_EQ(values[1], "5");  // zoomed
    EXPECT_EQ(values[2], CacheFolder() + "/wallpaper-monitor-b.png");
    EXPECT_TRUE(PictureOfMoon(values[2], 640, 400));
    // Restore puts back the value created before the first run.
    EXPECT_EQ(values[3], "/usr/share/old.png");
}

using PlasmaWallpaper = WallpaperHome;

TEST_F(PlasmaWallpaper, ScriptGivesEachDesktopItsPictureAndTheLockScreenToo) {
    // This Python script is given the path where the test later reads the received script; its
    // standard output goes to ready.txt.
    const std::string standIn =
        std::string(NOCTURO_SOURCE_DIR) + "/tests/tools/wallpaper_plasma_standin.py";
    const std::string scripts = home + "/scripts.js";
    mkdir((home + "/config").c_str(), 0755);
    // The lock-screen file is seeded with another group and an old Image, so the test can see that
    // the tool changes only the Image line and that --restore brings the old one back.
    std::ofstream(home + "/config/kscreenlockerrc")
        << "[Daemon]\nTimeout=5\n\n[Greeter][Wallpaper][org.kde.image][General]\n"
           "Image=file:///usr/share/old.png\nFillMode=2\n";
    // The script runs in the background. The loop waits up to ten tries of 0.2 s for ready.txt to
    // become non-empty before the tool runs, and the run's status is the tool's.
    const ShellRun run = Run(Quote(standIn) + " " + Quote(scripts) +
                             " > ready.txt & "
                             "for i in 1 2 3 4 5 6 7 8 9 10; do [ -s ready.txt ] && break; "
                             "sleep 0.2; done; " +
                             Tool("--desktop kde --size 640x400"));
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string script = ReadText(scripts);
    const std::string uri = "file://" + CacheFolder() + "/wallpaper-monitor-a.png";
    // With no display the single monitor key is "monitor", so the pictures array holds the URI of
    // wallpaper-monitor-a.
    EXPECT_NE(script.find("var pictures = [\"" + uri + "\"];"), std::string::npos) << script;
    EXPECT_NE(script.find("d.wallpaperPlugin = \"org.kde.image\";"), std::string::npos);
    EXPECT_NE(
        script.find("d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"),
        std::string::npos);
    EXPECT_NE(script.find("d.writeConfig(\"Image\", picture);"), std::string::npos);
    // Only the Image value changes: Timeout, the blank line and FillMode keep their places.
    EXPECT_EQ(ReadText(home + "/config/kscreenlockerrc"),
              "[Daemon]\nTimeout=5\n\n[Greeter][Wallpaper][org.kde.image][General]\nImage=" + uri +
                  "\nFillMode=2\n");
    EXPECT_TRUE(PictureOfMoon(CacheFolder() + "/wallpaper-monitor-a.png", 640, 400));

    // Restore runs without dbus-run-session, and the check looks only at the lock-screen file.
    const ShellRun restored = Run(Quote(kWallpaperTool) + " --restore", false);
    ASSERT_EQ(restored.status, 0) << restored.error;
    EXPECT_NE(ReadText(home + "/config/kscreenlockerrc").find("Image=file:///usr/share/old.png\n"),
              std::string::npos);
}

TEST_F(PlasmaWallpaper, PlasmaNotRunningIsNamed) {
    // The session bus has nothing serving Plasma, so the tool has to report plasmashell as
    // unreachable.
    const ShellRun run = Run(Tool("--desktop kde --size 64x40"));
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = ToolLines(run.error);
    ASSERT_EQ(lines.size(), 1u) << run.error;
    EXPECT_EQ(lines[0].rfind("nocturo-wallpaper: KDE Plasma: plasmashell is not reachable", 0), 0u)
        << lines[0];
    // The picture stays on disk for the next try.
    EXPECT_EQ(access((CacheFolder() + "/wallpaper-monitor-a.png").c_str(), R_OK), 0);
}

}  // namespace
