#pragma once

// The Moon's place as seen from the observer rather than from the Earth's
// centre: its parallax for a place on the reference ellipsoid (WGS 84,
// elevation 0). No refraction. The Sun's parallax (9") is left out.

// The place's position relative to the Earth's centre in its own horizon
// frame, in equatorial radii of the ellipsoid: the component along the
// zenith (the ellipsoid's normal) and the one toward the north point, for the
// geodetic latitude in degrees. The northward one is negative in the
// northern hemisphere (the centre lies beyond the zenith's foot toward the
// equator), zero on the equator and at the poles.
void ObserverOffsetInHorizon(double latitude, double& up, double& north);

// Replaces a body's geocentric azimuth (degrees from the south point, west
// positive, any range) and altitude (degrees) by the topocentric ones, for
// the body's geocentric distance in kilometres and the observer's geodetic
// latitude in degrees. The azimuth comes back in (-180, 180].
void TopocentricHorizontal(double& azimuth, double& altitude, double distanceKm, double latitude);
