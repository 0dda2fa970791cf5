#pragma once

#include "shell/saver_api.h"

// The hook registry: the scene's hooks as registered through shell/saver_api.h,
// which window records copy when GL starts.

SaverInitHook SaverCurrentInitHook();
SaverFrameHook SaverCurrentFrameHook();
SaverReshapeHook SaverCurrentReshapeHook();
SaverFreeHook SaverCurrentFreeHook();
SaverDamageHook SaverCurrentDamageHook();
SaverImagesHook SaverCurrentImagesHook();

// No hooks registered, as in a fresh process (tests).
void SaverHooksReset();
