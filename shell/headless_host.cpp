/*
 * Keeps the hooks a scene registers through the saver API, and the host flags it asks about, in
 * file-scope slots. A program without the shell can then read the hooks back through the Headless
 * getters and call them itself. The host sets the preview, viewport, back-buffer and picture flags
 * beforehand, and the scene's query functions answer from them. The GL window and the screen DPI
 * always read 0 here.
 */
#include "shell/headless_host.h"

namespace {
SaverInitHook initHook = nullptr;
SaverFrameHook frameHook = nullptr;
SaverReshapeHook reshapeHook = nullptr;
SaverFreeHook freeHook = nullptr;
SaverDamageHook damageHook = nullptr;
SaverImagesHook imagesHook = nullptr;
int imagesShown = 0;
int preview = 0;
SaverViewport viewportList[kSaverMaxViewports];
int viewportCount = 0;
int backBufferKept = 0;
}  // namespace

void SaverSetInitHook(SaverInitHook hook) {
    initHook = hook;
}
void SaverSetFrameHook(SaverFrameHook hook) {
    frameHook = hook;
}
void SaverSetReshapeHook(SaverReshapeHook hook) {
    reshapeHook = hook;
}
void SaverSetFreeHook(SaverFreeHook hook) {
    freeHook = hook;
}
void SaverSetDamageHook(SaverDamageHook hook) {
    damageHook = hook;
}
void SaverSetImagesHook(SaverImagesHook hook) {
    imagesHook = hook;
}
int SaverImagesShown() {
    return imagesShown;
}
void HeadlessSetImagesShown(int shown) {
    // Any nonzero value is stored as 1, so SaverImagesShown only ever returns 0 or 1.
    imagesShown = shown != 0;
}
SaverImagesHook HeadlessImagesHook() {
    return imagesHook;
}
uint32_t SaverGetGlWindow() {
    return 0;
}
int SaverIsPreview() {
    return preview;
}
int SaverGetViewports(SaverViewport* out, int capacity) {
    int n = 0;
    // Copies at most the smaller of the stored count and the capacity, in order. A null buffer or
    // a capacity of 0 gives 0.
    for (; out != nullptr && n < viewportCount && n < capacity; ++n) {
        out[n] = viewportList[n];
    }
    return n;
}

void HeadlessSetViewports(const SaverViewport* viewports, int count) {
    // The count is cleared first, so a null list or a count of 0 empties the stored pictures.
    // Entries past kSaverMaxViewports are dropped.
    viewportCount = 0;
    for (int i = 0; viewports != nullptr && i < count && i < kSaverMaxViewports; ++i) {
        viewportList[viewportCount++] = viewports[i];
    }
}
int SaverGetScreenDpi() {
    return 0;
}
int SaverBackBufferKept() {
    return backBufferKept;
}
void HeadlessSetBackBufferKept(int kept) {
    backBufferKept = kept != 0;
}

void HeadlessSetPreview(int p) {
    preview = p != 0;
}
SaverInitHook HeadlessInitHook() {
    return initHook;
}
SaverFrameHook HeadlessFrameHook() {
    return frameHook;
}
SaverReshapeHook HeadlessReshapeHook() {
    return reshapeHook;
}
SaverFreeHook HeadlessFreeHook() {
    return freeHook;
}
SaverDamageHook HeadlessDamageHook() {
    return damageHook;
}
