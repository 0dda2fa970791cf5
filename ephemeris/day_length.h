#pragma once

#include "ephemeris/day_events.h"
#include "ephemeris/local_day.h"

// The length of the observer's day: how long the Sun stands above the
// horizon (the rise and set search's horizon) within the local civil day.

inline constexpr double kDayLengthUnknown = -1.0;

// Hours the Sun is up within the day, from the day's sunrises and sunsets as
// RiseSetInDay gives them:
// - with events inside the day, the sum of the stretches between them in
//   which the Sun is up; it is up at the day's start when the first of them
//   is a set. With one rise and one set that is set - rise when the set
//   follows the rise, and the day's length minus (rise - set) when the set
//   comes first (the day begins and ends in daylight);
// - with none, the whole day when the Sun stays up (it rose last before the
//   day or sets first after it, or never sets), else kDayLengthUnknown (it
//   stays down: polar night).
// Lengths are real time, so a day on which the clock changes counts the hour
// it gains or loses.
double DayLengthHours(const LocalDay& day, const DayEvents& sun);
