/*
 * Draws a line with frames per second and the process's CPU share in a dark box at the bottom-left
 * of a scene's window. On each call, FpsReadoutDraw feeds the surface's FpsMeter with the
 * monotonic clock and the process's user plus system CPU time. It then draws the meter's text in
 * the default font through a pixel projection, and afterwards restores the enable and current
 * state, the font and the projection.
 */
#include "scene/fps_readout.h"

#include <GL/gl.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>

#include "scene/bitmap_text.h"
#include "scene/scene_lifecycle.h"
#include "scene/scene_shared.h"
#include "scene/scene_view.h"

namespace {

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

void FpsMeterFrame(FpsMeter* meter, int64_t nowMs, double cpuSeconds) {
    // The first call, or a clock that went back, only starts a new measuring window, and that
    // frame is not counted.
    if (meter->startMs < 0 || nowMs < meter->startMs) {
        meter->startMs = nowMs;
        meter->startCpuSeconds = cpuSeconds;
        meter->frames = 0;
        return;
    }
    ++meter->frames;
    int64_t elapsedMs = nowMs - meter->startMs;
    // The text is rebuilt once at least a second has passed: 90 frames in 1.5 s with 0.3 s of CPU
    // gives "FPS: 60.0  CPU: 20%".
    if (elapsedMs < 1000) {
        return;
    }
    double seconds = static_cast<double>(elapsedMs) / 1000.0;
    double cpuShare = (cpuSeconds - meter->startCpuSeconds) / seconds * 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "FPS: %.1f  CPU: %.0f%%", meter->frames / seconds,
                  cpuShare < 0.0 ? 0.0 : cpuShare);
    meter->text = text;
    meter->startMs = nowMs;
    meter->startCpuSeconds = cpuSeconds;
    meter->frames = 0;
}

void FpsReadoutDraw(uint32_t window) {
    SceneSurface* surface = SceneSurfaceOf(window);
    if (surface == nullptr) {
        return;  // no scene on this surface
    }
    FpsMeter& readoutMeter = surface->fps;
    FpsMeterFrame(&readoutMeter, MonotonicMs(), ProcessCpuSeconds());
    // A placeholder shows until the first second is over; the reference keeps the temporary alive.
    const std::string& text =
        readoutMeter.text.empty() ? std::string("FPS: ...") : readoutMeter.text;

    // Window pixels, whatever projection the scene left.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_COLOR_MATERIAL);
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) {
        glDisable(plane);
    }
    // A zero viewport side is raised to 1 for the projection.
    ScenePushPixelProjection(viewport[2] > 0 ? viewport[2] : 1, viewport[3] > 0 ? viewport[3] : 1);
    TextFont* previous = TextSelectFont(sceneShared.text.defaultFont);
    TextSize size = TextMeasure(text.c_str());
    // A dark box behind the text keeps it readable over the Moon and the stars.
    glColor3d(0.0, 0.0, 0.0);
    // The box runs from 4 px left of the text to 4 px past its measured width, and from 4 px below
    // the baseline up to the text's top.
    glRectd(4.0, 4.0, 12.0 + size.cx, 8.0 + size.cy);
    // The area reported as drawn over is one pixel larger on each side than the box, moved by the
    // viewport's origin into window coordinates.
    SceneNoteDrawnOver(window, {viewport[0] + 3, viewport[1] + 3, viewport[0] + 13 + size.cx,
                                viewport[1] + 9 + size.cy});
    glColor3d(1.0, 1.0, 0.0);
    // The colour is set before glRasterPos, because the bitmap takes the colour current when the
    // position is set.
    glRasterPos2d(8.0, 8.0);
    TextDrawLast();
    TextSelectFont(previous);
    ScenePopPixelProjection();
    glPopAttrib();
}
