#pragma once

#include <cstdint>

// What the scene keeps for the life of the process: filled at start-up from
// the run's options (scene/scene_options.h), read by every frame.
struct SceneState {
    bool preview = false;         // the shell runs in preview mode
    bool showText = true;         // draw the information overlay
    bool showStars = true;        // draw the star field
    bool skyView = false;         // the Moon turned and librated as in the observer's sky
    bool showMoonFacts = false;   // the Moon's facts in the overlay
    bool stillPicture = false;    // a wallpaper: the clock to the minute ("as of 21:40")
    bool placeDefaulted = false;  // latitude or longitude fell back to a default
    float skyColour[3] = {5.0f / 255.0f, 10.0f / 255.0f, 30.0f / 255.0f};
    double worldWidth = 125.0;
    double worldHeight = 100.0;
};
