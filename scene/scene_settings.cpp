/*
 * Reads the scene's stored settings into SceneOptions: the interface language, the two Moon
 * picture paths, four byte flags and the observer's place. Each value that cannot be read keeps a
 * default, and only the language is written back.
 */
#include "scene/scene_settings.h"

#include <cstring>

#include "platform/time_zone.h"
#include "settings/data_files.h"
#include "settings/settings_place.h"
#include "settings/settings_store.h"
#include "settings/ui_text.h"

namespace {

// A byte flag: nonzero is on; an unreadable value keeps the default.
bool ReadFlag(const char* name, bool fallback) {
    uint8_t byte = fallback ? 1 : 0;
    // Only one byte is read, so a stored value of any other size counts as a failed read.
    if (!SettingsReadValue(kSettingsSubkey, name, &byte, 1)) {
        return fallback;
    }
    return byte != 0;
}

void ReadTexturePath(const char* name, char (&path)[kSceneTexturePathSize]) {
    // Passing sizeof path keeps the read within the fixed buffer; on failure the default path
    // replaces whatever was read.
    if (!SettingsReadString(kSettingsSubkey, name, path, sizeof path)) {
        std::strcpy(path, kSettingsDefaultTexturePath);
    }
}

}  // namespace

int32_t SceneSystemStandardBias() {
    TimeZoneInformation zone;
    GetTimeZoneInformation(zone);
    return static_cast<int32_t>(zone.bias + zone.standardBias);
}

void SceneReadLanguage() {
    int32_t language = kSettingsDefaultLanguage;
    // An unreadable language is stored as the default, so the next run reads it back.
    if (!SettingsReadValue(kSettingsSubkey, kSettingLanguage, &language, sizeof language)) {
        language = kSettingsDefaultLanguage;
        SettingsWriteBinary(kSettingsSubkey, kSettingLanguage, &language, sizeof language);
    }
    UiTextSelectLanguage(language);
}

void SceneReadSettings(SceneOptions& options, int32_t standardBias) {
    ReadTexturePath(kSettingTextures00, options.largeTexturePath);
    ReadTexturePath(kSettingTextures01, options.smallTexturePath);

    options.showText = ReadFlag(kSettingShowText, true);
    options.showStars = ReadFlag(kSettingShowStar, true);
    options.skyView = ReadFlag(kSettingSkyView, kSettingsDefaultSkyView != 0);
    options.showMoonFacts = ReadFlag(kSettingShowMoonFacts, kSettingsDefaultShowMoonFacts != 0);

    // The place reading gets the language offset selected above and the caller's bias.
    options.place = SettingsReadPlace(uiTextLanguageOffset, standardBias);
}
