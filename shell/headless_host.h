#pragma once

// A host for the scene without the shell: the hook slots and the preview
// flag, for programs that call the scene's hooks themselves.

#include "shell/saver_api.h"

void HeadlessSetPreview(int preview);
SaverInitHook HeadlessInitHook();
SaverFrameHook HeadlessFrameHook();
SaverReshapeHook HeadlessReshapeHook();
SaverFreeHook HeadlessFreeHook();
SaverDamageHook HeadlessDamageHook();
// The pictures the scene is to draw per frame (SaverGetViewports); none
// (the default) is one picture over the whole window.
void HeadlessSetViewports(const SaverViewport* viewports, int count);
// Whether the host's buffer keeps the last frame from one frame to the next
// (SaverBackBufferKept); 0 by default. An offscreen buffer that nothing else
// draws in keeps it.
void HeadlessSetBackBufferKept(int kept);
// Whether the host shows the scene's own pictures over the frame
// (SaverImagesShown); 0 by default. A host that does puts them over what it
// reads back (HeadlessImagesHook).
void HeadlessSetImagesShown(int shown);
SaverImagesHook HeadlessImagesHook();
