// nocturo-wallpaper on display servers of the test's own, each showing the
// pictures where the person would see them: the root window of an X server
// with two monitors, and a headless sway's output.

#include <string>

#include "tests/tools/wallpaper_home.h"

namespace {

using ScreenWallpaper = WallpaperHome;

// Xvfb with one wide screen split into two monitors by RandR. The first
// monitor takes the screen's output, so RandR lists only the two.
constexpr char kTwoMonitorServer[] =
    "Xvfb -displayfd 3 -screen 0 1280x480x24 -nolisten tcp -noreset 3>display.txt 2>/dev/null & "
    "server=$!; "
    "for i in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done; "
    "export DISPLAY=:$(cat display.txt); "
    "xrandr --setmonitor LEFT 640/160x480/120+0+0 screen >/dev/null && "
    "xrandr --setmonitor RIGHT 640/160x480/120+640+0 none && ";

TEST_F(ScreenWallpaper, RootWindowShowsAMoonOnEachMonitor) {
    const ShellRun run =
        Run(std::string(kTwoMonitorServer) + Tool("") +
                " && xprop -root _XROOTPMAP_ID ESETROOT_PMAP_ID && xwd -root -silent | "
                "convert xwd:- root.png; status=$?; kill $server; wait $server; exit $status",
            false);
    ASSERT_EQ(run.status, 0) << run.error;
    // Found by itself: no desktop named, an X display.
    const std::vector<std::string> properties = Lines(run.out);
    ASSERT_EQ(properties.size(), 2u) << run.out;
    EXPECT_EQ(properties[0].rfind("_XROOTPMAP_ID(PIXMAP): pixmap id # 0x", 0), 0u);
    EXPECT_EQ(properties[1], "ESETROOT_PMAP_ID" + properties[0].substr(13));
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    ASSERT_EQ(ReadPngFile(home + "/root.png", width, height, rgba), 1);
    ASSERT_EQ(width, 1280);
    EXPECT_TRUE(ShowsMoon(rgba, width, 0, 0, 640, 480));
    EXPECT_TRUE(ShowsMoon(rgba, width, 640, 0, 640, 480));
    EXPECT_TRUE(PictureOfMoon(CacheFolder() + "/wallpaper-LEFT-a.png", 640, 480));
    EXPECT_TRUE(PictureOfMoon(CacheFolder() + "/wallpaper-RIGHT-a.png", 640, 480));
}

TEST_F(ScreenWallpaper, SwayOutputShowsTheMoon) {
    SKIP_UNLESS_ROOT();
    // sway refuses root: it, the tool and grim run as nobody.
    ASSERT_EQ(std::system(("mkdir -p " + Quote(home + "/run") +
                           " && printf 'output HEADLESS-1 "
                           "mode 800x600\\n' >" +
                           Quote(home + "/sway.conf") + " && chown -R 65534:65534 " + Quote(home))
                              .c_str()),
              0);
    const ShellRun run =
        Run("sway -c sway.conf >sway.log 2>&1 & server=$!; "
            "for i in $(seq 100); do ls run/sway-ipc.*.sock >/dev/null 2>&1 && break; sleep 0.1; "
            "done; export SWAYSOCK=$(ls run/sway-ipc.*.sock) WAYLAND_DISPLAY=wayland-1; " +
                Tool("") + " && sleep 1 && grim shot.png && env -u SWAYSOCK " +
                Tool("--output wl.png") + "; status=$?; kill $server; wait $server; exit $status",
            false,
            "WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "
            "XDG_CURRENT_DESKTOP=sway",
            "setpriv --reuid=65534 --regid=65534 --clear-groups");
    ASSERT_EQ(run.status, 0) << run.error << ReadText(home + "/sway.log");
    EXPECT_TRUE(PictureOfMoon(CacheFolder() + "/wallpaper-HEADLESS-1-a.png", 800, 600));
    EXPECT_TRUE(PictureOfMoon(home + "/shot.png", 800, 600));
    // The output's size as any Wayland client reads it (wl_output).
    EXPECT_TRUE(PictureOfMoon(home + "/wl.png", 800, 600));
}

}  // namespace
