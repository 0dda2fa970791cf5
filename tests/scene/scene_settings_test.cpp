// What the scene takes from the settings at start: language, texture paths,
// display flags and the place with its fallbacks.

#include "scene/scene_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "settings/settings_place.h"
#include "settings/settings_store.h"
#include "settings/ui_locale.h"
#include "settings/ui_text.h"
#include "tests/support/temporary_store.h"

namespace {

// The zone the test reads the settings in (standard-time bias, minutes),
// or the machine's own.
int32_t testBias = 0;
bool systemZone = false;

// Fixture on a temporary settings store. Each test writes raw values under kSettingsSubkey and
// calls Start. Start reads the language first and the scene second, and the place's fallback
// depends on the language just selected: the cases expect latitude 40 with English and 55 with
// Russian.
class SceneSettingsTest : public TemporaryStore {
  protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        // The reads change these globals, so they are reset for each test. The language starts as
        // Russian, so a test that expects English shows that the read really switched it.
        uiTextLanguageOffset = kUiTextRussian;  // as at start-up
        uiLocale = kUiLocaleEnglish;
        testBias = 0;
        systemZone = false;
    }

    // Tests that skip this call check what happens when the settings key does not exist.
    void WithKey() { ASSERT_EQ(SettingsCreateKey(kSettingsSubkey), 1); }

    // Stores raw bytes of any length, so a value can be shorter or longer than its reader expects.
    // WriteInt and WriteDouble store the 4 and 8 bytes of the native representation.
    void Write(const char* name, const void* data, uint32_t size) {
        ASSERT_EQ(SettingsWriteBinary(kSettingsSubkey, name, data, size), 1) << name;
    }
    void WriteInt(const char* name, int32_t value) { Write(name, &value, 4); }
    void WriteDouble(const char* name, double value) { Write(name, &value, 8); }

    void Start() {
        // Cleared first, so nothing from an earlier Start survives a read that leaves a field
        // untouched.
        options = SceneOptions{};
        SceneReadLanguage();
        SceneReadSettings(options, systemZone ? SceneSystemStandardBias() : testBias);
    }

    SceneOptions options;  // what the last Start read

    // The start value is one that no case stores, so a failed read shows up in the returned value
    // as well as in the return code.
    int32_t StoredLanguage() {
        int32_t language = -100;
        EXPECT_EQ(SettingsReadValue(kSettingsSubkey, kSettingLanguage, &language, 4), 1);
        return language;
    }
};

// With the key but no Language value, the read picks English and writes 0 back. The place falls
// back to latitude 40 and is marked defaulted.
TEST_F(SceneSettingsTest, AbsentLanguageIsWrittenBackAsEnglish) {
    WithKey();
    Start();
    EXPECT_EQ(uiTextLanguageOffset, kUiTextEnglish);
    EXPECT_EQ(StoredLanguage(), 0);
    EXPECT_EQ(options.place.latitude, 40.0);
    EXPECT_TRUE(options.place.Defaulted());
    // A value too long for its reader counts as absent and is replaced.
    const uint8_t tooLong[5] = {1, 0, 0, 0, 0};
    Write(kSettingLanguage, tooLong, 5);
    // Russian is restored before the second Start. English can then come only from replacing the
    // oversized value, not from what the first run left behind.
    uiTextLanguageOffset = kUiTextRussian;
    Start();
    EXPECT_EQ(uiTextLanguageOffset, kUiTextEnglish);
    EXPECT_EQ(StoredLanguage(), 0);
}

TEST_F(SceneSettingsTest, LanguageValuesSelectOrKeepTheLanguage) {
    WithKey();
    struct Case {
        int32_t stored;
        int before;
        int after;
        double latitude;  // the fallback that follows from the language
    };
    // 0 selects English and 1 selects Russian. Other values keep whatever language was active, and
    // the latitude fallback follows that language: 7 with Russian active gives 55, and 2 with
    // English active gives 40.
    const Case cases[] = {
        {0, kUiTextRussian, kUiTextEnglish, 40.0},  {1, kUiTextEnglish, kUiTextRussian, 55.0},
        {7, kUiTextRussian, kUiTextRussian, 55.0},  // at start-up: Russian
        {2, kUiTextEnglish, kUiTextEnglish, 40.0},  // whatever was active stays
        {-1, kUiTextRussian, kUiTextRussian, 55.0},
    };
    for (const Case& c : cases) {
        WriteInt(kSettingLanguage, c.stored);
        uiTextLanguageOffset = c.before;
        Start();
        EXPECT_EQ(uiTextLanguageOffset, c.after) << c.stored;
        EXPECT_EQ(uiLocale, c.after == kUiTextEnglish ? kUiLocaleEnglish : kUiLocaleRussian)
            << c.stored;
        EXPECT_EQ(options.place.latitude, c.latitude) << c.stored;
        // Even values that select nothing stay in the store as written.
        EXPECT_EQ(StoredLanguage(), c.stored) << "the value is not corrected";
    }
}

// Without the key every field takes its default. A bias of -60 is UTC+1, which gives the 15
// degrees east expected below.
TEST_F(SceneSettingsTest, WithoutTheKeyEverythingFallsBackAndNothingIsWritten) {
    testBias = -60;
    Start();
    EXPECT_EQ(uiTextLanguageOffset, kUiTextEnglish);
    EXPECT_STREQ(options.largeTexturePath, "null");
    EXPECT_STREQ(options.smallTexturePath, "null");
    EXPECT_TRUE(options.showText);
    EXPECT_TRUE(options.showStars);
    EXPECT_EQ(options.place.latitude, 40.0);
    EXPECT_EQ(options.place.longitude, 15.0);
    EXPECT_TRUE(options.place.Defaulted());
    // The write-back of Language is lost with the key; nothing is made.
    RegistryKey key;
    // Reading did not create the key: opening it afterwards does not return 0.
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "SOFTWARE\\Quillfen\\Nocturo\\Setting",
                              kRegistryRead, &key),
              0);
    // directory_ is the fixture's store directory. Its absence shows that the Language write-back
    // put nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(directory_));
}

// The fallback longitude is 15 degrees per hour east of UTC. The hours are -bias/60, rounded to
// the nearest whole hour with halves going up, and held within ±12. For example, bias 31 gives
// about -0.52 h, which rounds to -1 and gives -15.
TEST_F(SceneSettingsTest, LongitudeFallsBackToTheStandardTimeZone) {
    struct Case {
        int32_t bias;  // minutes, UTC = local + bias
        double longitude;
    };
    const Case cases[] = {
        {-330, 90.0},                 // UTC+5:30 rounds up to +6
        {210, -45.0},                 // UTC-3:30: floor -4, remainder one half, up to -3
        {-780, 180.0},                // UTC+13 is held at +12
        {840, -180.0},                // UTC-14 is held at -12
        {0, 0.0},      {-345, 90.0},  // UTC+5:45
        {-29, 0.0},                   // just under half an hour east
        {-30, 15.0},                  // half an hour east rounds up
        {30, 0.0},                    // half an hour west also rounds up, to zero
        {31, -15.0},
    };
    WithKey();
    WriteInt(kSettingLanguage, 0);
    WriteDouble(kSettingLatitude, 10.0);
    for (const Case& c : cases) {
        testBias = c.bias;
        Start();
        EXPECT_EQ(options.place.longitude, c.longitude) << c.bias;
        EXPECT_EQ(options.place.latitude, 10.0);
        // A fallback longitude alone is enough to mark the place defaulted, even though latitude
        // 10 is stored.
        EXPECT_TRUE(options.place.Defaulted()) << "latitude present, longitude absent";
        // The conversion on its own agrees with the full read, so it can be called directly.
        EXPECT_EQ(SettingsLongitudeFromStandardBias(c.bias), c.longitude) << c.bias;
    }
    // Fallbacks are never written back.
    double longitude = 0.0;
    // A return of 0 means no Longitude value exists after all these reads.
    EXPECT_EQ(SettingsReadValue(kSettingsSubkey, kSettingLongitude, &longitude, 8), 0);
}

// SettingsReadStartPlace gives the place a start would read, without touching the store.
TEST_F(SceneSettingsTest, ToolsSeeTheStartPlaceWithoutChangingTheStore) {
    WithKey();
    testBias = -330;
    // Bias -330 is 5.5 hours east, which rounds to 6 and gives 90. With no Language value the
    // latitude is the English 40.
    SettingsPlace place = SettingsReadStartPlace(testBias);
    EXPECT_EQ(place.latitude, 40.0);
    EXPECT_EQ(place.longitude, 90.0);
    EXPECT_TRUE(place.Defaulted());
    int32_t language = 0;
    // Unlike Start, this read left no Language value behind.
    EXPECT_EQ(SettingsReadValue(kSettingsSubkey, kSettingLanguage, &language, 4), 0);

    // For each stored language, the tool's result matches the place the next Start reads.
    for (int32_t stored : {0, 1, 7}) {
        WriteInt(kSettingLanguage, stored);
        place = SettingsReadStartPlace(testBias);
        uiTextLanguageOffset = kUiTextRussian;
        Start();
        EXPECT_EQ(place.latitude, options.place.latitude) << stored;
        EXPECT_EQ(place.longitude, options.place.longitude) << stored;
        EXPECT_EQ(place.Defaulted(), options.place.Defaulted()) << stored;
    }
}

// TZ switches the process's zone. SceneSystemStandardBias must return the standard bias. A bias
// that included daylight saving would turn -3:30 into -2:30, which rounds to -2 and gives -30
// instead of -45.
TEST_F(SceneSettingsTest, TheLongitudeFallbackFollowsTheSystemZoneWithoutDaylightSaving) {
    WithKey();
    WriteInt(kSettingLanguage, 0);
    systemZone = true;
    // The old TZ is saved so it can be restored at the end. An unset TZ is unset again rather than
    // set to an empty string.
    const char* saved = getenv("TZ");
    std::string savedZone = saved != nullptr ? saved : "";
    struct Case {
        const char* zone;
        double longitude;
    };
    // St. John's keeps -3:30 as its standard time also in summer.
    for (Case c : {Case{"Asia/Kolkata", 90.0}, Case{"America/St_Johns", -45.0},
                   Case{"Pacific/Tongatapu", 180.0}, Case{"UTC", 0.0}}) {
        setenv("TZ", c.zone, 1);
        Start();
        EXPECT_EQ(options.place.longitude, c.longitude) << c.zone;
    }
    // Runs after failed EXPECTs too, since they do not leave the test.
    saved != nullptr ? setenv("TZ", savedZone.c_str(), 1) : unsetenv("TZ");
}

// Stored coordinates win over both fallbacks. Bias 300 would give -75, and Russian would give
// latitude 55.
TEST_F(SceneSettingsTest, AStoredPlaceIsTakenAsItIs) {
    WithKey();
    WriteInt(kSettingLanguage, 1);
    WriteDouble(kSettingLatitude, -33.87);
    WriteDouble(kSettingLongitude, 151.21);
    testBias = 300;
    Start();
    EXPECT_EQ(options.place.latitude, -33.87);
    EXPECT_EQ(options.place.longitude, 151.21);
    EXPECT_FALSE(options.place.Defaulted());
}

// A 4-byte latitude overwrites only the first four bytes of the English preset 40.0. The other
// bytes stay, so the value is neither the stored bytes alone nor 40, and it counts as present.
TEST_F(SceneSettingsTest, AShortLatitudeFillsOnlyItsFirstBytes) {
    WithKey();
    WriteInt(kSettingLanguage, 0);
    const uint8_t shortLatitude[4] = {0x11, 0x22, 0x33, 0x44};
    Write(kSettingLatitude, shortLatitude, 4);
    WriteDouble(kSettingLongitude, 5.0);
    Start();
    double expected = 40.0;  // the preset, English
    std::memcpy(&expected, shortLatitude, 4);
    EXPECT_EQ(options.place.latitude, expected);
    EXPECT_NE(options.place.latitude, 40.0);
    EXPECT_FALSE(options.place.Defaulted());
}

// NaN, infinity and out-of-range values count as absent. Latitude falls back to the English 40,
// and longitude to 30 from bias -120 (two hours east).
TEST_F(SceneSettingsTest, ACoordinateThatIsNoAngleCountsAsAbsent) {
    WithKey();
    WriteInt(kSettingLanguage, 0);
    testBias = -120;
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), 91.0, -1000.0}) {
        WriteDouble(kSettingLatitude, bad);
        // 91 is paired with 181, so each coordinate is just past its own bound of 90 and 180.
        WriteDouble(kSettingLongitude, bad == 91.0 ? 181.0 : bad);
        Start();
        EXPECT_EQ(options.place.latitude, 40.0) << bad;
        EXPECT_EQ(options.place.longitude, 30.0) << bad;
        EXPECT_TRUE(options.place.Defaulted()) << bad;
    }
}

TEST_F(SceneSettingsTest, TexturePathsAndFlags) {
    WithKey();
    // Written as binary even though it ends with a zero byte. Only a string value is taken as a
    // path.
    ASSERT_EQ(SettingsWriteBinary(kSettingsSubkey, kSettingTextures00, "/bin/moon\0", 10), 1);
    ASSERT_EQ(SettingsWriteString(kSettingsSubkey, kSettingTextures01, "/p/moon_256x128.bmp", 19),
              1);
    uint8_t two = 2;
    uint8_t zero = 0;
    // A byte of 2 turns the flag on, not only 1. A byte of 0 turns it off.
    Write(kSettingShowText, &two, 1);
    Write(kSettingShowStar, &zero, 1);
    Start();
    EXPECT_STREQ(options.largeTexturePath, "null");  // binary is no text
    EXPECT_STREQ(options.smallTexturePath, "/p/moon_256x128.bmp");
    EXPECT_TRUE(options.showText);
    EXPECT_FALSE(options.showStars);

    // The reader holds kSceneTexturePathSize bytes, the zero included: a
    // path one byte shorter is taken whole, one of that length is refused.
    std::string fits(kSceneTexturePathSize - 1, 'f');
    ASSERT_EQ(SettingsWriteString(kSettingsSubkey, kSettingTextures01, fits.c_str(),
                                  static_cast<uint32_t>(fits.size())),
              1);
    Start();
    EXPECT_EQ(std::string(options.smallTexturePath), fits);
    // The same length as the reader's buffer leaves no room for the terminating zero.
    std::string tooLong(kSceneTexturePathSize, 't');
    ASSERT_EQ(SettingsWriteString(kSettingsSubkey, kSettingTextures01, tooLong.c_str(),
                                  static_cast<uint32_t>(tooLong.size())),
              1);
    Start();
    EXPECT_STREQ(options.smallTexturePath, "null");

    // Far too long: the path and the flag fall back.
    std::string longPath(120, 'p');
    ASSERT_EQ(SettingsWriteString(kSettingsSubkey, kSettingTextures01, longPath.c_str(), 120), 1);
    const uint8_t twoBytes[2] = {0, 0};
    // Two bytes do not fit the one-byte reader, so the flag falls back to showing stars, as the
    // oversized Language value fell back earlier.
    Write(kSettingShowStar, twoBytes, 2);
    Start();
    EXPECT_STREQ(options.smallTexturePath, "null");
    EXPECT_TRUE(options.showStars);
}

}  // namespace
