/*
 * Drives the settings dialog procedure through the headless dialog host, with a temporary settings
 * store and small city files written in the city file format. The host calls Act whenever the
 * scripted person may act; each call runs the next queued action against the dialog and returns 0
 * once the queue is empty. Answer replies to message boxes from its own queue, or with the box's
 * default button. The fixture registers the English and Russian city files under Places00 and
 * Places01 and sets TZ to Europe/Paris. The tests then read back what was stored, what the
 * controls showed and which message boxes appeared.
 */
#include "settings/settings_dialog.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "settings/city_file.h"
#include "settings/city_list.h"
#include "settings/settings_place.h"
#include "settings/settings_store.h"
#include "settings/ui_text.h"
#include "tests/support/temporary_store.h"

// The settings dialog procedure in the headless host, with a temporary
// settings store and small city files: what it shows, stores and asks.

namespace {

// Tests fill this queue before Run, and the host pops one entry per Act. Order matters: a later
// action sees the effects of earlier ones, such as a reloaded list after a language change.
std::deque<std::function<void(HWND)>> actions;
std::deque<int> answers;

int Act(HWND dialog, void*) {
    if (actions.empty()) {
        return 0;
    }
    auto action = actions.front();
    actions.pop_front();
    action(dialog);
    return 1;
}

// With no queued answer, the box's default button is the reply. A MB_DEFBUTTON2 question is
// therefore answered No, which is why the fourth delete question in DeletingCities records IDNO.
int Answer(const MessageBoxRecord& box, void*) {
    if (answers.empty()) {
        return MessageBoxDefaultButton(box.type);
    }
    int a = answers.front();
    answers.pop_front();
    return a;
}

const HeadlessPerson person = {Act, Answer, nullptr, nullptr};

// City names and dialog texts are compared as cp1251 bytes, so UTF-8 literals in the tests are
// converted first.
std::string Cp(const char* utf8) {
    std::string out;
    Cp1251FromUtf8(utf8, &out);
    return out;
}

CityRecord City(const std::string& name, float lat, float lon) {
    CityRecord r;
    r.latitude = lat;
    r.longitude = lon;
    r.name = name;
    return r;
}

// SetUp runs before each test: it saves and replaces TZ, detaches any real backend so the headless
// host is used, installs the scripted person, and drains boxes left by earlier tests. It also
// clears both queues, sets the start place and points the store at two city file paths that may
// not exist yet.
class SettingsDialogTest : public TemporaryStore {
  protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        const char* tz = std::getenv("TZ");
        savedZone_ = tz ? tz : "";
        hadZone_ = tz != nullptr;
        Zone("Europe/Paris");
        MessageReset();
        DialogSetBackend(nullptr);
        HeadlessSetPerson(&person);
        DialogTakeMessageBoxes();
        actions.clear();
        answers.clear();
        // 55° 8' and 60° 8' as decimal degrees. Whenever no valid place is stored, the fields show
        // "55 8 0 60 8 0".
        placeLatitude = 55.0 + 8.0 / 60.0;
        placeLongitude = 60.0 + 8.0 / 60.0;
        uiTextLanguageOffset = kUiTextRussian;
        ASSERT_EQ(SettingsCreateKey(kSettingsSubkey), 1);
        en_ = root_ + "/town_en";
        ru_ = root_ + "/town_ru";
        SettingsWriteString(kSettingsSubkey, kSettingPlaces00, en_.c_str(),
                            static_cast<uint32_t>(en_.size()));
        SettingsWriteString(kSettingsSubkey, kSettingPlaces01, ru_.c_str(),
                            static_cast<uint32_t>(ru_.size()));
    }
    // Restores TZ exactly as found, unset or not, and calls tzset so the C library's time
    // conversions stop using Europe/Paris.
    void TearDown() override {
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        TemporaryStore::TearDown();
    }
    static void Zone(const char* name) {
        setenv("TZ", name, 1);
        tzset();
    }
    void WriteTowns(const std::string& path, const std::vector<CityRecord>& records) {
        std::vector<uint8_t> b = CityFileEncode(records);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::vector<CityRecord> ReadTowns(const std::string& path) {
        std::vector<uint8_t> b;
        CityFileReadBytes(path, &b);
        return CityFileParse(b).records;
    }
    // File order is Paris, London, Belem, Athens, belem. The list shows them sorted without regard
    // to case, and the two Belems keep their file order, giving Athens Belem belem London Paris.
    void EnglishTowns() {
        WriteTowns(en_, {City("Paris", 48.8566f, 2.3522f), City("London", 51.5f, -0.12f),
                         City("Belem", -1.45f, -48.5f), City("Athens", 37.98f, 23.73f),
                         City("belem", 10.0f, 10.0f)});
    }
    // The number of bytes written is sizeof the template type, so Set<uint8_t> stores one byte and
    // Set<double> stores eight, matching the width each setting is read with.
    template <class T>
    void Set(const char* name, T value) {
        SettingsWriteBinary(kSettingsSubkey, name, &value, sizeof value);
    }
    // The preset is returned if the read does not fill the buffer. Presets such as 9 or -9 are
    // values the checks never expect, so a missing setting fails them.
    template <class T>
    T Get(const char* name, T preset) {
        SettingsReadValue(kSettingsSubkey, name, &preset, sizeof preset);
        return preset;
    }
    INT_PTR Run() { return SettingsDialogRun(0); }

    static const ControlRecord& Control(HWND d, int id) { return *DialogFindControl(d, id); }
    static std::string Text(HWND d, int id) { return Control(d, id).text; }
    // Relies on the six field ids running in order: latitude degrees, minutes, seconds, then
    // longitude degrees, minutes, seconds. For Paris, 48.8566 becomes 48° 51.396', i.e. 51'
    // 23.76", shown as "48 51 24".
    static std::string Fields(HWND d) {
        std::string s;
        for (int id = kIdLatitudeDegrees; id <= kIdLongitudeSeconds; ++id) {
            s += Text(d, id) + (id == kIdLongitudeSeconds ? "" : " ");
        }
        return s;
    }
    // Splits "d m s" at the first and last space. "10 30,5 0" fills the degree field with "10",
    // the minutes with "30,5" and the seconds with "0". The ids first + 1 and first + 2 rely on
    // the same order as Fields.
    static void TypePlace(HWND d, const char* lat, const char* lon) {
        std::string a = lat, b = lon;
        auto put = [d](int first, const std::string& dms) {
            size_t p1 = dms.find(' '), p2 = dms.rfind(' ');
            PersonTypes(d, first, dms.substr(0, p1).c_str());
            PersonTypes(d, first + 1, dms.substr(p1 + 1, p2 - p1 - 1).c_str());
            PersonTypes(d, first + 2, dms.substr(p2 + 1).c_str());
        };
        put(kIdLatitudeDegrees, a);
        put(kIdLongitudeDegrees, b);
    }

    std::string en_, ru_;
    std::string savedZone_;
    bool hadZone_ = false;
};

// With no place stored and TZ at Europe/Paris, the dialog opens on Paris. Even though Escape ends
// it, the language and the list position of Paris (4 in the sorted list, not its file index 0)
// have been written back.
TEST_F(SettingsDialogTest, OpensWithTheZonesCityWhenNothingIsStored) {
    EnglishTowns();
    std::vector<std::string> shown;
    actions = {[&](HWND d) {
        EXPECT_EQ(Text(d, kIdLanguage), "English");
        EXPECT_EQ(DialogFind(d)->title, " Nocturo");
        EXPECT_EQ(Text(d, kIdAddCity), "Add place in the list");
        EXPECT_TRUE(Control(d, kIdShowStars).checked);
        shown = Control(d, kIdCityList).items;
        EXPECT_EQ(Text(d, kIdCityList), "Paris");
        EXPECT_EQ(Fields(d), "48 51 24 2 21 8");
        EXPECT_EQ(Text(d, kIdLatitudeButton), "Northern");
        PersonPressesEscape(d);
    }};
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"Athens", "Belem", "belem", "London", "Paris"}));
    EXPECT_EQ(Get<int32_t>(kSettingLanguage, -9), 0);  // written back
    EXPECT_EQ(Get<int32_t>(kSettingCityCurrentEn, -9), 4);
    EXPECT_FLOAT_EQ(static_cast<float>(Get<double>(kSettingLatitude, 0)), 48.8566f);
}

TEST_F(SettingsDialogTest, StoredPlaceWithPlaceOtherSelectsNoCity) {
    EnglishTowns();
    // -33.5 and -70.25 become 33° 30' and 70° 15', with the sign shown only on the hemisphere
    // buttons.
    Set<double>(kSettingLatitude, -33.5);
    Set<double>(kSettingLongitude, -70.25);
    Set<uint8_t>(kSettingPlaceOther, 1);
    Set<uint8_t>(kSettingShowStar, 0);
    actions = {[&](HWND d) {
                   EXPECT_EQ(Control(d, kIdCityList).selection, -1);
                   EXPECT_EQ(Fields(d), "33 30 0 70 15 0");
                   EXPECT_EQ(Text(d, kIdLatitudeButton), "Southern");
                   EXPECT_EQ(Text(d, kIdLongitudeButton), "Western");
                   EXPECT_FALSE(Control(d, kIdShowStars).checked);
                   PersonPicks(d, kIdCityList, 0);  // any city sets it back
               },
               [&](HWND d) {
                   // Picking a city clears PlaceOther at once, before OK.
                   EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 0);
                   EXPECT_EQ(Text(d, kIdCityList), "Athens");
                   PersonClicks(d, kIdShowStars);
               },
               [&](HWND d) { PersonPressesReturn(d, 0); }};
    EXPECT_EQ(Run(), 1);
    // The click on ShowStars turned the stored 0 into 1, and OK stored Athens' latitude.
    EXPECT_EQ(Get<uint8_t>(kSettingShowStar, 9), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(Get<double>(kSettingLatitude, 0)), 37.98f);
}

// The sky view and the Moon's facts start cleared when nothing is stored,
// show what is stored, and a click writes at once (before the dialog ends),
// with their texts in both languages.
TEST_F(SettingsDialogTest, SkyViewAndMoonFactsBoxesStoreAtOnce) {
    EnglishTowns();
    Set<uint8_t>(kSettingShowMoonFacts, 1);
    actions = {[&](HWND d) {
                   EXPECT_EQ(Text(d, kIdSkyView), "Sky view");
                   EXPECT_EQ(Text(d, kIdShowMoonFacts), "Moon facts");
                   EXPECT_FALSE(Control(d, kIdSkyView).checked);
                   EXPECT_TRUE(Control(d, kIdShowMoonFacts).checked);
                   PersonClicks(d, kIdSkyView);
               },
               [&](HWND d) {
                   EXPECT_EQ(Get<uint8_t>(kSettingSkyView, 9), 1);
                   PersonClicks(d, kIdShowMoonFacts);
               },
               [&](HWND d) {
                   EXPECT_EQ(Get<uint8_t>(kSettingShowMoonFacts, 9), 0);
                   PersonPicks(d, kIdLanguage, 1);
               },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdSkyView), Cp("Луна как на небе"));
                   EXPECT_EQ(Text(d, kIdShowMoonFacts), Cp("Сведения о Луне"));
                   PersonPressesEscape(d);
               }};
    // Each click wrote its box before Escape, so both changed values survive the cancel.
    EXPECT_EQ(Run(), 2);
    // Escape undoes nothing.
    EXPECT_EQ(Get<uint8_t>(kSettingSkyView, 9), 1);
    EXPECT_EQ(Get<uint8_t>(kSettingShowMoonFacts, 9), 0);
}

TEST_F(SettingsDialogTest, TypedPlacesAreFoldedRoundedAndRangeChecked) {
    struct Case {
        const char* lat;
        const char* lon;
        int result;         // 1: stored and ended; 0: a warning and the dialog stays
        const char* shown;  // the fields after showing the stored place again
    };
    // 75 minutes fold into 1° 15', giving 11 15 0. 3599.6 seconds is 59' 59.6", which rounds to 60
    // seconds and folds up to 21 0 0. Latitude 90 0 1 and longitude 180 0 0.5 exceed the limits
    // and are refused.
    const Case cases[] = {
        {"10 75 0", "20 0 3599.6", 1, "11 15 0 21 0 0"},  // minutes and seconds fold upwards
        {"0 0 0", "0 0 0", 1, "0 0 0 0 0 0"},
        {"90 0 0", "180 0 0", 1, "90 0 0 180 0 0"},
        {"90 0 1", "10 0 0", 0, ""},
        {"10 0 0", "180 0 0.5", 0, ""},
        {"-5 0 0", "1 0 0", 1, "5 0 0 1 0 0"},  // a minus typed is a negative number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
        // Starting from 0 lets the check inside the action show that typing coordinates sets
        // PlaceOther.
        Set<uint8_t>(kSettingPlaceOther, 0);
        std::vector<MessageBoxRecord> boxes;
        actions = {[&](HWND d) {
                       TypePlace(d, c.lat, c.lon);
                       EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 1);
                       PersonPressesReturn(d, 0);
                   },
                   [&](HWND d) {
                       boxes = DialogTakeMessageBoxes();
                       PersonPressesEscape(d);
                   }};
        // A refused case never stores, so the second action only runs there, taking the warning
        // box and pressing Escape.
        INT_PTR result = Run();
        if (c.result == 1) {
            EXPECT_EQ(result, 1);
            // A second Run shows the stored place again, so the expected fields are the folded and
            // rounded values.
            actions = {[&](HWND d) {
                EXPECT_EQ(Fields(d), c.shown);
                PersonPressesEscape(d);
            }};
            Run();
        } else {
            EXPECT_EQ(result, 2);  // OK kept it open; Escape ended it
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Nocturo");
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
            EXPECT_NE(boxes[0].text.find("out of range"), std::string::npos);
        }
    }
}

TEST_F(SettingsDialogTest, HemisphereButtonsAtZeroAndSecondsRoundingToSixty) {
    Set<double>(kSettingLatitude, 0.0);
    // 10° 59' 59.6" rounds its seconds to 60, which folds into 11 0 0.
    Set<double>(kSettingLongitude, 10.0 + 59.0 / 60.0 + 59.6 / 3600.0);
    Set<uint8_t>(kSettingPlaceOther, 1);
    actions = {[&](HWND d) {
                   // A latitude of exactly 0 is shown with the Southern button.
                   EXPECT_EQ(Text(d, kIdLatitudeButton), "Southern");
                   EXPECT_EQ(Fields(d), "0 0 0 11 0 0");
                   PersonClicks(d, kIdLatitudeButton);
               },
               [&](HWND d) {
                   // The negated zero is not north of the equator either.
                   EXPECT_EQ(Text(d, kIdLatitudeButton), "Southern");
                   PersonClicks(d, kIdLongitudeButton);
               },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdLongitudeButton), "Western");
                   PersonPressesEscape(d);
               }};
    EXPECT_EQ(Run(), 2);
    // Switched, then cancelled: PlaceOther is set, the switch is not stored.
    EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 1);
    // Escape keeps the stored longitude positive, although PlaceOther was already set by the
    // switch.
    EXPECT_GT(Get<double>(kSettingLongitude, 0), 0);
}

TEST_F(SettingsDialogTest, RussianFieldsReadADecimalCommaAndSwitchingReloadsTheList) {
    EnglishTowns();
    WriteTowns(ru_, {City(Cp("Москва"), 55.75f, 37.62f), City(Cp("Париж"), 48.87f, 2.33f)});
    Set<uint8_t>(kSettingPlaceOther, 1);
    actions = {[&](HWND d) { PersonPicks(d, kIdLanguage, 1); },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdAddCity), Cp("Добавить в список"));
                   EXPECT_EQ(Control(d, kIdCityList).items,
                             (std::vector<std::string>{Cp("Москва"), Cp("Париж")}));
                   // In the Russian dialog, minutes "30,5" are read with a comma; the longitude's
                   // "1.9" seconds with a point is read as well.
                   TypePlace(d, "10 30,5 0", "20 0 1.9");
                   PersonPressesReturn(d, 0);
               }};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Get<int32_t>(kSettingLanguage, -9), 1);
    EXPECT_DOUBLE_EQ(Get<double>(kSettingLatitude, 0), 10.0 + 30.5 / 60.0);
    EXPECT_DOUBLE_EQ(Get<double>(kSettingLongitude, 0), 20.0 + 1.9 / 3600.0);  // either separator
}

// The English city file does not exist at the start, so the first Add must create it.
TEST_F(SettingsDialogTest, AddingCities) {
    // The first city goes into a file that does not exist yet.
    Set<uint8_t>(kSettingPlaceOther, 1);
    actions = {[&](HWND d) {
                   PersonTypes(d, kIdCityList, "Home");
                   TypePlace(d, "45 30 0", "7 15 0");
                   answers = {IDYES};
                   PersonClicks(d, kIdAddCity);
               },
               [&](HWND d) {
                   std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
                   ASSERT_EQ(boxes.size(), 1u);
                   EXPECT_EQ(boxes[0].text,
                             "In the list the new location will be added:\n\rName: Home\n\r"
                             "Latitude: 45\xB0"
                             "30'0\" N  Longitude: 7\xB0"
                             "15'0\" E \n\r");
                   EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONINFORMATION);
                   // After adding, the new city is the only list entry and is selected.
                   EXPECT_EQ(Control(d, kIdCityList).items, std::vector<std::string>{"Home"});
                   EXPECT_EQ(Control(d, kIdCityList).selection, 0);
                   // The same name in other letters is refused.
                   PersonTypes(d, kIdCityList, "HOME");
                   PersonClicks(d, kIdAddCity);
               },
               [&](HWND d) {
                   std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
                   ASSERT_EQ(boxes.size(), 1u);
                   EXPECT_EQ(boxes[0].text,
                             "The name: HOME already is in the list,\n\r the location will not "
                             "be added!");
                   // Declined: nothing added, but the typed place is stored.
                   PersonTypes(d, kIdCityList, "Away");
                   TypePlace(d, "1 0 0", "2 0 0");
                   answers = {IDNO};
                   PersonClicks(d, kIdAddCity);
               },
               [&](HWND d) { PersonPressesEscape(d); }};
    EXPECT_EQ(Run(), 2);
    std::vector<CityRecord> file = ReadTowns(en_);
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].name, "Home");
    EXPECT_FLOAT_EQ(file[0].latitude, 45.5f);
    EXPECT_DOUBLE_EQ(Get<double>(kSettingLatitude, 0), 1.0);

    // A full list refuses before asking.
    std::vector<CityRecord> full;
    for (int i = 0; i < kCityCapacity; ++i) {
        full.push_back(City("c" + std::to_string(i), 0, 0));
    }
    WriteTowns(en_, full);
    // Drains the boxes from the first Run, so the count below sees only this Run's.
    DialogTakeMessageBoxes();
    actions = {[&](HWND d) {
                   PersonTypes(d, kIdCityList, "One more");
                   PersonClicks(d, kIdAddCity);
               },
               [&](HWND d) { PersonPressesEscape(d); }};
    Run();
    std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // At capacity, the Add refusal is the only box: no question to add is shown.
    EXPECT_EQ(boxes[0].caption, "Addition to the list");
    EXPECT_EQ(boxes[0].text.substr(0, 20), "It is impossible to ");
    EXPECT_EQ(ReadTowns(en_).size(), static_cast<size_t>(kCityCapacity));
}

TEST_F(SettingsDialogTest, DeletingCities) {
    // Trace through the sorted list: deleting position 0 (Athens) selects the new position 0,
    // Belem. Deleting position 3 (Paris) of Belem belem London Paris selects the new last, London.
    // "BELEM" matches both Belems and removes the first in file order, leaving the file as London,
    // belem.
    EnglishTowns();  // Paris London Belem Athens belem; shown: Athens Belem belem London Paris
    // Position 0: the neighbour is position 0 again.
    actions = {[&](HWND d) {
                   PersonPicks(d, kIdCityList, 0);
                   answers = {IDYES};
                   PersonClicks(d, kIdDeleteCity);
               },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdCityList), "Belem");
                   // The last one: the new last is selected.
                   PersonPicks(d, kIdCityList, 3);
                   answers = {IDYES};
                   PersonClicks(d, kIdDeleteCity);
               },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdCityList), "London");
                   // The name held twice: the first in file order goes.
                   PersonTypes(d, kIdCityList, "BELEM");
                   answers = {IDYES};
                   PersonClicks(d, kIdDeleteCity);
               },
               [&](HWND d) {
                   // Declined (No is the default) and names not in the list.
                   PersonTypes(d, kIdCityList, "London");
                   // No answer is queued, so the default No declines this delete. The next two
                   // clicks show the "not selected" box and the "absent" box.
                   PersonClicks(d, kIdDeleteCity);
                   PersonTypes(d, kIdCityList, "");
                   PersonClicks(d, kIdDeleteCity);
                   PersonTypes(d, kIdCityList, "100% Nowhere");
                   PersonClicks(d, kIdDeleteCity);
                   PersonPressesEscape(d);
               }};
    EXPECT_EQ(Run(), 2);
    std::vector<std::string> names;
    std::vector<CityRecord> file = ReadTowns(en_);
    for (const CityRecord& r : file) {
        names.push_back(r.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"London", "belem"}));
    EXPECT_FLOAT_EQ(file[1].latitude, 10.0f);
    std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
    // Three accepted questions, one declined question and two refusals make six boxes. The '%' in
    // the last name must appear in the text exactly as typed.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].text, "Are you sure, that you want to delete the location - Athens");
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(boxes[3].answer, IDNO);
    EXPECT_EQ(boxes[4].text, "The city is not selected from the list!");
    EXPECT_EQ(boxes[5].text, "The Name '100% Nowhere' is absent in the list!");
    EXPECT_EQ(boxes[5].caption, "Deleting from the list");
}

TEST_F(SettingsDialogTest, DeletingWithTheFileGoneKeepsEverythingElse) {
    EnglishTowns();
    actions = {[&](HWND d) {
                   // The file is removed while the dialog already holds its list, so the delete
                   // finds no file after the question is answered.
                   std::remove(en_.c_str());
                   PersonPicks(d, kIdCityList, 1);
                   answers = {IDYES};
                   PersonClicks(d, kIdDeleteCity);
               },
               [&](HWND d) { PersonPressesEscape(d); }};
    Run();
    std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The file with the cities database is not found!");
    EXPECT_EQ(boxes[1].caption, "Observer place");
    EXPECT_FALSE(std::filesystem::exists(en_));  // never made again by a delete
}

// Typing in the city field selects the first city, in the list's order,
// whose name begins with the text, without regard to case (Latin and
// Cyrillic); the field keeps the text; no match selects nothing and leaves
// the place. Up and Down go on from the city found, and Return is OK.
TEST_F(SettingsDialogTest, TypingInTheCityFieldFindsTheCity) {
    WriteTowns(en_, {City("Paris", 48.8566f, 2.3522f), City("London", 51.5f, -0.12f),
                     City("Sydney", -33.87f, 151.21f), City("Sydenham", -33.91f, 151.17f),
                     City("Los Angeles", 34.05f, -118.24f), City("Londrina", -23.3f, -51.16f)});
    WriteTowns(ru_, {City(Cp("Москва"), 55.75f, 37.62f), City(Cp("Мосул"), 36.34f, 43.13f),
                     City(Cp("Сидней"), -33.87f, 151.21f), City(Cp("Лондон"), 51.5f, -0.12f)});
    Set<uint8_t>(kSettingPlaceOther, 1);
    Set<double>(kSettingLatitude, 10.0);
    Set<double>(kSettingLongitude, 20.0);
    struct Row {
        int language;  // 0 English, 1 Russian
        const char* typed;
        const char* found;  // "" for none
    };
    const Row rows[] = {
        {0, "Sydn", "Sydney"}, {0, "sYDE", "Sydenham"}, {0, "Syd", "Sydenham"},  // two names
        {0, "lond", "London"}, {0, "Zz", ""},           {0, "", ""},
        {1, "сид", "Сидней"},  {1, "МОС", "Москва"},    {1, "мОсУ", "Мосул"},
        {1, "Sydn", ""},       {1, "Сиднейск", ""},
    };
    actions = {[&](HWND d) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.typed);
            // Switches to Russian only at the first Russian row; later rows stay in the reloaded
            // list.
            if (row.language == 1 && Control(d, kIdLanguage).selection == 0) {
                PersonPicks(d, kIdLanguage, 1);
            }
            // The place before typing, so a row with no match can show that the place was left
            // alone.
            double latitude = placeLatitude, longitude = placeLongitude;
            std::string typed = Cp(row.typed), found = Cp(row.found);
            PersonTypes(d, kIdCityList, typed.c_str());
            const ControlRecord& list = Control(d, kIdCityList);
            EXPECT_EQ(list.text, typed);  // the field keeps what was typed
            if (found.empty()) {
                EXPECT_EQ(list.selection, -1);
                EXPECT_EQ(placeLatitude, latitude);
                EXPECT_EQ(placeLongitude, longitude);
                continue;
            }
            ASSERT_GE(list.selection, 0);
            EXPECT_EQ(list.items[static_cast<size_t>(list.selection)], found);
            EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 0);
            for (const CityRecord& r : ReadTowns(row.language ? ru_ : en_)) {
                if (r.name == found) {
                    // The stored value is the record's float widened to double, so the comparison
                    // can be exact.
                    EXPECT_EQ(Get<double>(kSettingLatitude, 0), double{r.latitude});
                    EXPECT_EQ(Get<double>(kSettingLongitude, 0), double{r.longitude});
                }
            }
        }
        // From Мосул one up is Москва; the field shows it.
        PersonTypes(d, kIdCityList, Cp("мосу").c_str());
        // The sorted Russian list is Лондон Москва Мосул Сидней, so one step up from Мосул is
        // Москва.
        EXPECT_EQ(PersonMovesSelection(d, kIdCityList, -1), 1);
        EXPECT_EQ(Text(d, kIdCityList), Cp("Москва"));
        PersonPressesReturn(d, 0);
    }};
    EXPECT_EQ(Run(), 1);
    EXPECT_DOUBLE_EQ(Get<double>(kSettingLatitude, 0), 55.75);
    EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 0);
}

// A change of language keeps the place: the new list selects a city within
// 0.05 degrees of it (the place stays exactly as it was), or nothing.
TEST_F(SettingsDialogTest, ChangingTheLanguageKeepsThePlace) {
    WriteTowns(en_, {City("London", 51.5f, -0.12f), City("Sydney", -33.87f, 151.21f)});
    WriteTowns(ru_, {City(Cp("Лондон"), 51.5f, -0.12f)});
    // The float -33.87 widened to double, the exact value a pick of Sydney stores.
    const double sydney = double{-33.87f};
    actions = {[&](HWND d) {
                   EXPECT_EQ(Text(d, kIdCityList), "London");  // position 0: the fallback
                   PersonTypes(d, kIdCityList, "Sydn");
                   EXPECT_EQ(Get<double>(kSettingLatitude, 0), sydney);
                   PersonPicks(d, kIdLanguage, 1);
               },
               [&](HWND d) {
                   // The Russian list holds only Лондон, so nothing lies within 0.05° of Sydney.
                   // No city is selected and PlaceOther becomes 1.
                   EXPECT_EQ(Control(d, kIdCityList).selection, -1);
                   EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 1);
                   EXPECT_EQ(Get<double>(kSettingLatitude, 0), sydney);
                   // -33.87 is 33° 52.2', i.e. 52' 12". 151.21 is 151° 12.6', i.e. 12' 36".
                   EXPECT_EQ(Fields(d), "33 52 12 151 12 36");
                   PersonPicks(d, kIdLanguage, 0);
               },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdCityList), "Sydney");
                   EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 0);
                   EXPECT_EQ(Get<double>(kSettingLatitude, 0), sydney);
                   PersonPressesEscape(d);
               }};
    EXPECT_EQ(Run(), 2);

    // A city near enough in the other list is selected; the place stays.
    WriteTowns(ru_, {City(Cp("Лондон"), 51.5f, -0.12f), City(Cp("Сидней"), -33.9f, 151.2f),
                     City(Cp("Сидней-2"), -33.95f, 151.21f)});
    actions = {[&](HWND d) { PersonPicks(d, kIdLanguage, 1); },
               [&](HWND d) {
                   EXPECT_EQ(Text(d, kIdCityList), Cp("Сидней"));
                   EXPECT_EQ(Get<uint8_t>(kSettingPlaceOther, 9), 0);
                   EXPECT_EQ(Get<double>(kSettingLatitude, 0), sydney);
                   // Сидней is position 1 in the sorted list Лондон Сидней Сидней-2.
                   EXPECT_EQ(Get<int32_t>(kSettingCityCurrentRu, -9), 1);
                   PersonPressesEscape(d);
               }};
    EXPECT_EQ(Run(), 2);
}

// Typed coordinates are read with a conversion that refuses what is no
// number; a place that is none, or out of range, gives the range warning
// on OK and on Add, and nothing is written anywhere.
TEST_F(SettingsDialogTest, ImpossibleTypedCoordinatesAreNeverWritten) {
    struct Row {
        int language;
        int field;
        const char* text;
        int warning;      // the interface text shown, 0 when the place is taken
        double expected;  // the stored coordinate of that field when taken
    };
    // Rows expecting a warning must leave the stored 10 and 20 and create no city file. Rows taken
    // must store the field's value, where "-7" becomes the other hemisphere and spaces around a
    // number are accepted.
    const Row rows[] = {
        {0, kIdLatitudeDegrees, "1e999", 40, 0},
        {0, kIdLatitudeDegrees, "-1e999", 40, 0},
        {0, kIdLatitudeDegrees, "nan", 40, 0},
        {0, kIdLongitudeDegrees, "inf", 39, 0},
        {0, kIdLongitudeDegrees, "99999999999", 39, 0},
        {0, kIdLatitudeDegrees, "0x10", 40, 0},
        {0, kIdLatitudeDegrees, "1,5", 0, 1.5},
        {1, kIdLatitudeDegrees, "1,5", 0, 1.5},
        {1, kIdLongitudeDegrees, "1.5", 0, 1.5},
        {0, kIdLongitudeDegrees, "123456789012345678", 39, 0},
        {0, kIdLatitudeMinutes, "-30", 40, 0},
        {0, kIdLatitudeDegrees, "-7", 0, -7.0},  // the other hemisphere
        {0, kIdLatitudeDegrees, " 7 ", 0, 7.0},
        {0, kIdLatitudeDegrees, "1.2.3", 40, 0},
        {0, kIdLatitudeSeconds, "1e3", 40, 0},
        {0, kIdLatitudeDegrees, "123456789012345678901234567890123", 40, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.field));
        // Both city files are removed each round, so an Add that got through would show up as a
        // new file.
        std::remove(en_.c_str());
        std::remove(ru_.c_str());
        Set<int32_t>(kSettingLanguage, row.language);
        Set<uint8_t>(kSettingPlaceOther, 1);
        Set<double>(kSettingLatitude, 10.0);
        Set<double>(kSettingLongitude, 20.0);
        DialogTakeMessageBoxes();
        std::vector<MessageBoxRecord> boxes;
        actions = {[&](HWND d) {
                       PersonTypes(d, row.field, row.text);
                       PersonTypes(d, kIdCityList, "Nowhere");
                       answers = {IDNO};
                       // For a refused place, Add shows only the warning and OK shows it again, so
                       // two boxes appear and Escape ends the dialog. For a taken place, Add asks,
                       // the queued No declines, and OK ends with 1.
                       PersonClicks(d, kIdAddCity);  // asks only for a possible place
                       PersonPressesReturn(d, 0);
                   },
                   [&](HWND d) { PersonPressesEscape(d); }};
        INT_PTR result = Run();
        boxes = DialogTakeMessageBoxes();
        double latitude = Get<double>(kSettingLatitude, 0);
        double longitude = Get<double>(kSettingLongitude, 0);
        EXPECT_TRUE(SettingsPlaceValid(latitude, longitude)) << latitude << " " << longitude;
        EXPECT_FALSE(std::filesystem::exists(en_));
        EXPECT_FALSE(std::filesystem::exists(ru_));
        if (row.warning != 0) {
            EXPECT_EQ(result, 2);
            ASSERT_EQ(boxes.size(), 2u);  // Add, then OK
            for (const MessageBoxRecord& box : boxes) {
                EXPECT_EQ(box.text, UiTextGet(row.warning));
                EXPECT_EQ(box.type, MB_OK | MB_ICONWARNING);
            }
            EXPECT_EQ(latitude, 10.0);
            EXPECT_EQ(longitude, 20.0);
        } else {
            EXPECT_EQ(result, 1);
            ASSERT_EQ(boxes.size(), 1u);  // Add asked; No declined
            EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONINFORMATION);
            // Field ids up to kIdLatitudeSeconds are the latitude fields; the rest are longitude.
            bool north = row.field <= kIdLatitudeSeconds;
            EXPECT_DOUBLE_EQ(north ? latitude : longitude, row.expected);
        }
    }
}

// Places that the store or a city file already hold and that are no
// possible angle are damaged values: never shown as numbers, never taken.
TEST_F(SettingsDialogTest, DamagedStoredPlacesAndCitiesAreNotTaken) {
    // Angles too large or not a number split into 0° 0' 0", so they never show as digits.
    for (double angle : {1e300, -1e300, HUGE_VAL, std::nan("")}) {
        DegreesMinutesSeconds dms = SplitAngle(angle);
        EXPECT_EQ(dms.degrees + dms.minutes + dms.seconds, 0) << angle;
    }
    WriteTowns(en_, {City("Broken", HUGE_VALF, 1e18f), City("Fine", 10.5f, 20.25f)});
    Set<double>(kSettingLatitude, HUGE_VAL);
    Set<double>(kSettingLongitude, -1e300);
    Set<uint8_t>(kSettingPlaceOther, 1);
    actions = {[&](HWND d) {
        // Both stored coordinates are invalid, so the start place from SetUp is shown.
        EXPECT_EQ(Fields(d), "55 8 0 60 8 0");  // the start place stands in
        PersonPicks(d, kIdCityList, 0);         // Broken: the place stays
        EXPECT_EQ(Fields(d), "55 8 0 60 8 0");
        // Typing "Bro" selects Broken by its name, yet its impossible coordinates still leave the
        // place unchanged.
        PersonTypes(d, kIdCityList, "Bro");
        EXPECT_EQ(Fields(d), "55 8 0 60 8 0");
        PersonPicks(d, kIdCityList, 1);
        EXPECT_EQ(Fields(d), "10 30 0 20 15 0");
        PersonPressesEscape(d);
    }};
    EXPECT_EQ(Run(), 2);
    // Picking Fine stored 10.5 at once, before the Escape.
    EXPECT_EQ(Get<double>(kSettingLatitude, 0), 10.5);
}

// The store on a file system that takes no writes (read-only, or full):
// the dialog lists the cities, shows what is stored, puts a box that could
// not be stored back, keeps the language it could not store, and adds
// cities to a writable city file. Needs root for a private mount.
class UnwritableStoreTest : public SettingsDialogTest {
  protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        // A private mount namespace, with / made private recursively, keeps the tmpfs mounted
        // below from appearing outside this process.
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "a private tmpfs for the store needs root and mount namespaces";
        }
        // The store's files move aside, an empty 64 KiB tmpfs takes the store's place, and the
        // files are copied back, so the store starts with its contents on a small file system.
        std::filesystem::rename(directory_, root_ + "/saved");
        std::filesystem::create_directory(directory_);
        ASSERT_EQ(mount("tmpfs", directory_.c_str(), "tmpfs", 0, "size=64k,mode=0700"), 0);
        mounted_ = true;
        std::filesystem::copy(root_ + "/saved", directory_,
                              std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        if (mounted_) {
            // MNT_DETACH unmounts even while something under the mount is still open.
            umount2(directory_.c_str(), MNT_DETACH);
        }
        SettingsDialogTest::TearDown();
    }
    void ReadOnly() {
        ASSERT_EQ(mount(nullptr, directory_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    // Writes 1 KiB blocks, flushing each, until a write fails, so the tmpfs has no room left for
    // the store.
    void Full() {
        std::ofstream filler(directory_ + "/filler", std::ios::binary);
        std::string block(1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            filler.flush();
        }
    }
    void ShowsWhatIsStored() {
        EnglishTowns();
        actions = {[&](HWND d) {
            // The Set calls ran before the store became unwritable, so the dialog shows those
            // stored values.
            EXPECT_EQ(Control(d, kIdCityList).items.size(), 5u);
            EXPECT_FALSE(Control(d, kIdShowStars).checked);
            EXPECT_TRUE(Control(d, kIdShowText).checked);
            // A box that cannot be stored goes back to its stored state after the click.
            PersonClicks(d, kIdShowStars);
            EXPECT_FALSE(Control(d, kIdShowStars).checked);  // not stored: back
            PersonClicks(d, kIdShowText);
            EXPECT_TRUE(Control(d, kIdShowText).checked);
            // The language cannot be stored, so the dialog stays in English.
            PersonPicks(d, kIdLanguage, 1);
            EXPECT_EQ(Text(d, kIdLanguage), "English");
            EXPECT_EQ(Text(d, kIdAddCity), "Add place in the list");
            PersonTypes(d, kIdCityList, "Home");
            TypePlace(d, "45 30 0", "7 15 0");
            answers = {IDYES};
            PersonClicks(d, kIdAddCity);
            // The city file lies outside the unwritable store and still takes the new city.
            EXPECT_EQ(Control(d, kIdCityList).items.size(), 6u);
            PersonPressesEscape(d);
        }};
        EXPECT_EQ(Run(), 2);
        std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);  // the question to add, nothing about the store
        EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONINFORMATION);
        EXPECT_EQ(ReadTowns(en_).size(), 6u);
    }
    bool mounted_ = false;
};

TEST_F(UnwritableStoreTest, ReadOnlyStore) {
    Set<uint8_t>(kSettingShowStar, 0);
    Set<uint8_t>(kSettingShowText, 1);
    ReadOnly();
    ShowsWhatIsStored();
}

TEST_F(UnwritableStoreTest, FullStore) {
    Set<uint8_t>(kSettingShowStar, 0);
    Set<uint8_t>(kSettingShowText, 1);
    Full();
    ShowsWhatIsStored();
}

}  // namespace
