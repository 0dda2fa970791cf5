#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "shell/shell_state.h"
#include "shell/win9x_password.h"

// The saver window's procedures and the inputs that end the saver; the
// password check of the systems that have one is in shell/win9x_password.h.

LRESULT TestWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GlWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT BaseWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SaverDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The mouse-movement threshold: a close needs a larger sum of distances.
constexpr int kMoveThreshold = 4;

// The message handling's records and flags back to those of a fresh process.
void SaverProcReset();
