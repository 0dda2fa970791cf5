#pragma once

#include <cstdint>

#include "platform/messages.h"

// The screen-saver password of the systems that have one (the Windows 9x
// family): a system password service asked before the saver closes, and
// its change-password dialog. Linux has no such service, so the path never
// runs there (`bWin9x` stays 0); it stays whole and tested behind the
// service table below, which tests fill.

// The system has a screen-saver password service (never on Linux).
extern int bWin9x;

// The password service of the platform.
struct PasswordServices {
    // Reads "Control Panel\Desktop" "ScreenSaveUsePassword" into a 4-byte value.
    int (*readUsePassword)(uint32_t* value);
    int (*loadPasswordLibrary)();
    // Looks up the verify function in the loaded library.
    int (*findVerifyFunction)();
    void (*freePasswordLibrary)();
    // The modal password dialog: nonzero when the right password was given.
    int (*verifyPassword)(HWND owner);
    void (*setScreenSaverRunning)(int running);
    // Loads the change-password library and runs its dialog; 0 if unavailable.
    int (*changePassword)(HWND owner);
};

// The services in use: by default none (every call answers "no password").
extern const PasswordServices* passwordServices;

// A close request this soon after a password dialog is refused.
constexpr uint32_t kPasswordRefusalMs = 200;

// The password check before a close; 1 when closing may go ahead. The check
// asks the window with `verifyMessage`, which its procedure answers with
// SaverPasswordVerify, so that the dialog runs inside the window's own
// message handling.
int SaverPasswordCheck(HWND hwnd, UINT verifyMessage);
// The window's answer to that message: nonzero when the password was right
// or none is needed.
LRESULT SaverPasswordVerify(HWND hwnd);
// Loads the service when the system asks for a password; releases it.
void SaverLoadPasswordSupport();
void SaverReleasePasswordSupport();
// The change-password action; returns the exit code (0).
int SaverChangePassword(HWND owner);
