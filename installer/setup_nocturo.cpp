// setup_nocturo: installs the screen saver for the current user.
//
//   setup_nocturo                         the setup dialogs (needs a display)
//   setup_nocturo --unattended [--language en|ru] [--folder DIR]
//   setup_nocturo --uninstall

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/desktop_handover.h"
#include "installer/setup_dialogs.h"
#include "installer/setup_flow.h"
#include "installer/setup_manifest.h"
#include "installer/setup_text.h"
#include "installer/setup_uninstall.h"
#include "platform/dialog_gtk.h"
#include "platform/gtk_app_icon.h"

namespace {

// Prints the help text to `out`; main passes stdout for -h and --help and then exits 0.
void PrintUsage(FILE* out) {
    std::fputs(
        "Usage: setup_nocturo [--unattended [--language en|ru] [--folder DIR] [--verbose]\n"
        "                     | --uninstall]\n"
        "Installs Nocturo 3D for the current user: Nocturo.scr into ~/.local/bin, the\n"
        "Moon pictures and the city lists into the folder (default\n"
        "~/.local/share/Nocturo 3D), the settings, and makes it the chosen screen\n"
        "saver in ~/.xscreensaver.\n"
        "\n"
        "  (no option)          the setup dialogs (needs a display)\n"
        "      --unattended     the same steps without dialogs, the messages printed\n"
        "      --language en|ru the setup's language (English by default)\n"
        "      --folder DIR     the installation folder\n"
        "      --verbose        also the picture decoder's statistics\n"
        "      --uninstall      remove what the installer added, and say what\n"
        "  -h, --help           show this text and exit\n"
        "      --version        show the version and exit\n"
        "\n"
        "Example: setup_nocturo --unattended --language ru\n"
        "\n"
        "Exit status: 0 complete, 1 not complete, 2 interrupted, refused or bad arguments.\n",
        out);
}

}  // namespace

// Parses the options, then runs one mode: --uninstall wins over --unattended, which wins over the
// dialogs, so --language and --folder are ignored with --uninstall. Every argument error returns
// kSetupExitInterrupted before anything is installed.
int main(int argc, char** argv) {
    SetupOptions options;
    options.languageOffset = kSetupTextEnglish;
    bool unattended = false;
    bool uninstall = false;
    // The long-only options take codes from 1000 up, so none can equal 'h', the one short option,
    // or the '?' that getopt_long returns for an error.
    enum { kUnattended = 1000, kUninstall, kLanguage, kFolder, kVersion, kVerbose };
    const option longOptions[] = {
        {"unattended", no_argument, nullptr, kUnattended},
        {"uninstall", no_argument, nullptr, kUninstall},
        {"language", required_argument, nullptr, kLanguage},
        {"folder", required_argument, nullptr, kFolder},
        {"verbose", no_argument, nullptr, kVerbose},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    int choice = 0;
    // With opterr cleared, getopt_long prints nothing for an unknown option or a missing argument
    // and returns '?', which the default case turns into one message.
    opterr = 0;  // one line of our own for a bad option
    while ((choice = getopt_long(argc, argv, "h", longOptions, nullptr)) != -1) {
        switch (choice) {
            case kUnattended:
                unattended = true;
                break;
            case kUninstall:
                uninstall = true;
                break;
            case kLanguage:
                // Only the exact words en and ru are accepted; any other value, even EN, ends the
                // run.
                if (std::strcmp(optarg, "en") == 0) {
                    options.languageOffset = kSetupTextEnglish;
                } else if (std::strcmp(optarg, "ru") == 0) {
                    options.languageOffset = kSetupTextRussian;
                } else {
                    std::fprintf(stderr, "setup_nocturo: --language takes en or ru, not '%s'\n",
                                 optarg);
                    return kSetupExitInterrupted;
                }
                break;
            case kVerbose:
                options.verbose = true;
                break;
            case kFolder:
                // The folder is kept as typed; folderGiven records that one was given at all,
                // which the text alone cannot show when it is empty.
                options.folder = optarg;
                options.folderGiven = true;
                break;
            case 'h':
                PrintUsage(stdout);
                return 0;
            case kVersion:
                std::printf("setup_nocturo (Nocturo) %s\n", NOCTURO_VERSION);
                return 0;
            default:
                std::fprintf(stderr, "setup_nocturo: bad option '%s'; try 'setup_nocturo --help'\n",
                             argv[optind - 1]);
                return kSetupExitInterrupted;
        }
    }
    // getopt_long moves words that are not options to the end of argv, so anything left from
    // optind on is a stray word, such as a folder given without --folder.
    if (optind < argc) {
        std::fprintf(stderr,
                     "setup_nocturo: unexpected argument '%s'; try 'setup_nocturo --help'\n",
                     argv[optind]);
        return kSetupExitInterrupted;
    }
    if (uninstall) {
        // Removal reads the manifest at its usual path; its true or false becomes status 0 or 1.
        return SetupUninstall(SetupManifestPath(), stdout) ? 0 : 1;
    }
    if (unattended) {
        // The unattended run needs no display and returns its own exit status.
        return SetupRunUnattended(options, stdout);
    }
    // The dialogs need X: an unset or empty DISPLAY stops here with a hint about the unattended
    // run, rather than failing inside GTK.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        std::fputs(
            "setup_nocturo: no display to show the setup dialogs on.\n"
            "To install without them: setup_nocturo --unattended [--language en|ru] "
            "[--folder DIR]\n",
            stderr);
        return kSetupExitInterrupted;
    }
    // DialogUseGtk failing is taken to mean the display did not open, so the message names the
    // DISPLAY value that was tried.
    if (!DialogUseGtk()) {
        std::fprintf(stderr,
                     "setup_nocturo: cannot open the display %s.\n"
                     "To install without dialogs: setup_nocturo --unattended\n",
                     display);
        return kSetupExitInterrupted;
    }
    // The icon is set before any dialog is made; the dialogs' status becomes the program's.
    GtkUseAppIcon();
    return SetupRunDialogs();
}
