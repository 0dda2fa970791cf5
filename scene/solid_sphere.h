#pragma once

#include <utility>
#include <vector>

class GLUquadric;

// Spheres drawn from display lists. Mesa's immediate mode makes a sphere of
// thousands of facets far too slow for every frame in software; a compiled
// list draws the very same facets at a fraction of the cost. The lists live
// as long as the GL context.

// The lists made so far in the GL context (kept in the scene's shared record).
struct SolidSphereLists {
    std::vector<std::pair<double, unsigned int>> solid;  // radius, list
    GLUquadric* quadric = nullptr;  // the smooth quadric SolidSphere draws with
    struct Listed {
        GLUquadric* quadric;
        double radius;
        int slices;
        int stacks;
        unsigned int list;
    };
    std::vector<Listed> listed;
};

// A lit, smooth sphere of 16 x 16 facets. The first request for a radius
// compiles it into a display list (and draws it); later requests for exactly
// the same radius call that list.
void SolidSphere(double radius);

// gluSphere(quadric, radius, slices, stacks), compiled once per quadric,
// radius, slices and stacks and called from then on. The quadric's settings
// at the first call are the ones kept.
void ListedSphere(GLUquadric* quadric, double radius, int slices, int stacks);

// How many radii SolidSphere has a display list for. For checks of the caching.
int SolidSphereListCount();

// Forgets all the lists; for a process that makes a new GL context.
void SolidSphereForget();
