/*
 * Runs the password check before the saver closes, through a table of service function pointers
 * whose default entries report that no password is set. Loading support sets
 * procState.passwordLibrary and procState.verifyFunction only when the services report a password
 * in use and supply a verify function; releasing it undoes both. SaverPasswordCheck reads those
 * flags together with checkInProgress, closeApproved and lastDialogEnd, so support must be loaded
 * before a check can show a dialog.
 */
#include "shell/win9x_password.h"

#include "platform/timers.h"
#include "shell/shell_state.h"

int bWin9x = 0;

namespace {

int NoUsePassword(uint32_t*) {
    return 0;
}
int NoLibrary() {
    return 0;
}
void NoFree() {}
int NoVerify(HWND) {
    return 1;
}
void NoRunning(int) {}
int NoChange(HWND) {
    return 0;
}

// On Linux there is no screen-saver password service.
const PasswordServices kNoPasswordServices = {
    NoUsePassword, NoLibrary, NoLibrary, NoFree, NoVerify, NoRunning, NoChange,
};

}  // namespace

const PasswordServices* passwordServices = &kNoPasswordServices;

int SaverPasswordCheck(HWND hwnd, UINT verifyMessage) {
    // While a check is running, or once a close has been approved, the call returns 0 without
    // asking again.
    if (procState.checkInProgress || procState.closeApproved) {
        return 0;
    }
    if (!procState.verifyFunction) {
        procState.closeApproved = 1;
        return 1;
    }
    uint32_t now = GetTickCount();
    // The value 0xFFFFFFFF means no dialog has ended yet. Unsigned subtraction keeps the gap right
    // across tick-count wraparound: an end at 0xFFFFFF00 and now at 0x40 give 0x140, which is 320
    // ms, so the check goes ahead.
    if (procState.lastDialogEnd != 0xFFFFFFFFu &&
        now - procState.lastDialogEnd < kPasswordRefusalMs) {
        return 0;
    }
    procState.checkInProgress = 1;
    MSG pending;
    for (int i = 0; i < 2; ++i) {
        PeekMessageA(&pending, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD);
    }
    procState.closeApproved = SendMessageA(hwnd, verifyMessage, 0, 0) != 0;
    procState.checkInProgress = 0;
    // A refused password hides the cursor again.
    if (!procState.closeApproved) {
        shellServices->hideCursor();
    }
    // The stamp is taken after the dialog returns, so the 200 ms refusal counts from the dialog's
    // end.
    procState.lastDialogEnd = GetTickCount();
    return procState.closeApproved;
}

void SaverLoadPasswordSupport() {
    // A reload starts from released state, so the flags are never left over from an earlier load.
    if (procState.passwordLibrary) {
        SaverReleasePasswordSupport();
    }
    uint32_t usePassword = 0;
    if (!passwordServices->readUsePassword(&usePassword) || usePassword == 0) {
        return;
    }
    if (!passwordServices->loadPasswordLibrary()) {
        return;
    }
    procState.passwordLibrary = 1;
    if (passwordServices->findVerifyFunction()) {
        procState.verifyFunction = 1;
        passwordServices->setScreenSaverRunning(1);
    } else {
        // Without a verify function the library is freed at once, so passwordLibrary stays 1 only
        // when both steps succeeded.
        passwordServices->freePasswordLibrary();
        procState.passwordLibrary = 0;
    }
}

void SaverReleasePasswordSupport() {
    if (!procState.passwordLibrary) {
        return;
    }
    passwordServices->freePasswordLibrary();
    procState.passwordLibrary = 0;
    // The running flag is cleared only if loading had set it.
    if (procState.verifyFunction) {
        procState.verifyFunction = 0;
        passwordServices->setScreenSaverRunning(0);
    }
}

LRESULT SaverPasswordVerify(HWND hwnd) {
    return procState.verifyFunction ? passwordServices->verifyPassword(hwnd) : 1;
}

int SaverChangePassword(HWND owner) {
    // The service's result is ignored, so the exit code is always 0.
    passwordServices->changePassword(owner);
    return 0;
}
