/*
 * Keeps the scene's six hooks in file-local slots that the Set functions write and the Current
 * functions read. SaverStartGl copies the init, frame, reshape and free slots into a window
 * record, while the damage and images slots are read at every present. SaverHooksReset empties all
 * slots but leaves copies already in records.
 */
#include "shell/saver_hooks.h"

#include "shell/shell_state.h"
#include "shell/window_table.h"

namespace {

SaverInitHook initHookSlot = nullptr;
SaverFrameHook frameHookSlot = nullptr;
SaverReshapeHook reshapeHookSlot = nullptr;
SaverFreeHook freeHookSlot = nullptr;
SaverDamageHook damageHookSlot = nullptr;
SaverImagesHook imagesHookSlot = nullptr;

}  // namespace

void SaverSetInitHook(SaverInitHook hook) {
    initHookSlot = hook;
}

void SaverSetFrameHook(SaverFrameHook hook) {
    frameHookSlot = hook;
    // A record copies its hooks when GL starts, so the GL window's copy is updated too; the init
    // setter has no such write-through.
    if (shellState != nullptr && shellState->glWindow != nullptr) {
        shellState->glWindow->frameHook = hook;
    }
}

void SaverSetReshapeHook(SaverReshapeHook hook) {
    reshapeHookSlot = hook;
    if (shellState != nullptr && shellState->glWindow != nullptr) {
        shellState->glWindow->reshapeHook = hook;
    }
}

void SaverSetFreeHook(SaverFreeHook hook) {
    freeHookSlot = hook;
    if (shellState != nullptr && shellState->glWindow != nullptr) {
        shellState->glWindow->freeHook = hook;
    }
}

void SaverSetDamageHook(SaverDamageHook hook) {
    damageHookSlot = hook;
}

SaverDamageHook SaverCurrentDamageHook() {
    return damageHookSlot;
}

void SaverSetImagesHook(SaverImagesHook hook) {
    imagesHookSlot = hook;
}

SaverImagesHook SaverCurrentImagesHook() {
    return imagesHookSlot;
}

SaverInitHook SaverCurrentInitHook() {
    return initHookSlot;
}
SaverFrameHook SaverCurrentFrameHook() {
    return frameHookSlot;
}
SaverReshapeHook SaverCurrentReshapeHook() {
    return reshapeHookSlot;
}
SaverFreeHook SaverCurrentFreeHook() {
    return freeHookSlot;
}

void SaverHooksReset() {
    initHookSlot = nullptr;
    frameHookSlot = nullptr;
    reshapeHookSlot = nullptr;
    freeHookSlot = nullptr;
    damageHookSlot = nullptr;
    imagesHookSlot = nullptr;
}
