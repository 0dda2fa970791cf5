/*
 * Maps the fixed world rectangle onto windows and sets up GL's matrices and light for it.
 * SceneViewFor derives the visible rectangle from the window size alone, and SceneSetUpProjection
 * loads that rectangle through LoadOrtho. SceneViewPlace stretches world points into the
 * rectangle. The overlay and pixel projections replace or push matrices around it. Every function
 * reads worldWidth and worldHeight from sceneShared.state.
 */
#include "scene/scene_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/scene_shared.h"

SceneView SceneViewFor(int width, int height) {
    const double w = sceneShared.state.worldWidth;
    const double h = sceneShared.state.worldHeight;
    SceneView view;
    view.right = w;
    view.top = h;
    if (width <= 0 || height <= 0) {
        return view;
    }
    // The shorter side spans the world's height; the other side follows the
    // window's aspect ratio. Computed as half sizes about the centre so that
    // a 5:4 window gives exactly 0 ... 125 by 0 ... 100.
    double halfWidth = 0.5 * h * width / height;
    double halfHeight = 0.5 * h;
    if (width < height) {
        halfWidth = 0.5 * h;
        halfHeight = 0.5 * h * height / width;
    }
    view.left = 0.5 * w - halfWidth;
    view.right = 0.5 * w + halfWidth;
    view.bottom = 0.5 * h - halfHeight;
    view.top = 0.5 * h + halfHeight;
    return view;
}

void SceneViewPlace(const SceneView& view, double* x, double* y) {
    // Each factor is exactly 1 and each offset exactly 0 on a 5:4 window.
    *x = view.left + *x * ((view.right - view.left) / sceneShared.state.worldWidth);
    *y = view.bottom + *y * ((view.top - view.bottom) / sceneShared.state.worldHeight);
}

namespace {

// Leaves the projection matrix selected.
void LoadOrtho(double left, double right, double bottom, double top) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth range is ±1250 for a 125-wide world. The look-at goes into the projection matrix,
    // so callers can reset the modelview to the identity.
    glOrtho(left, right, bottom, top, -10.0 * sceneShared.state.worldWidth,
            10.0 * sceneShared.state.worldWidth);
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

}  // namespace

void SceneSetUpProjection(const SceneView& view) {
    LoadOrtho(view.left, view.right, view.bottom, view.top);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The view follows the viewport's own size, so set the viewport first.
SceneView SceneSetUpProjection() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const SceneView view = SceneViewFor(viewport[2], viewport[3]);
    SceneSetUpProjection(view);
    return view;
}

void ScenePushPixelProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pops the modelview first, so the modelview must be the selected matrix when this is called, as
// ScenePushPixelProjection leaves it.
void ScenePopPixelProjection() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The modelview is only selected, not reset; the caller's matrix carries over.
void SceneSetUpOverlayProjection() {
    LoadOrtho(0.0, sceneShared.state.worldWidth, 0.0, sceneShared.state.worldHeight);
    glMatrixMode(GL_MODELVIEW);
}

void SceneSetUpLight() {
    const GLfloat diffuse[4] = {0.99f, 0.99f, 0.99f, 1.0f};
    const GLfloat specular[4] = {0.0099f, 0.0099f, 0.00099f, 1.0f};
    // With w = 1 this is a point light far off to the upper left. GL transforms it by the
    // modelview current at this call.
    const GLfloat position[4] = {-1.0e9f, 1.0e9f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
