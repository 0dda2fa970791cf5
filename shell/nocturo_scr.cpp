// Nocturo.scr: the screen saver in all its run modes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/dialog_gtk.h"
#include "platform/gtk_app_icon.h"
#include "platform/messages.h"
#include "platform/x11_palette.h"
#include "platform/x11_window.h"
#include "scene/fps_readout.h"
#include "settings/data_files.h"
#include "settings/settings_dialog.h"
#include "shell/glscrnsv.h"
#include "shell/palette.h"
#include "shell/use_in_xscreensaver.h"
#include "shell/wayland_run.h"

namespace {

// Configure mode: the settings dialog in GTK; its end value is the exit code.
int RunSettingsDialog(HWND owner) {
    // DialogUseGtk is false when GTK cannot run on a display. The dialog then cannot be shown, and
    // the note goes to standard error.
    if (!DialogUseGtk()) {
        std::fputs(
            "Nocturo.scr: cannot open the X display (is DISPLAY set?); the settings "
            "dialog needs one.\n",
            stderr);
        // Returned as the exit code, which the process reports as 255.
        return -1;
    }
    GtkUseAppIcon();
    // The dialog's end value becomes the process's exit status through SaverRunCommand.
    return static_cast<int>(SettingsDialogRun(owner));
}

// A printf format with one %s, the program name (main passes name).
const char kUsageLine[] =
    "usage: %s [-root | -window-id ID | --wayland-background | --wayland-saver] [--fps] "
    "[--delay USECS] | s | p ID | w | c (--help for more)\n";

// Three %s in order: the program name twice, then the system data folder. The call in main passes
// them in that order.
const char kHelp[] =
    "Usage: %s [OPTION]...\n"
    "   or: %s s | p ID | l ID | w | c | a\n"
    "Nocturo: the Moon as it stands in the sky now, lit by the Sun, over a field of\n"
    "twinkling stars, with the times of moonrise, moonset, sunrise and sunset.\n"
    "\n"
    "Screen-saver hack options (xscreensaver, xsecurelock, by hand):\n"
    "  -root, --root            draw full screen: in the window XSCREENSAVER_WINDOW\n"
    "                           names, otherwise in the root window\n"
    "  -window-id ID, --window-id ID\n"
    "                           draw in the window ID (0x... or decimal); input is\n"
    "                           left to its owner; ends when the window goes away\n"
    "      --fps                show frames a second and processor use in a corner\n"
    "      --delay USECS        the frame period in microseconds (default 32000)\n"
    "      --use-in-xscreensaver\n"
    "                           put Nocturo into ~/.xscreensaver and make it the\n"
    "                           chosen screen saver, then exit\n"
    "  -h, --help               show this text and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Wayland compositors with the layer shell (sway, Hyprland, river, KDE Plasma):\n"
    "      --wayland-background the live sky as the desktop's background on every\n"
    "                           output (or behind a layer-shell locker), until\n"
    "                           SIGTERM or SIGINT\n"
    "      --wayland-saver      over everything on every output, ended by a key, a\n"
    "                           button or moving the pointer (for swayidle and\n"
    "                           the like)\n"
    "\n"
    "Screen-saver switches (a leading / or - is optional):\n"
    "  s                        full screen in a window of its own, ended by input\n"
    "  p ID, l ID               preview inside the window ID (decimal)\n"
    "  w                        a test window; Esc closes it\n"
    "  c, no argument           the settings\n"
    "  a                        change the password (not on this system: exit -1)\n"
    "\n"
    "The settings dialog: \"Nocturo.scr c\", or \"Nocturo\" in the applications menu.\n"
    "The settings are read from the user's store (nocturo-settings shows them);\n"
    "data files not named there come from ~/.local/share/Nocturo 3D, then\n"
    "%s.\n"
    "\n"
    "Example, in the programs list of ~/.xscreensaver:\n"
    "  GL: nocturo -root\n"
    "and in sway's configuration:\n"
    "  exec Nocturo.scr --wayland-background\n"
    "  exec swayidle -w timeout 300 'Nocturo.scr --wayland-saver'\n"
    "\n"
    "Exit status: 0 after a normal end, 1 without a display (or, for the Wayland\n"
    "words, without a usable compositor, or when it goes away), 255 (-1) for a bad\n"
    "command line or a Wayland word without WAYLAND_DISPLAY.\n";

// Drops any directory part: "/usr/bin/nocturo" gives "nocturo". A null or empty argv[0] gives the
// fixed name.
const char* ProgramName(const char* argv0) {
    if (argv0 == nullptr || *argv0 == '\0') {
        return "Nocturo.scr";
    }
    const char* slash = std::strrchr(argv0, '/');
    return slash != nullptr ? slash + 1 : argv0;
}

// Mesa's software renderer (llvmpipe, the only reader of LP_NUM_THREADS)
// hands each frame's few small boxes to rasteriser threads, and waking them
// costs more than it saves (see docs/scene.md). The user's own setting wins.
// Set before the first GL context; hardware drivers never read it.
void PreferOneRasteriserThread() {
    setenv("LP_NUM_THREADS", "0", 0);
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = ProgramName(argc > 0 ? argv[0] : nullptr);
    // Only recognised as the sole argument, and before parsing, since neither parser knows the
    // word.
    if (argc == 2 && std::strcmp(argv[1], "--use-in-xscreensaver") == 0) {
        return SaverUseInXscreensaver(stdout, stderr);
    }
    SaverCommand command = SaverParseArguments(argc, argv);
    switch (command.action) {
        case ACTION_HELP:
            // Help and version exit 0 without opening any display.
            std::printf(kHelp, name, name, DataSystemFolder().c_str());
            return 0;
        case ACTION_VERSION:
            std::printf("%s (Nocturo) %s\n", name, NOCTURO_VERSION);
            return 0;
        case ACTION_INVALID:
            // One line: what was wrong, when known, and the usage.
            if (command.badWord != nullptr) {
                std::fprintf(stderr, "%s: bad argument '%s'; ", name, command.badWord);
            }
            // The usage line always follows, after the bad word when one is known.
            std::fprintf(stderr, kUsageLine, name);
            // An exit status of -1 is reported as 255, as the help text states.
            return -1;
        default:
            break;
    }

    // The Wayland words never open the X display, whatever DISPLAY says.
    const bool wayland =
        command.action == ACTION_WAYLAND_BACKGROUND || command.action == ACTION_WAYLAND_SAVER;
    // Configure is left out: it opens the display only if it can, further down.
    bool needsDisplay = command.action == ACTION_FULL_SCREEN || command.action == ACTION_PREVIEW ||
                        command.action == ACTION_TEST_WINDOW;
    if (needsDisplay || wayland) {
        PreferOneRasteriserThread();
    }
    if (needsDisplay) {
        // Without the display these modes end here with status 1, before any service is installed.
        if (!X11Open()) {
            std::fprintf(stderr,
                         "%s: cannot open the X display (is DISPLAY set?); the saver needs one.\n",
                         name);
            return 1;
        }
        // The window, palette and message services must be installed before SaverRunCommand, which
        // works only through them.
        shellServices = X11WindowServices();
        paletteServices = X11PaletteServices();
        MessageSetSource(X11MessageSource());
    }
    if (command.action == ACTION_CONFIGURE) {
        // The display only tells which window is active, to own the dialog.
        if (X11Open()) {
            shellServices = X11WindowServices();
        }
        SaverSetDialogRunner(RunSettingsDialog);
    }
    if (command.showFps) {
        // Installed before the run, so the readout is drawn from the first frame.
        saverAfterFrameHook = FpsReadoutDraw;
    }
    int status = -1;
    try {
        if (wayland) {
            // The Wayland run takes its frame period from this global, not from the command.
            saverFramePeriodMs = command.framePeriodMs;
            status = WaylandRun(
                command.action == ACTION_WAYLAND_SAVER ? WAYLAND_SAVER : WAYLAND_BACKGROUND, name);
        } else {
            status = SaverRunCommand(command);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return -1;
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an unexpected error\n", name);
        return -1;
    }
    // A -1 from the run gets one line naming its cause here. Other statuses pass through
    // unchanged.
    if (status == -1) {
        // Every failing end names its cause on one line.
        switch (command.action) {
            case ACTION_PREVIEW:
                // A window of 0 means the preview switch came with no number.
                if (command.window == 0) {
                    std::fprintf(stderr, "%s: a preview needs the id of its parent window\n", name);
                } else {
                    std::fprintf(stderr, "%s: no window %u to draw the preview in\n", name,
                                 command.window);
                }
                break;
            case ACTION_CHANGE_PASSWORD:
                std::fprintf(stderr, "%s: there is no screen-saver password to change here\n",
                             name);
                break;
            case ACTION_FULL_SCREEN:
                // command.window is the id given with -window-id, or 0 for the other full-screen
                // forms.
                std::fprintf(stderr, "%s: no window %u to draw in\n", name, command.window);
                break;
            default:
                break;  // the settings dialog says itself why it cannot run
        }
    }
    // The run's status is the exit code; for the Wayland words it is WaylandRun's.
    return status;
}
