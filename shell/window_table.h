#pragma once

#include <cstdint>

#include "platform/window_services.h"
#include "shell/saver_api.h"
#include "shell/shell_state.h"

// The saver's window record and the table of the windows a run made, which
// the window procedures look their records up in.

struct SaverWindow {
    HWND hwnd = 0;
    bool ownsWindow = false;
    DeviceContext dc = 0;
    GlContext glContext = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool doubleBuffered = false;
    SaverInitHook initHook = nullptr;
    SaverFrameHook frameHook = nullptr;
    SaverReshapeHook reshapeHook = nullptr;
    SaverFreeHook freeHook = nullptr;
    uint32_t hookArgument = 0;
    bool hooksStarted = false;           // the init hook ran: reshape and free apply
    const uint32_t* glConfig = nullptr;  // the shell state's request flags; GL window only
    // A full-screen window of the shell's own shows one picture per monitor.
    bool perMonitor = false;
    SaverViewport viewports[kSaverMaxViewports];
    int viewportCount = 0;  // 0: one picture over the whole window
};

void WindowTableAdd(ShellState* state, HWND hwnd, SaverWindow* record);
SaverWindow* WindowTableFind(const ShellState* state, HWND hwnd);
void WindowTableRemove(ShellState* state, HWND hwnd);
