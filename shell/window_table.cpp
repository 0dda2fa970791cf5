/*
 * Keeps a fixed-size array of window-handle and record pairs in ShellState, packed into the first
 * windowCount slots. Adding ignores handles already present and any entry past a full table,
 * finding is a linear search, and removing shifts the later entries down one slot.
 */
#include "shell/window_table.h"

void WindowTableAdd(ShellState* state, HWND hwnd, SaverWindow* record) {
    if (WindowTableFind(state, hwnd) != nullptr) {
        return;
    }
    // The shell only ever enters its main window; a full table takes no more.
    if (state->windowCount >= kWindowTableSize) {
        return;
    }
    state->windowTable[state->windowCount++] = WindowTableEntry{hwnd, record};
}

SaverWindow* WindowTableFind(const ShellState* state, HWND hwnd) {
    for (int i = 0; i < state->windowCount; ++i) {
        if (state->windowTable[i].hwnd == hwnd) {
            return state->windowTable[i].record;
        }
    }
    return nullptr;
}

void WindowTableRemove(ShellState* state, HWND hwnd) {
    for (int i = 0; i < state->windowCount; ++i) {
        if (state->windowTable[i].hwnd == hwnd) {
            for (int j = i + 1; j < state->windowCount; ++j) {
                state->windowTable[j - 1] = state->windowTable[j];
            }
            --state->windowCount;
            // The vacated last slot is reset so it holds no stale handle or record pointer.
            state->windowTable[state->windowCount] = WindowTableEntry{};
            return;
        }
    }
}
