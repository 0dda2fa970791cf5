/*
 * Hands the installed saver to the desktop for the current user. SetupHandOver runs the
 * ~/.xscreensaver registration and then writes the .desktop file, attempting both even when the
 * first fails. The registration records in the session manifest what removal needs to give the
 * file back. Settings programs are looked up along PATH the way a shell does, then spawned without
 * waiting.
 */
#include "installer/desktop_handover.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "installer/setup_places.h"
#include "installer/xscreensaver_choice.h"
#include "installer/xscreensaver_programs.h"

extern char** environ;

namespace {

// A Desktop Entry value with the reserved characters of Exec quoted.
std::string DesktopExecArgument(const std::string& path) {
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) {
        return path;
    }
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string FindOnPath(const std::string& program) {
    // A name containing a slash is not searched: it counts only if that exact path is executable.
    if (program.find('/') != std::string::npos) {
        return access(program.c_str(), X_OK) == 0 ? program : "";
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // start reaches the size after a trailing colon, so the empty last element is still tried.
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        // An npos end takes the rest of the string. An empty element, from "::" or a leading
        // colon, means the current folder, as in the shell's search.
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        if (folder.empty()) {
            folder = ".";
        }
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return "";
}

}  // namespace

std::string SetupXscreensaverFile() {
    return XscreensaverUserFile();
}

std::string SetupDesktopFile() {
    return SetupDataHome() + "/applications/screensavers/nocturo.desktop";
}

int SetupRegisterWithXscreensaver(SetupSession* session, FILE* err) {
    const std::string path = SetupXscreensaverFile();
    const std::string entry = XscreensaverEntryFor(session->saverPath);
    const XscreensaverFileChange change = XscreensaverChooseInFile(path, entry);
    if (change.outcome == kXscreensaverUnchanged) {
        session->chosenInXscreensaver = true;
        return 1;  // chosen already (a second install)
    }
    if (change.outcome == kXscreensaverRefused) {
        // The person's own arrangement (a link, a read-only file) is kept;
        // the saver is installed all the same.
        std::fprintf(err, "setup_nocturo: %s\n", change.problem.c_str());
        return 1;
    }
    if (change.outcome != kXscreensaverChosen) {
        std::fprintf(err, "setup_nocturo: %s\n", change.problem.c_str());
        return 0;
    }
    SetupXscreensaverRecord& record = session->manifest.xscreensaver;
    // The first install, or a different saver path, takes a fresh record. Failing to keep the
    // before-copy is reported but does not fail the registration.
    if (!record.recorded || record.entry != entry) {
        // The bytes before this install, kept to be given back.
        if (change.existed) {
            const std::string keep = SetupXscreensaverBeforePath();
            if (!SetupCreateFolder(keep.substr(0, keep.find_last_of('/')), &session->manifest) ||
                !SetupWriteFileAtomically(keep, change.before.data(), change.before.size(), 0600)) {
                std::fprintf(err, "setup_nocturo: cannot keep a copy of %s: %s\n", path.c_str(),
                             std::strerror(errno));
            }
        }
        record.existed = change.existed;
        record.entry = entry;
        record.undo = change.undo;
        record.afterHash = SetupTextHash(change.after);
    } else {
        // Chosen again after the person changed the file since the first
        // install: the bytes from before that one would undo their changes
        // too, so removal takes the choice back from the text instead.
        unlink(SetupXscreensaverBeforePath().c_str());
        record.afterHash = 0;
    }
    record.recorded = true;
    session->chosenInXscreensaver = true;
    // The daemon is told only after the file and the record are settled, and its answer is not
    // checked.
    XscreensaverTellDaemon();
    return 1;
}

int SetupWriteDesktopFile(SetupSession* session) {
    const std::string path = SetupDesktopFile();
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (!SetupCreateFolder(folder, &session->manifest)) {
        return 0;
    }
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Nocturo 3D\n"
        "Comment=The Moon in 3D as it stands in your sky now, with its phase, rise and set\n"
        "Exec=" +
        DesktopExecArgument(session->saverPath) +
        " s\n"
        "TryExec=" +
        DesktopExecArgument(session->saverPath) +
        "\n"
        "Terminal=false\n"
        "StartupNotify=false\n"
        "NoDisplay=true\n"
        "Categories=Screensaver;\n";
    if (!SetupWriteFileAtomically(path, text.data(), text.size(), 0644)) {
        return 0;
    }
    SetupManifestAddFile(&session->manifest, path, text.data(), text.size());
    return 1;
}

std::vector<std::string> SetupSettingsPrograms() {
    const char* chosen = std::getenv("NOCTURO_SETTINGS_PROGRAM");
    if (chosen != nullptr) {
        // Set but empty gives an empty list, so SetupStartSettingsProgram then starts nothing and
        // returns 0.
        return chosen[0] != '\0' ? std::vector<std::string>{chosen} : std::vector<std::string>{};
    }
    return {"xscreensaver-settings", "xscreensaver-demo"};
}

int SetupStartSettingsProgram(const std::vector<std::string>& programs) {
    for (const std::string& program : programs) {
        const std::string found = FindOnPath(program);
        if (found.empty()) {
            continue;
        }
        std::string name = program;
        // argv[0] is the bare program name rather than the found path. name is a copy because
        // posix_spawn takes non-const char pointers.
        char* argv[] = {name.data(), nullptr};
        pid_t child = 0;
        // Returns after the first program found, whether or not spawning it succeeds, so later
        // programs are not tried. The child is never waited for.
        return posix_spawn(&child, found.c_str(), nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
    }
    return 0;
}

int SetupHandOver(SetupSession* session, FILE* err) {
    const int registered = SetupRegisterWithXscreensaver(session, err);
    const int desktop = SetupWriteDesktopFile(session);
    return registered && desktop;
}
