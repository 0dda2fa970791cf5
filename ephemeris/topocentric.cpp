#include "ephemeris/topocentric.h"

#include <cmath>

#include "ephemeris/sky_report.h"

namespace {

constexpr double kEquatorialRadiusKm = 6378.137;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kRad = 0.017453292519943295;

}  // namespace

void ObserverOffsetInHorizon(double latitude, double& up, double& north) {
    const double phi = latitude * kRad;
    // The reduced latitude gives the point on the meridian ellipse; its
    // equatorial and polar coordinates are then turned into the horizon.
    const double u = std::atan2((1.0 - kFlattening) * std::sin(phi), std::cos(phi));
    const double equatorial = std::cos(u);
    const double polar = (1.0 - kFlattening) * std::sin(u);
    up = std::cos(phi) * equatorial + std::sin(phi) * polar;
    north = -std::sin(phi) * equatorial + std::cos(phi) * polar;
}

void TopocentricHorizontal(double& azimuth, double& altitude, double distanceKm, double latitude) {
    const double r = distanceKm / kEquatorialRadiusKm;
    const double a = azimuth * kRad, h = altitude * kRad;
    // Axes: south, west, zenith.
    double south = r * std::cos(h) * std::cos(a);
    const double west = r * std::cos(h) * std::sin(a);
    double zenith = r * std::sin(h);
    double up, north;
    ObserverOffsetInHorizon(latitude, up, north);
    south += north;
    zenith -= up;
    azimuth = FoldAzimuth(std::atan2(west, south) / kRad);
    altitude = std::atan2(zenith, std::hypot(south, west)) / kRad;
}
