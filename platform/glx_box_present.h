#pragma once

#include <X11/Xlib.h>

#include "platform/window_services.h"

// Shows boxes of the current context's back buffer in its window by reading
// them back and sending them as images in one go, with no reply awaited:
// with a software renderer the back buffer is plain memory, and one wait for
// the display server per box (what a copy of each box through GLX costs)
// took more of the processor than drawing the boxes. Only for a true-colour
// visual of 24 or 32 bits with 8-bit channels. Returns false, having shown
// nothing, when the window's visual is of another kind.
bool GlxPresentBoxesAsImages(Display* dpy, Window window, VisualID visual, int depth, int height,
                             const PresentBox* boxes, int count);

// Shows pictures made without GL in the window over what is shown, in the
// same way and on the same visuals; the parts outside the window's `width`
// and `height` are left out.
bool GlxPutImagesInWindow(Display* dpy, Window window, VisualID visual, int depth, int width,
                          int height, const PresentImage* images, int count);
