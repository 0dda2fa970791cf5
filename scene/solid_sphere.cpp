/*
 * Caches gluSphere calls as display lists in sceneShared.spheres, found by a linear search on the
 * exact key. SolidSphere makes and owns its own smooth quadric; ListedSphere draws with the
 * caller's.
 */
#include "scene/solid_sphere.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/scene_shared.h"

namespace {

SolidSphereLists& Lists() {
    return sceneShared.spheres;
}

}  // namespace

void SolidSphere(double radius) {
    for (const auto& [listRadius, list] : Lists().solid) {
        // Radii are compared exactly, so 10.0 and 10.0000001 get separate lists.
        if (listRadius == radius) {
            glCallList(list);
            return;
        }
    }
    GLUquadric*& solidQuadric = Lists().quadric;
    if (solidQuadric == nullptr) {
        solidQuadric = gluNewQuadric();
        gluQuadricDrawStyle(solidQuadric, GLU_FILL);
        gluQuadricNormals(solidQuadric, GLU_SMOOTH);
    }
    const GLuint list = glGenLists(1);
    // The list is compiled and drawn in the same pass. ListedSphere compiles first and then calls
    // the list, which gives the same picture.
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    gluSphere(solidQuadric, radius, 16, 16);
    glEndList();
    Lists().solid.emplace_back(radius, list);
}

void ListedSphere(GLUquadric* quadric, double radius, int slices, int stacks) {
    for (const SolidSphereLists::Listed& key : Lists().listed) {
        if (key.quadric == quadric && key.radius == radius && key.slices == slices &&
            key.stacks == stacks) {
            glCallList(key.list);
            return;
        }
    }
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    gluSphere(quadric, radius, slices, stacks);
    glEndList();
    Lists().listed.push_back({quadric, radius, slices, stacks, list});
    glCallList(list);
}

int SolidSphereListCount() {
    return static_cast<int>(Lists().solid.size());
}

// Only the quadric is freed; the list names are dropped from the record, not deleted in GL.
void SolidSphereForget() {
    SolidSphereLists& lists = Lists();
    if (lists.quadric != nullptr) {
        gluDeleteQuadric(lists.quadric);
    }
    lists = SolidSphereLists{};
}
