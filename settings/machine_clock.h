#pragma once

#include "ephemeris/time_base.h"

// The machine's clock and time zone turned into the arguments the ephemeris
// takes. The ephemeris reads no clock of its own (each routine takes the
// instant and the offset); the saver, the snapshot and nocturo-sky read them
// here, from the platform clock in its slot and the C library's zone data.

// The current universal time (to the whole second) from the platform clock,
// and the zone offset in force now (hours east of Greenwich, daylight saving
// included) from the platform's time-zone information.
CivilTime ReadClock(double& utcOffsetHours);

// The machine's zone (TZ or the system zone) as a ZoneOffsetAt, with the
// clock reading's arithmetic (whole minutes times the single-precision 1/60).
double MachineZoneOffsetAt(double days);
