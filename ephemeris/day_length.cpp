#include "ephemeris/day_length.h"

#include <algorithm>

namespace {

// With neither event inside the day: whether the Sun stays up, read from the
// order of the events placed around it. The never-sets marker stands for
// both events after the day, equal; the never-rises one for both before it.
bool SunUpThroughout(const LocalDay& day, double rise, double set) {
    const bool riseAfter = rise >= day.end, setAfter = set >= day.end;
    if (riseAfter && setAfter) {
        return set <= rise;
    }
    if (!riseAfter && !setAfter) {
        return rise > set;
    }
    return setAfter;
}

struct Crossing {
    double t;
    bool rising;
};

}  // namespace

double DayLengthHours(const LocalDay& day, const DayEvents& sun) {
    Crossing crossings[2 * kDayEventsMaxRises];
    int count = 0;
    for (int k = 0; k < sun.rises && k < kDayEventsMaxRises; ++k) {
        crossings[count++] = {sun.riseTimes[k], true};
    }
    for (int k = 0; k < sun.sets && k < kDayEventsMaxRises; ++k) {
        crossings[count++] = {sun.setTimes[k], false};
    }
    if (count == 0) {
        return SunUpThroughout(day, sun.rise, sun.set) ? (day.end - day.start) * 24.0
                                                       : kDayLengthUnknown;
    }
    std::sort(crossings, crossings + count,
              [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
    double up = 0.0;
    bool isUp = !crossings[0].rising;
    double from = day.start;
    for (int k = 0; k < count; ++k) {
        if (isUp) {
            up += crossings[k].t - from;
        }
        isUp = crossings[k].rising;
        from = crossings[k].t;
    }
    if (isUp) {
        up += day.end - from;
    }
    return up * 24.0;
}
