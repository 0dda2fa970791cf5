#pragma once

// What the scene takes from the settings when it starts: the interface
// language, the texture paths, the display flags and the observer's place.

#include <cstdint>

#include "scene/scene_options.h"

// Reads Language (writing 0 back when it is absent or unreadable) and
// selects the interface language and its locale: 0 English, 1 Russian, any
// other value keeps the language already selected.
void SceneReadLanguage();

// Reads the texture paths (an unreadable one becomes "null"), ShowText,
// ShowStar, SkyView and ShowMoonFacts, Latitude and Longitude into `options`;
// run after the language is selected, since the latitude's fallback depends
// on it, and the longitude's on the zone's standard-time bias (minutes,
// UTC = local time + bias). Fallbacks are never written back.
void SceneReadSettings(SceneOptions& options, int32_t standardBias);

// The machine's standard-time bias in minutes; daylight saving is not counted.
int32_t SceneSystemStandardBias();
