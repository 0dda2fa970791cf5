/*
 * Reads the observer's stored place with checked fallbacks. ReadCoordinate treats an absent value
 * and one outside its limit alike. SettingsReadPlace then substitutes a latitude chosen by
 * language and a longitude derived from the standard-time bias, flagging each substitution.
 * SettingsReadStartPlace first reads Language to pick that language.
 */
#include "settings/settings_place.h"

#include <cmath>

#include "settings/settings_store.h"
#include "settings/ui_text.h"

namespace {

// Reads a coordinate over `preset`. A value that is no finite angle within
// `limit` degrees is taken as unreadable, like an absent one.
bool ReadCoordinate(const char* name, double preset, double limit, double* result) {
    double value = preset;
    if (!SettingsReadValue(kSettingsSubkey, name, &value, sizeof value) ||
        !SettingsAngleValid(value, limit)) {
        return false;
    }
    *result = value;
    return true;
}

}  // namespace

bool SettingsAngleValid(double degrees, double limit) {
    return std::isfinite(degrees) && std::fabs(degrees) <= limit;
}

bool SettingsPlaceValid(double latitude, double longitude) {
    return SettingsAngleValid(latitude, kSettingsLatitudeLimit) &&
           SettingsAngleValid(longitude, kSettingsLongitudeLimit);
}

double SettingsLongitudeFromStandardBias(int32_t standardBiasMinutes) {
    // Example: bias -330 gives 5.5 hours, rounded up to 6, so 90°; bias 210 gives -3.5, whose
    // floor -4 plus the half rounds to -3, so -45°.
    double hours = -static_cast<double>(standardBiasMinutes) / 60.0;
    double whole = std::floor(hours);
    if (hours - whole >= 0.5) {
        whole += 1.0;
    }
    // Clamping to 12 hours keeps the result within ±180°, so the fallback always passes the
    // longitude limit; bias -840 gives 14 hours and thus 180°.
    if (whole < -12.0) {
        whole = -12.0;
    } else if (whole > 12.0) {
        whole = 12.0;
    }
    return 15.0 * whole;
}

SettingsPlace SettingsReadPlace(int languageOffset, int32_t standardBiasMinutes) {
    SettingsPlace place;
    double latitudeFallback = languageOffset == kUiTextEnglish ? 40.0 : 55.0;
    if (!ReadCoordinate(kSettingLatitude, latitudeFallback, kSettingsLatitudeLimit,
                        &place.latitude)) {
        place.latitude = latitudeFallback;
        place.latitudeDefaulted = true;
    }
    double longitudeFallback = SettingsLongitudeFromStandardBias(standardBiasMinutes);
    if (!ReadCoordinate(kSettingLongitude, longitudeFallback, kSettingsLongitudeLimit,
                        &place.longitude)) {
        place.longitude = longitudeFallback;
        place.longitudeDefaulted = true;
    }
    return place;
}

SettingsPlace SettingsReadStartPlace(int32_t standardBiasMinutes) {
    int32_t language = kSettingsDefaultLanguage;
    // A missing Language leaves the default value 0.
    SettingsReadValue(kSettingsSubkey, kSettingLanguage, &language, sizeof language);
    // The saver starts in Russian; Language may switch it.
    return SettingsReadPlace(UiTextOffsetForLanguage(language, kUiTextRussian),
                             standardBiasMinutes);
}
