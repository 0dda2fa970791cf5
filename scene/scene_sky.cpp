/*
 * Recomputes the shared sky report from the clock, read in the observer's UTC offset, and the
 * machine's zone.
 */
#include "scene/scene_sky.h"

#include "ephemeris/time_base.h"
#include "scene/scene_shared.h"
#include "settings/machine_clock.h"

void SceneRefreshSky() {
    Observer& place = sceneShared.observer;
    const CivilTime now = ReadClock(place.utcOffsetHours);
    UpdateSkyReport(sceneShared.sky, place, now, MachineZoneOffsetAt);
}
