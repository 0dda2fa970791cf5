/*
 * Finds when the Sun or the Moon reaches an altitude of minus a depression angle on a civil day.
 * HorizonDepression derives that angle from the body's parallax and semidiameter.
 * HorizonSearchBounded runs one iterative search for the rise and one for the set, each from the
 * middle of the day. RiseSetTimes repeats the search on the neighbouring days to pull events into
 * the day, optionally swapping those still outside for sentinels.
 */
#include "ephemeris/rise_set.h"

#include <cmath>

#include "ephemeris/angles.h"
#include "ephemeris/moon.h"
#include "ephemeris/sidereal_time.h"
#include "ephemeris/sun.h"
#include "ephemeris/transforms.h"

namespace {

// One loop of the search: rising (true) or setting (false).
double SearchLoop(bool rising, double& result, double d0, char body, double cosA0, double phi,
                  double longitude, int maxIterations, int& iterations) {
    double t = d0 + 0.5;
    double previous = 0.0;
    double change = 10.0;
    int i = 0;
    int forward = 0;
    int backward = 0;
    // Stops once two successive corrections differ by under 1e-5 hour or after maxIterations
    // passes; a cosH0 outside [-1, 1] ends it sooner with a sentinel in result.
    while ((change > 1e-05 || change < -1e-05) && i < maxIterations) {
        ++i;
        double alpha, delta;
        ApparentEquatorial(body, t, alpha, delta);
        double theta = GreenwichSiderealTimeAt(t) * 15.0 + longitude;
        if (rising && theta < 0.0) {
            theta += 360.0;
        }
        theta = std::fmod(theta, 360.0);

        const double delta_r = delta * kDegToRad;
        // Cosine of the hour angle where the altitude is minus the depression, since cosA0 =
        // cos(90 + depression) = -sin(depression).
        const double cosH0 =
            (cosA0 - std::sin(delta_r) * std::sin(phi)) / (std::cos(delta_r) * std::cos(phi));
        // Above 1 the body never climbs to that altitude at this declination, and below -1 it
        // never sinks to it.
        if (cosH0 > 1.0) {
            result = kNeverRises;
            break;
        }
        if (cosH0 < -1.0) {
            result = kNeverSets;
            break;
        }
        double x;
        if (rising) {
            x = alpha - std::acos(cosH0) * kRadToDeg;
            if (x < 0.0) {
                x += 360.0;
            }
            x = x - theta;
        } else {
            x = alpha + std::acos(cosH0) * kRadToDeg - theta;
        }
        // Only the first pass may move by nearly a full turn; later ones take the shorter way
        // round, never more than 180 degrees.
        if (i >= 2) {
            if (x > 180.0) {
                x -= 360.0;
            }
            if (x < -180.0) {
                x += 360.0;
            }
        }
        // Sidereal degrees become hours of time, divided by 15 and scaled by 0.9972695664: x = 15
        // gives h of about 0.9973 hour, or 0.04155 day added to t.
        const double h = x * 0.9972695664 * 0.06666666666666667;
        change = h - previous;
        previous = h;
        t = t + h * 0.041666666666666664;
        // Keep the estimate inside the day, a few times at most.
        if (forward < 3 && backward < 3) {
            // Once either count reaches 3 the shifts stop, so an estimate that keeps leaving the
            // day is not pulled back any more.
            if (t < d0) {
                t = t + 1.0;
                ++forward;
            }
            if (t > d0 + 1.0) {
                t = t - 1.0;
                ++backward;
            }
        }
    }
    iterations = i;
    return t;
}

}  // namespace

// Adds 0.575 degrees and the semidiameter and subtracts the horizontal parallax. Every body but
// kBodyMoon takes the Sun's branch, whose terms scale as 1/distance, so distance 1 gives 0.575 +
// 0.26699 - 0.00244, about 0.8396.
double HorizonDepression(char body, double days) {
    if (body == kBodyMoon) {
        const double parallax = MoonParallax(days);
        const double semidiameter =
            std::asin(0.272493 * std::sin(parallax * kDegToRad)) * kRadToDegReciprocal;
        return 0.575 + semidiameter - parallax;
    }
    const double distance = SunDistance(days);
    return 0.575 + (961.18 / distance) / 3600.0 - (8.794 / distance) / 3600.0;
}

void HorizonSearch(const Observer& place, double& rise, double& set, const CivilTime& day,
                   char body, double depression, HorizonSearchTrace* trace) {
    HorizonSearchBounded(place, rise, set, day, body, depression, kHorizonSearchMaxIterations,
                         trace);
}

void HorizonSearchBounded(const Observer& place, double& rise, double& set, const CivilTime& day,
                          char body, double depression, int maxIterations,
                          HorizonSearchTrace* trace) {
    CivilTime start = day;
    NormalizeCivilTime(start, 0);
    const double d0 = DaysSinceJ2000(start);
    const double phi = place.latitude * kDegToRad;
    const double cosA0 = std::cos((depression + 90.0) * kDegToRad);

    // With both results zeroed, a value still 0 after the loop means no sentinel was written, and
    // only then is the converged estimate taken.
    rise = 0.0;
    set = 0.0;
    int riseIterations = 0;
    int setIterations = 0;
    const double riseFound = SearchLoop(true, rise, d0, body, cosA0, phi, place.longitude,
                                        maxIterations, riseIterations);
    const double setFound =
        SearchLoop(false, set, d0, body, cosA0, phi, place.longitude, maxIterations, setIterations);
    if (rise == 0.0) {
        rise = riseFound;
    }
    if (set == 0.0) {
        set = setFound;
    }
    if (trace != nullptr) {
        trace->riseIterations = riseIterations;
        trace->setIterations = setIterations;
    }
}

// A next-day search is kept only for events before d + 1, and a previous-day search only for
// events at or after d. One depression, taken at d, serves every search, and clipOutside 0 turns
// anything still outside [d, d + 1] into kRiseOutsideDay or kSetOutsideDay.
void RiseSetTimes(const Observer& place, double& rise, double& set, const CivilTime& day, char body,
                  int clipOutside) {
    const double d = DaysSinceJ2000(day);
    const double depression = HorizonDepression(body, d);

    HorizonSearch(place, rise, set, day, body, depression);
    double r0 = rise;
    double s0 = set;

    if (rise < d || set < d) {
        CivilTime next = day;
        next.day += 1.0;
        NormalizeCivilTime(next, 0);
        HorizonSearch(place, rise, set, next, body, depression);
        if (rise >= d + 1.0) {
            rise = r0;
        }
        if (set >= d + 1.0) {
            set = s0;
        }
        r0 = rise;
        s0 = set;
    }
    if (rise >= d + 1.0 || set >= d + 1.0) {
        CivilTime previous = day;
        previous.day -= 1.0;
        NormalizeCivilTime(previous, 0);
        HorizonSearch(place, rise, set, previous, body, depression);
        if (rise < d) {
            rise = r0;
        }
        if (set < d) {
            set = s0;
        }
    }
    if (clipOutside == 0) {
        if (rise > d + 1.0 || rise < d) {
            rise = kRiseOutsideDay;
        }
        if (set > d + 1.0 || set < d) {
            set = kSetOutsideDay;
        }
    }
}
