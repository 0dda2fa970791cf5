/*
 * Runs the interactive install as two modal dialogs that share file-scope state. The main dialog
 * picks the language and folder, and Install checks the folder, starts the session and opens the
 * progress dialog inside its own command handler. The progress dialog moves from step to step
 * through one-shot timers: it writes the settings on opening, copies the carried files on the
 * dialog thread, then starts a worker thread for the unpacking while a repeating timer cycles the
 * bar. The worker reports back with an IDOK command whose lParam holds the combined result, and
 * Finish turns that into the last message and the exit code.
 */
#include "installer/setup_dialogs.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "installer/carried_files.h"
#include "installer/desktop_handover.h"
#include "installer/setup_flow.h"
#include "installer/setup_places.h"
#include "installer/setup_text.h"
#include "platform/cp1251.h"
#include "platform/timers.h"
#include "resources/app_icon.h"

namespace {

// Defined before kMainControls, and dynamic initialisation within one file runs in definition
// order, so the string is filled before the logo control takes a pointer to its bytes; the string
// must not change afterwards.
std::string logo = SetupLogoBitmap();

const DialogControl kMainControls[] = {
    {kSetupLogo, kControlPicture, "", 0, 0, 3, 1, 0, 0, 0, 0,
     reinterpret_cast<const unsigned char*>(logo.data()), logo.size()},
    {kSetupWelcomeText, kControlLabel, "", 0, 1, 1, 2, kControlCentered | kControlFill, 0, 0, 0,
     nullptr, 0, kSetupWelcomeFont},
    {kSetupVersionLine, kControlLabel, "", 1, 1, 1, 2, kControlCentered},
    {kSetupCopyrightLine, kControlLabel, "", 2, 1, 1, 2, kControlCentered},
    {kSetupFolderText, kControlLabel, "", 3, 0, 1, 3, kControlWrap},
    {kSetupFolderField, kControlEdit, "", 4, 0, 1, 2, kControlFill, 0, 44},
    {kSetupBrowseButton, kControlButton, "", 4, 2},
    {kSetupLanguageText, kControlLabel, "", 5, 0},
    {kSetupLanguageList, kControlDropDownList, "", 5, 1},
    {kSetupInstallButton, kControlButton, "", 6, 1, 1, 1, kControlDefault},
    {kSetupCancelButton, kControlButton, "", 6, 2},
};

// The bar is wide enough that the window's title ("Setup - Nocturo 3D
// Screensaver", "Установка заставки Nocturo 3D") fits a window manager's
// title bar beside its buttons.
const DialogControl kProgressControls[] = {
    {kSetupProgressIcon, kControlIcon, "system-software-install", 0, 0, 2, 1},
    {kSetupStatusLine, kControlLabel, "", 0, 1, 1, 1, kControlFill},
    {kSetupProgressBar, kControlProgressBar, "", 1, 1, 1, 1, kControlFill, 0, 60},
    {kSetupProgressCancel, kControlButton, "", 2, 1},
};

// The install in progress: one per process, as the dialogs share it.
SetupSession session;
// Shared with the worker thread: Cancel, UnpackOnWorker and SetupRunDialogs read and write its
// cancelled and finished flags only under its lock.
SetupUnpackControl unpackControl;
// Started by the unpack timer; SetupRunDialogs joins or detaches it once the main dialog has
// returned.
std::thread worker;
bool workerSentResult = false;  // the worker's command 1 is the only one taken
// Set by Cancel when the unpacking had not yet finished; SetupRunDialogs then joins the worker
// instead of detaching it.
bool cancelledBeforeWorkerEnded = false;
// Stays interrupted unless Finish sets another code, so any way of closing the dialogs without
// reaching Finish reports an interrupted install.
int exitCode = kSetupExitInterrupted;

// Looks the text up in the language chosen last, so warnings follow the drop-down.
int Message(HWND owner, int id, UINT type) {
    return MessageBoxA(owner, SetupTextGet(id), kSetupMessageCaption, type);
}

// Called on opening and after every language change; repainting the whole dialog leaves no text of
// the earlier language on screen.
void ApplyTexts(HWND dialog) {
    SetWindowTextA(dialog, SetupTextGet(kSetupTitle));
    SetDlgItemTextA(dialog, kSetupCancelButton, SetupTextGet(kSetupCancel));
    SetDlgItemTextA(dialog, kSetupInstallButton, SetupTextGet(kSetupInstall));
    SetDlgItemTextA(dialog, kSetupCopyrightLine, SetupTextGet(kSetupCopyright));
    SetDlgItemTextA(dialog, kSetupBrowseButton, SetupTextGet(kSetupBrowse));
    SetDlgItemTextA(dialog, kSetupFolderText, SetupTextGet(kSetupFolderLabel));
    SetDlgItemTextA(dialog, kSetupVersionLine, SetupTextGet(kSetupVersion));
    SetDlgItemTextA(dialog, kSetupLanguageText, SetupTextGet(kSetupLanguageLabel));
    SetDlgItemTextA(dialog, kSetupWelcomeText, SetupTextGet(kSetupWelcome));
    InvalidateRect(dialog, nullptr, 1);
}

// Paths are UTF-8 on the disk and Windows-1251 in the dialog's texts.
std::string FieldFromPath(const std::string& path) {
    std::string text;
    Cp1251FromUtf8(path.c_str(), &text);
    return text;
}

// Declared ahead because Install opens the progress dialog before its procedure is defined.
INT_PTR ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The copy hooks carry a void* context, so the dialog handle travels packed as an integer (see the
// copy timer) and is unpacked here; total becomes the bar's position in its 0 to 100 range.
void SetProgress(void* context, int total) {
    SendDlgItemMessageA(static_cast<HWND>(reinterpret_cast<uintptr_t>(context)), kSetupProgressBar,
                        PBM_SETPOS, static_cast<WPARAM>(total), 0);
}

void ShowCopyMessage(void* context, const char* text) {
    MessageBoxA(static_cast<HWND>(reinterpret_cast<uintptr_t>(context)), text, kSetupMessageCaption,
                MB_OK);
}

// usleep takes microseconds, so 10 ms becomes 10000.
void Pause(int milliseconds) {
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

void Install(HWND dialog) {
    // 299 bytes hold the 298 characters the field is limited to, plus the terminator.
    char typed[299] = {};
    GetDlgItemTextA(dialog, kSetupFolderField, typed, sizeof typed);
    // The field holds Windows-1251 text, while the session works on UTF-8 paths.
    const std::string path = Cp1251ToUtf8(typed);
    const int check = SetupBeginSession(path, setupTextLanguageOffset, &session);
    if (check != kSetupFolderOk) {
        // An empty field would mean the root directory: ask again instead.
        Message(dialog, check == kSetupFolderIsEmpty ? kSetupFolderEmpty : kSetupFolderTooLong,
                MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // The main dialog is hidden and marked to end, then the progress dialog runs nested inside
    // this handler, so the main dialog's call in SetupRunDialogs returns only after the progress
    // dialog has closed.
    ShowWindow(dialog, SW_HIDE);
    EndDialog(dialog, kSetupInstallButton);
    DialogBoxParamA(&setupProgressTemplate, 0, ProgressDialogProc, 0);
}

// Only WM_INITDIALOG and WM_COMMAND are handled; every command returns 1 whether it was acted on
// or not.
INT_PTR MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // English is added first and Russian second, so list indexes 0 and 1 map to the two text
        // offsets set here and in the selection handler.
        SetupTextBuild();
        SendDlgItemMessageA(dialog, kSetupLanguageList, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>("English"));
        SendDlgItemMessageA(dialog, kSetupLanguageList, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>("Russian"));
        SendDlgItemMessageA(dialog, kSetupLanguageList, CB_SETCURSEL, 0, 0);
        setupTextLanguageOffset = kSetupTextEnglish;
        ApplyTexts(dialog);
        // Keeps typed text within the 299-byte buffer Install reads it into.
        SendDlgItemMessageA(dialog, kSetupFolderField, EM_LIMITTEXT, 298, 0);
        SetDlgItemTextA(dialog, kSetupFolderField, FieldFromPath(SetupDefaultFolder()).c_str());
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kSetupLanguageList && code == CBN_SELCHANGE) {
        const LRESULT selection =
            SendDlgItemMessageA(dialog, kSetupLanguageList, CB_GETCURSEL, 0, 0);
        // Any other index, such as the error value a list with no selection returns, keeps the
        // current language.
        if (selection == 0) {
            setupTextLanguageOffset = kSetupTextEnglish;
        } else if (selection == 1) {
            setupTextLanguageOffset = kSetupTextRussian;
        }
        ApplyTexts(dialog);
    } else if (id == kSetupBrowseButton && code == BN_CLICKED) {
        // The picker starts from what is typed and writes its choice back into the same 300-byte
        // buffer; the field changes only when it returns true.
        char path[300] = {};
        GetDlgItemTextA(dialog, kSetupFolderField, path, sizeof path);
        if (DialogChooseFolder(dialog, SetupTextGet(kSetupBrowseTitle), path, sizeof path)) {
            SetDlgItemTextA(dialog, kSetupFolderField, path);
        }
    } else if (id == kSetupCancelButton || id == IDCANCEL) {
        if (Message(dialog, kSetupConfirmExit,
                    MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION | MB_TOPMOST) == IDOK) {
            exitCode = kSetupExitInterrupted;
            EndDialog(dialog, IDCANCEL);
        }
    } else if (id == kSetupInstallButton) {
        Install(dialog);
    }
    return 1;
}

// Runs on the worker thread. The cancelled check and the setting of workerSentResult happen under
// the lock Cancel also takes, so a Cancel recorded first keeps the worker away from a dialog that
// has ended.
void UnpackOnWorker(HWND dialog) {
    SetupUnpackPicture(&session, &unpackControl);
    {
        std::lock_guard<std::mutex> hold(unpackControl.lock);
        if (unpackControl.cancelled) {
            return;  // the dialog is gone; nothing to tell it
        }
        workerSentResult = true;
    }
    // The running bar is stopped and the bar filled before the result goes to the dialog thread.
    KillTimer(dialog, kSetupTimerRunning);
    SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETPOS, 100, 0);
    ShowWindow(dialog, SW_HIDE);
    // 1 only when settings, copy and unpacking all succeeded; it travels as the IDOK command's
    // lParam.
    const int both = session.settingsResult && session.copyResult && session.unpackResult;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), both);
}

// The completion message is shown only when SetupFinish succeeds and the worker reported every
// step done; otherwise the not-complete warning is shown. Either way the exit code is set before
// the dialog ends.
void Finish(HWND dialog, bool copiedAndUnpacked) {
    // The hand-over needs everything in place; a failed registration is a
    // failed install as much as a failed copy.
    const int ok = SetupFinish(&session, stderr) && copiedAndUnpacked;
    if (ok) {
        // The settings program is started before the message box, which waits for the user.
        SetupStartSettingsProgram(SetupSettingsPrograms());
        // The final text, then what to do next.
        std::string next;
        Cp1251FromUtf8(SetupNextSteps(session).c_str(), &next);
        // The next-steps text ends in a newline, dropped here so the message box ends on its last
        // line: "...PATH.\n" becomes "...PATH.".
        while (!next.empty() && next.back() == '\n') {
            next.pop_back();
        }
        const std::string text = std::string(SetupTextGet(kSetupComplete)) + "\n\n" + next;
        MessageBoxA(dialog, text.c_str(), kSetupMessageCaption,
                    MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        exitCode = kSetupExitComplete;
    } else {
        Message(dialog, kSetupNotComplete, MB_OK | MB_ICONWARNING | MB_TOPMOST);
        exitCode = kSetupExitNotComplete;
    }
    EndDialog(dialog, 1);
}

// Opening sets the copy timer, the copy sets the unpack timer, and the unpack timer starts the
// worker and the running-bar timer.
INT_PTR ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemTextA(dialog, kSetupProgressCancel, SetupTextGet(kSetupCancel));
            SetDlgItemTextA(dialog, kSetupStatusLine, SetupTextGet(kSetupCopying));
            // Without prepared settings no timer is set, so only Cancel ends the dialog, with an
            // interrupted exit code.
            if (!SetupPrepareSettings()) {
                return 1;  // stays open, without timers, until Cancel
            }
            // The settings are written and recorded in the manifest before any file is copied.
            SetupWriteSettings(&session);
            SetupManifestSave(SetupManifestPath(), &session.manifest);
            SetWindowTextA(dialog, SetupTextGet(kSetupTitle));
            SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETSTEP, 1, 0);
            SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETPOS, 0, 0);
            // The copy blocks this thread, so it starts 10 ms later and the dialog can appear
            // first.
            SetTimer(dialog, kSetupTimerCopy, 10, nullptr);
            return 1;
        case WM_TIMER:
            if (wParam == kSetupTimerCopy) {
                // Each step's timer is killed first, so it fires only once.
                KillTimer(dialog, kSetupTimerCopy);
                SetupCopyHooks hooks;
                hooks.pause = Pause;
                hooks.progress = SetProgress;
                hooks.message = ShowCopyMessage;
                hooks.context = reinterpret_cast<void*>(static_cast<uintptr_t>(dialog));
                SetupCopyCarriedFiles(&session, hooks);
                // Saved again so the record includes the copied files even if the unpacking never
                // ends.
                SetupManifestSave(SetupManifestPath(), &session.manifest);
                SetTimer(dialog, kSetupTimerUnpack, 1, nullptr);
            } else if (wParam == kSetupTimerUnpack) {
                KillTimer(dialog, kSetupTimerUnpack);
                SetTimer(dialog, kSetupTimerRunning, 100, nullptr);
                SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETPOS, 0, 0);
                SetDlgItemTextA(dialog, kSetupStatusLine, SetupTextGet(kSetupUnpacking));
                SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETPOS, 0, 0);
                // The worker gets the dialog handle so it can report back with SendMessageA.
                worker = std::thread(UnpackOnWorker, dialog);
            } else if (wParam == kSetupTimerRunning) {
                // Advances the bar by 2 every 100 ms and wraps at 100: (98 + 2) % 100 gives 0, so
                // one sweep takes 5 s.
                const LRESULT position =
                    SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_GETPOS, 0, 0);
                SendDlgItemMessageA(dialog, kSetupProgressBar, PBM_SETPOS,
                                    static_cast<WPARAM>((position + 2) % 100), 0);
            }
            return 1;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // lParam is nonzero only when the worker found every step successful.
            if (id == IDOK) {
                // Only the worker's own command: Return pressed meanwhile is not one.
                if (workerSentResult) {
                    // Cleared first, so a repeated IDOK does not run Finish a second time.
                    workerSentResult = false;
                    Finish(dialog, lParam != 0);
                }
            } else if (id == kSetupProgressCancel) {
                {
                    // Under the worker's lock, so the worker either sees the cancel or has already
                    // reported; finished tells whether the unpacking was still running.
                    std::lock_guard<std::mutex> hold(unpackControl.lock);
                    unpackControl.cancelled = true;
                    cancelledBeforeWorkerEnded = !unpackControl.finished;
                }
                KillTimer(dialog, kSetupTimerRunning);
                Message(dialog, kSetupInterrupted, MB_OK | MB_ICONWARNING | MB_TOPMOST);
                exitCode = kSetupExitInterrupted;
                // Ends only the progress dialog; Install then returns into the main dialog, which
                // is already marked to end.
                EndDialog(dialog, kSetupProgressCancel);
            }
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace

// Templates 133 and 130 pair each control table with its count, taken from the array's size.
const DialogTemplate setupMainTemplate = {133, "", kMainControls,
                                          sizeof kMainControls / sizeof kMainControls[0]};
const DialogTemplate setupProgressTemplate = {
    130, "", kProgressControls, sizeof kProgressControls / sizeof kProgressControls[0]};

// Every call first resets the session, flags and exit code, so a second run in the same process
// starts from a fresh state.
int SetupRunDialogs() {
    session = SetupSession{};
    workerSentResult = false;
    cancelledBeforeWorkerEnded = false;
    {
        std::lock_guard<std::mutex> hold(unpackControl.lock);
        unpackControl.cancelled = false;
        unpackControl.finished = false;
    }
    exitCode = kSetupExitInterrupted;
    DialogBoxParamA(&setupMainTemplate, 0, MainDialogProc, 0);
    // A worker exists only if the progress dialog reached the unpack timer.
    if (worker.joinable()) {
        if (cancelledBeforeWorkerEnded || !unpackControl.cancelled) {
            // The worker sees the Cancel and removes its temporary picture,
            // or it has already told the dialog its result.
            worker.join();
        } else {
            worker.detach();  // the picture was complete; it ends with the process
        }
    }
    return exitCode;
}

// The main dialog's picture control shows these PNG bytes.
std::string SetupLogoBitmap() {
    return AppIconPngFile(90);
}
