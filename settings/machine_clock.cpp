/*
 * Turns the platform clock and zone data into ephemeris arguments: ReadClock returns the civil
 * time now and stores the offset in force, and MachineZoneOffsetAt gives the offset at any
 * instant.
 */
#include "settings/machine_clock.h"

#include <cstdint>

#include "platform/time_zone.h"

CivilTime ReadClock(double& utcOffsetHours) {
    const std::int64_t now = PlatformTimeNow();
    CivilTime t = CivilTimeFromTimeValue(now);
    const int daylightInForce = PlatformDaylightInForce(now);
    TimeZoneInformation zone;
    GetTimeZoneInformation(zone);
    // An unknown daylight flag (negative) counts as standard time.
    const long extra = daylightInForce > 0 ? zone.daylightBias : zone.standardBias;
    utcOffsetHours = UtcOffsetHoursFromBias(zone.bias, extra);
    return t;
}

double MachineZoneOffsetAt(double days) {
    const long seconds = PlatformUtcOffsetSecondsAt(TimeValueFromDays(days));
    // Integer division drops any leftover seconds, so 19800 seconds passes as bias -330.
    return UtcOffsetHoursFromBias(-(seconds / 60), 0);
}
