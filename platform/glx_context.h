#pragma once

#include "platform/window_services.h"

// Pixel formats, GL contexts and buffer swaps through GLX. A device context
// is the window itself; its formats are the display's GLX framebuffer
// configurations, of which those with the window's visual can draw to it.

int GlxDescribePixelFormat(DeviceContext dc, int index, PixelFormatDescription* out);
int GlxChoosePixelFormat(DeviceContext dc, const PixelFormatDescription* request);
int GlxSetPixelFormat(DeviceContext dc, int index);
int GlxDeviceColourDepth(DeviceContext dc);
GlContext GlxCreateContext(DeviceContext dc);
int GlxMakeCurrent(DeviceContext dc, GlContext context);
void GlxDeleteContext(GlContext context);
// Shows the frame drawn in the back buffer. In software (Mesa's llvmpipe,
// softpipe or swrast) with GLX_MESA_copy_sub_buffer the frame is copied to
// the window, which leaves the back buffer as it was drawn; elsewhere the
// buffers are swapped and the back buffer's contents are undefined.
void GlxSwapBuffers(DeviceContext dc);
// 1 when every frame GlxSwapBuffers showed since the last call was copied,
// so that the back buffer still holds what was drawn last and the next frame
// may draw only what changes; each call starts anew. The context must be
// current on the window.
int GlxBackBufferKept(DeviceContext dc);
// Copies only the boxes to the window (GL window coordinates) when frames are
// shown by copying; otherwise GlxSwapBuffers.
void GlxSwapBufferParts(DeviceContext dc, const PresentBox* boxes, int count);
// Shows the images over the window when frames are shown by copying and the
// window's visual takes them (GlxPutImages); 0 otherwise, or with no images
// whether it could.
int GlxPutImages(DeviceContext dc, const PresentImage* images, int count);
void GlxSetViewport(int width, int height);
