/*
 * Makes this program the chosen xscreensaver saver by writing an entry for its own executable path
 * into the user's file. It then reports one of three outcomes: nothing changed, the saver is newly
 * chosen (and a running daemon is told to reload), or a problem, which goes to err with status 1.
 */
#include "shell/use_in_xscreensaver.h"

#include <unistd.h>

#include <string>

#include "installer/xscreensaver_choice.h"

namespace {

std::string OwnPath() {
    char path[4096];
    // readlink does not terminate the string, so one byte is kept for the terminator; on failure
    // the bare program name becomes the entry's command.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return "nocturo";
    }
    path[n] = '\0';
    return path;
}

}  // namespace

int SaverUseInXscreensaver(FILE* out, FILE* err) {
    const std::string path = XscreensaverUserFile();
    const std::string entry = XscreensaverEntryForProgram(OwnPath());
    const XscreensaverFileChange change = XscreensaverChooseInFile(path, entry);
    switch (change.outcome) {
        case kXscreensaverUnchanged:
            std::fprintf(out, "Nocturo is already the chosen screen saver in %s.\n", path.c_str());
            break;
        case kXscreensaverChosen:
            std::fprintf(out, "Nocturo is now the chosen screen saver in %s (entry \"%s\").\n",
                         path.c_str(), entry.c_str());
            // The daemon is told only when the file changed; if telling it fails, the run still
            // returns 0, just without that line.
            if (XscreensaverTellDaemon()) {
                std::fputs("The running xscreensaver was told to read it again.\n", out);
            }
            break;
        default:
            std::fprintf(err, "nocturo: %s\n", change.problem.c_str());
            return 1;
    }
    std::fputs(
        "xscreensaver-settings shows it; the Moon's own settings open with \"Nocturo.scr c\"\n"
        "or \"Nocturo\" in the applications menu.\n",
        out);
    return 0;
}
