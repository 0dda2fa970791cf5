#pragma once

#include "ephemeris/sky_report.h"

// The sky the scene shows: the report of the last refresh, read by the
// overlay and by the Moon's light.

// Reads the clock and the machine's zone and recomputes sceneShared.sky for the
// observer's place.
void SceneRefreshSky();
