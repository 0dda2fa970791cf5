#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "shell/shell_state.h"
#include "shell/sswindow.h"
#include "shell/win9x_password.h"

// The saver window's procedures and the inputs that end the saver; the
// password check of the systems that have one is in shell/win9x_password.h.

LRESULT TestWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT BaseWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SaverDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What the window procedures report to the run above them, installed by the
// run (shell/glscrnsv.h) at start-up; a call left empty is skipped.
struct SaverProcCalls {
    void (*frameTick)() = nullptr;                     // WM_TIMER of the main window
    void (*noteFailure)(const char* cause) = nullptr;  // the run cannot go on
};
void SaverProcSetCalls(const SaverProcCalls& calls);

// Creates the main window for the state's run mode with the procedure of that
// mode (sswindow.h's SaverCreateMainWindowWith).
int SaverCreateMainWindow(ShellState* state, bool* otherInstance);

// The mouse-movement threshold: a close needs a larger sum of distances.
constexpr int kMoveThreshold = 4;

// The message handling's records and flags back to those of a fresh process.
void SaverProcReset();
