/*
 * Runs the whole install without dialogs, in the order the progress dialog uses: begin the
 * session, prepare and write the settings, copy the carried files, unpack, then finish, saving the
 * manifest after each stage that changes it. Messages are Windows-1251 texts converted to UTF-8
 * and printed on the given FILE*. SetupBeginSession, SetupFinish and SetupNextSteps are also
 * called by the dialogs.
 */
#include "installer/setup_flow.h"

#include <unistd.h>

#include "installer/desktop_handover.h"
#include "installer/setup_places.h"
#include "installer/setup_text.h"
#include "platform/cp1251.h"

namespace {

void Pause(int milliseconds) {
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

// context is the output FILE*, passed through the copy hooks.
void PrintMessage(void* context, const char* text) {
    std::fprintf(static_cast<FILE*>(context), "%s\n", SetupTextForTerminal(text).c_str());
}

}  // namespace

// Every carriage return is removed, so "a\r\nb" becomes "a\nb" and "a\rb" becomes "ab".
std::string SetupTextForTerminal(const char* text) {
    std::string utf8 = Cp1251ToUtf8(text);
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            continue;
        }
        out += utf8[i];
    }
    return out;
}

// The folder is checked before the session is reset, so a refused folder leaves *session as it
// was.
int SetupBeginSession(const std::string& typedFolder, int languageOffset, SetupSession* session) {
    std::string folder;
    const SetupFolderCheck check = SetupNormalizeFolder(typedFolder, &folder);
    if (check != kSetupFolderOk) {
        return check;
    }
    *session = SetupSession{};
    session->folder = folder;
    session->programFolder = SetupProgramFolder();
    session->languageOffset = languageOffset;
    // The earlier record is loaded before this folder is added, so the folders of earlier installs
    // stay recorded.
    SetupManifestLoad(SetupManifestPath(), &session->manifest);
    SetupManifestAddInstallFolder(&session->manifest, folder.substr(0, folder.size() - 1));
    SetupRemoveLeftovers(*session);
    return kSetupFolderOk;
}

int SetupFinish(SetupSession* session, FILE* err) {
    // The hand-over runs only when all three steps succeeded; otherwise the file settings are
    // restored. The manifest is saved in both cases.
    int ok = session->settingsResult && session->copyResult && session->unpackResult;
    if (ok) {
        ok = SetupHandOver(session, err);
    } else {
        SetupRestoreFileSettings(session);
    }
    SetupManifestSave(SetupManifestPath(), &session->manifest);
    return ok;
}

std::string SetupNextSteps(const SetupSession& session) {
    // With no saver path recorded, the bare program name is shown instead.
    const std::string program = session.saverPath.empty() ? "Nocturo.scr" : session.saverPath;
    const bool ru = session.languageOffset == kSetupTextRussian;
    std::string text;
    if (session.chosenInXscreensaver) {
        text = ru ? "Nocturo выбрана заставкой в xscreensaver (см. xscreensaver-settings).\n"
                  : "Nocturo is now the chosen screen saver of xscreensaver (see "
                    "xscreensaver-settings).\n";
    } else {
        text = ru ? "~/.xscreensaver оставлен как есть: выберите Nocturo в xscreensaver-settings.\n"
                  : "~/.xscreensaver was left as it is: choose Nocturo in xscreensaver-settings.\n";
    }
    text += ru ? "Её настройки: Nocturo.scr c\n" : "Its settings: Nocturo.scr c\n";
    text += program + (ru ? ": если команда не найдена, добавьте ~/.local/bin в PATH.\n"
                          : ": if the command is not found, add ~/.local/bin to PATH.\n");
    return text;
}

int SetupRunUnattended(const SetupOptions& options, FILE* out) {
    SetupTextBuild();
    setupTextLanguageOffset = options.languageOffset;
    SetupSession session;
    // An explicit folder is used as given, so an empty one is refused just like an empty dialog
    // field; only without one is the default folder taken.
    const std::string typed = options.folderGiven ? options.folder : SetupDefaultFolder();
    const int check = SetupBeginSession(typed, options.languageOffset, &session);
    if (check != kSetupFolderOk) {
        PrintMessage(out, SetupTextGet(check == kSetupFolderIsEmpty ? kSetupFolderEmpty
                                                                    : kSetupFolderTooLong));
        return kSetupExitInterrupted;
    }
    PrintMessage(out, SetupTextGet(kSetupTitle));
    if (!SetupPrepareSettings()) {
        PrintMessage(out, SetupTextGet(kSetupNotComplete));
        return kSetupExitNotComplete;
    }
    SetupWriteSettings(&session);
    SetupManifestSave(SetupManifestPath(), &session.manifest);

    PrintMessage(out, SetupTextGet(kSetupCopying));
    SetupCopyHooks hooks;
    hooks.pause = Pause;
    hooks.message = PrintMessage;
    hooks.context = out;
    SetupCopyCarriedFiles(&session, hooks);
    SetupManifestSave(SetupManifestPath(), &session.manifest);

    PrintMessage(out, SetupTextGet(kSetupUnpacking));
    // Flushed so the unpacking message appears before the long unpacking step.
    std::fflush(out);
    SetupUnpackControl control;
    // The decoder's report goes to out only in verbose mode.
    session.report = options.verbose ? out : nullptr;
    SetupUnpackPicture(&session, &control);

    const int ok = SetupFinish(&session, stderr);
    if (ok) {
        std::fprintf(out, "Nocturo 3D: %s\n", session.saverPath.c_str());
    }
    PrintMessage(out, SetupTextGet(ok ? kSetupComplete : kSetupNotComplete));
    if (ok) {
        std::fputs(SetupNextSteps(session).c_str(), out);
    }
    return ok ? kSetupExitComplete : kSetupExitNotComplete;
}
