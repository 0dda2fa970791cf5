/*
 * Memoizes rise-and-set and new-moon searches in three fixed-size tables keyed by their inputs as
 * ten doubles. Each wrapper returns a stored result on a bitwise key match. Otherwise it calls the
 * uncached function and stores the result, overwriting the oldest entry once a table is full. The
 * keeping switch sends calls straight through.
 */
#include "ephemeris/sky_cache.h"

#include <cstring>

#include "ephemeris/new_moon.h"

namespace {

// Inputs as raw doubles, compared bit for bit.
constexpr int kKeySize = 10;
struct Key {
    double values[kKeySize];
    // Bitwise, so 0.0 and -0.0 are different keys while a NaN input matches its own bit pattern.
    bool operator==(const Key& other) const {
        return std::memcmp(values, other.values, sizeof values) == 0;
    }
};

Key MakeKey(const CivilTime& t, double a, double b, double c, double d) {
    return {{t.year, t.month, t.day, t.hour, t.minute, t.second, a, b, c, d}};
}

template <size_t Size, typename Result>
struct Table {
    Key keys[Size];
    Result results[Size];
    size_t used = 0;
    size_t next = 0;

    const Result* Find(const Key& key) const {
        for (size_t k = 0; k < used; ++k) {
            if (keys[k] == key) {
                return &results[k];
            }
        }
        return nullptr;
    }
    // next wraps after Size and used stops at Size, so once a table is full each Add overwrites
    // the oldest entry. An equal key already stored is not checked for, and Find returns the lower
    // slot.
    void Add(const Key& key, const Result& result) {
        const size_t slot = next;
        next = (next + 1) % Size;
        if (used < Size) {
            ++used;
        }
        keys[slot] = key;
        results[slot] = result;
    }
};

struct RiseAndSet {
    double rise, set;
};

// A lunation of a place asks for about 31 days of the Moon and their
// neighbours' searches, a report for one more day of the Sun.
Table<64, DayEvents> dayTable;
Table<128, RiseAndSet> riseSetTable;
Table<16, double> newMoonTable;
bool keeping = true;

}  // namespace

void RiseSetTimesKept(const Observer& place, double& rise, double& set, const CivilTime& day,
                      char body, int clipOutside) {
    // Turning keeping off does not empty the tables, so entries from before are found again once
    // it is back on.
    if (!keeping) {
        RiseSetTimes(place, rise, set, day, body, clipOutside);
        return;
    }
    const Key key = MakeKey(day, static_cast<double>(body), static_cast<double>(clipOutside),
                            place.latitude, place.longitude);
    if (const RiseAndSet* kept = riseSetTable.Find(key)) {
        rise = kept->rise;
        set = kept->set;
        return;
    }
    RiseSetTimes(place, rise, set, day, body, clipOutside);
    riseSetTable.Add(key, {rise, set});
}

DayEvents RiseSetInDayKept(const Observer& place, const LocalDay& day, char body) {
    if (!keeping) {
        return RiseSetInDay(place, day, body);
    }
    const Key key =
        MakeKey(day.record, day.end, static_cast<double>(body), place.latitude, place.longitude);
    if (const DayEvents* kept = dayTable.Find(key)) {
        return *kept;
    }
    // RiseSetTimesKept makes the day search's own rise-and-set calls go through riseSetTable as
    // well.
    const DayEvents events = RiseSetInDay(place, day, body, RiseSetTimesKept);
    dayTable.Add(key, events);
    return events;
}

double NewMoonBeforeKept(const CivilTime& time, double elongation) {
    if (!keeping) {
        return NewMoonBefore(time, elongation);
    }
    const Key key = MakeKey(time, elongation, 0.0, 0.0, 0.0);
    if (const double* kept = newMoonTable.Find(key)) {
        return *kept;
    }
    const double result = NewMoonBefore(time, elongation);
    newMoonTable.Add(key, result);
    return result;
}

void SkyCacheEnable(int enabled) {
    keeping = enabled != 0;
}

void SkyCacheClear() {
    dayTable.used = 0;
    dayTable.next = 0;
    riseSetTable.used = 0;
    riseSetTable.next = 0;
    newMoonTable.used = 0;
    newMoonTable.next = 0;
}
