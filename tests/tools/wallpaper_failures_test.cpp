// nocturo-wallpaper where the desktop cannot be reached or the picture
// cannot be written: one line naming the desktop and what failed, status 1,
// and the desktop keeps the last complete picture.

#include <dirent.h>

#include <algorithm>

#include <string>

#include "tests/tools/wallpaper_home.h"

namespace {

using WallpaperFailure = WallpaperHome;

// Checks that nocturo-wallpaper exits with status 1 and writes a single line naming the desktop
// and the cause in each failure case: no session bus, schema, IPC socket or desktop found, a
// read-only cache folder, or a file system that fills between runs. ExpectOneLine counts only the
// tool's own lines, dropping the bus daemon's notices through ToolLines. FilesIn lists what the
// tool left in the cache folder. The root-only tests wrap the run with setpriv or unshare through
// Run's wrapper argument, and they compare GNOME's picture-uri before and after the tool, using
// the command held here.
const std::string kGnomeUri = "gsettings get org.gnome.desktop.background picture-uri";

// The status is checked first, then that exactly one tool line was written. rfind at position 0 is
// a prefix test, so a message may continue past start, as in the cases ending in "(".
void ExpectOneLine(const ShellRun& run, const std::string& start) {
    EXPECT_EQ(run.status, 1) << run.error;
    const std::vector<std::string> lines = ToolLines(run.error);
    ASSERT_EQ(lines.size(), 1u) << run.error;
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
}

// The files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // This skips ".", ".." and any hidden name, temporary files included.
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    // readdir returns names in no set order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WallpaperFailure, DesktopNotReachable) {
    struct Case {
        const char* name;
        const char* arguments;
        // Whether the run uses dbus-run-session. The cases without a bus point
        // DBUS_SESSION_BUS_ADDRESS, SWAYSOCK or XDG_CURRENT_DESKTOP at nothing. The Cinnamon case
        // keeps the bus but hides the schemas through XDG_DATA_DIRS.
        bool bus;
        const char* variables;
        const char* line;
    } const cases[] = {
        {"no session bus", "--desktop gnome", false,
         "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
         "nocturo-wallpaper: GNOME: no session bus ("},
        {"schema missing", "--desktop cinnamon", true, "XDG_DATA_DIRS=/nonexistent",
         "nocturo-wallpaper: Cinnamon: the settings schema org.cinnamon.desktop.background is "
         "not installed"},
        {"xfconf not reachable", "--desktop xfce", false,
         "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
         "nocturo-wallpaper: XFCE: no session bus ("},
        {"sway not running", "--desktop sway", false, "SWAYSOCK=/nonexistent/sway.sock",
         "nocturo-wallpaper: sway: cannot reach sway's IPC socket"},
        {"no desktop", "", false, "XDG_CURRENT_DESKTOP=Unknown",
         "nocturo-wallpaper: no desktop found"},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        const ShellRun run =
            Run(Tool(std::string(c.arguments) + " --size 64x40"), c.bus, c.variables);
        ExpectOneLine(run, c.line);
    }
}

TEST_F(WallpaperFailure, ReadOnlyCacheFolderKeepsTheDesktopsPicture) {
    SKIP_UNLESS_ROOT();
    // As an ordinary user: root writes through any folder's mode.
    ASSERT_EQ(std::system(("mkdir -p " + Quote(CacheFolder()) + " && chown -R 65534:65534 " +
                           Quote(home) + " && chmod 555 " + Quote(CacheFolder()))
                              .c_str()),
              0);
    // Prints picture-uri, the tool's status through echo $? and picture-uri again, so three lines
    // are expected. The ; separators keep the chain going past the expected failure, and setpriv
    // runs it all as the ids the home was handed to.
    const ShellRun run =
        Run(kGnomeUri + "; " + Tool("--desktop gnome --size 64x40") + "; echo $?; " + kGnomeUri,
            true, "", "setpriv --reuid=65534 --regid=65534 --clear-groups");
    const std::vector<std::string> values = Lines(run.out);
    ASSERT_EQ(values.size(), 3u) << run.out << run.error;
    EXPECT_EQ(values[1], "1");
    EXPECT_EQ(values[2], values[0]);  // not handed over
    const std::vector<std::string> lines = ToolLines(run.error);
    ASSERT_EQ(lines.size(), 1u) << run.error;
    EXPECT_EQ(lines[0],
              "nocturo-wallpaper: GNOME: cannot write " + CacheFolder() + "/wallpaper-all-a.png");
    // The read-only folder must stay empty, with not even a temporary file in it.
    EXPECT_TRUE(FilesIn(CacheFolder()).empty());
}

TEST_F(WallpaperFailure, FullFileSystemHandsOverNoHalfPicture) {
    SKIP_UNLESS_ROOT();
    // A small file system of the test's own, in a mount namespace of its own.
    const std::string cache = Quote(home + "/cache");
    // unshare -m gives the shell its own mount namespace, so the 1 MiB tmpfs over the cache is
    // seen only inside it. The first run writes picture a; dd then fills the rest, with its error
    // hidden and true keeping the chain going; the second run must fail on b. The remaining names
    // are listed and the files copied into the home, because the tmpfs goes away with the
    // namespace.
    const ShellRun run =
        Run("mkdir -p " + cache + " && mount -t tmpfs -o size=1m tmpfs " + cache + " && " +
                Tool("--desktop gnome --size 640x400") + " && " + kGnomeUri +
                " && (dd if=/dev/zero of=" + cache + "/fill bs=4k 2>/dev/null; true) && " +
                Tool("--desktop gnome --size 640x400") + "; echo $?; " + kGnomeUri + "; ls -A " +
                cache + "/nocturo; cp " + cache + "/nocturo/* " + Quote(home),
            true, "", "unshare -m");
    const std::vector<std::string> values = Lines(run.out);
    ASSERT_EQ(values.size(), 4u) << run.out << run.error;
    const std::string first = "'file://" + CacheFolder() + "/wallpaper-all-a.png'";
    EXPECT_EQ(values[0], first);
    EXPECT_EQ(values[1], "1");
    EXPECT_EQ(values[2], first);
    EXPECT_EQ(values[3], "wallpaper-all-a.png");  // no half-written b, no temporary file
    // The copy taken out of the tmpfs is still a whole picture of the right size.
    EXPECT_TRUE(PictureOfMoon(home + "/wallpaper-all-a.png", 640, 400));
    const std::vector<std::string> lines = ToolLines(run.error);
    ASSERT_EQ(lines.size(), 1u) << run.error;
    EXPECT_EQ(lines[0],
              "nocturo-wallpaper: GNOME: cannot write " + CacheFolder() + "/wallpaper-all-b.png");
}

}  // namespace
