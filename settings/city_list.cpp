/*
 * Keeps the current language's city file in memory (cityList) and in the settings dialog's sorted
 * combo box, chooses and stores the current city, and adds or deletes cities. Cities are known by
 * their sorted position in the box, and CityAt maps a position back to a record in file order, so
 * TakeRecords always refills the entries and the box together. Adding and deleting go through
 * CityFileRewrite on ChangedPath, which checks again against the file under its lock, and then
 * reload the list from the bytes written. Choosing a city writes its position and PlaceOther to
 * the settings store and sets placeLatitude and placeLongitude.
 */
#include "settings/city_list.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp1251.h"
#include "platform/dialog_host.h"
#include "platform/time_zone.h"
#include "settings/data_files.h"
#include "settings/settings_dialog.h"
#include "settings/settings_place.h"
#include "settings/settings_store.h"
#include "settings/ui_locale.h"
#include "settings/ui_text.h"

// Shared with every user of settings/city_list.h; the combo box must be refilled whenever entries
// change, or positions stop matching records.
CityList cityList;

namespace {

// A whole-hour offset east of Greenwich and its default city in each language.
struct ZoneCity {
    int hours;
    const char* english;
    const char* russian;  // UTF-8 here, Windows-1251 when used
};

// Searched in order by hours; offsets with no row (for example -1, -2 or 13) give "" from
// CityDefaultName.
constexpr ZoneCity kZoneCities[] = {
    {-10, "Honolulu", "Гонолулу"},
    {-9, "Barrow (s)", "Барроу"},
    {-8, "Los Angeles Ap (s)", "Лос Анжелес"},
    {-7, "Williston", ""},
    {-6, "Chicago Co", "Чикаго"},
    {-5, "New York", "Нью-Йорк"},
    {-4, "Caracas", "Каракас"},
    {-3, "Buenos Aires", "Буэнос Айрес"},
    {0, "London", "Лондон"},
    {1, "Paris", "Париж"},
    {2, "Athens", "Киев"},
    {3, "Moscow", "Москва"},
    {4, "Samara", "Самара"},
    {5, "Ekaterinburg", "Екатеринбург"},
    {6, "Novosibirsk", "Новосибирск"},
    {7, "Bangkok", "Красноярск"},
    {8, "Hong Kong", "Иркутск"},
    {9, "Tokyo", "Якутск"},
    {10, "Canberra", "Владивосток"},
    {11, "Magadan", "Магадан"},
    {12, "Auckland", "Оклэнд"},
};

// The longest name the list's edit field takes: what a file may hold.
constexpr int kTypedNameSize = 299;

// Every choice of file, setting and table language below follows the interface text language, not
// the system locale.
bool Russian() {
    return uiTextLanguageOffset == kUiTextRussian;
}

std::string SettingsPath() {
    // One byte more than the read may fill, zero-initialised, so a path that fills all
    // kSettingsCityPathSize bytes still ends in a zero.
    char path[kSettingsCityPathSize + 1] = {};
    if (!SettingsReadValue(kSettingsSubkey, Russian() ? kSettingPlaces01 : kSettingPlaces00, path,
                           kSettingsCityPathSize)) {
        // A failed read counts as no path, whatever the buffer holds.
        path[0] = 0;
    }
    return path;
}

// The city file the list is read from: the one the settings name, else the
// installed one (settings/data_files.h).
std::string CurrentPath() {
    // When no place opens, DataFindFile hands back the settings' path unchanged, possibly "".
    return DataFindFile(SettingsPath().c_str(),
                        Russian() ? kDataCitiesRussian : kDataCitiesEnglish);
}

// The city file that adding and deleting change: the one the settings name,
// else the user's installed one; never a system-wide file ("" then).
std::string ChangedPath() {
    std::string named = SettingsPath();
    if (!named.empty()) {
        return named;
    }
    std::string found = CurrentPath();
    std::string user = DataUserFolder();
    // A prefix test: with a user folder ".../Nocturo 3D", a found ".../Nocturo 3D/town_en" is
    // changed, while a file under the system folder gives "", so CityFileRewrite refuses it with
    // kCityRewriteCannotOpen.
    if (!user.empty() && found.compare(0, user.size(), user) == 0) {
        return found;
    }
    return "";
}

LRESULT List(UINT message, WPARAM wParam, LPARAM lParam) {
    // Needs settingsDialogWindow to be the open dialog; every list operation goes through here.
    return SendDlgItemMessageA(settingsDialogWindow, kIdCityList, message, wParam, lParam);
}

int Find(const std::string& name) {
    // Searches from the start of the whole list (-1) and returns -1 when no entry matches.
    return static_cast<int>(
        List(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())));
}

std::string TypedName() {
    char name[kTypedNameSize + 1] = {};
    // The buffer's size is passed, so the copied text always ends in a zero within it.
    GetDlgItemTextA(settingsDialogWindow, kIdCityList, name, kTypedNameSize);
    return name;
}

void Message(const std::string& text, int captionId, UINT type) {
    MessageBoxA(settingsDialogWindow, text.c_str(), UiTextGet(captionId), type);
}

void Message(int textId, int captionId, UINT type) {
    Message(std::string(UiTextGet(textId)), captionId, type);
}

std::string Filled(int textId, const std::string& name) {
    // Two passes: the first, with no buffer, gives the length; the second fills a buffer one byte
    // longer for the zero, which the resize then drops.
    size_t needed = UiTextFill(nullptr, 0, textId, name.c_str());
    std::string out(needed + 1, '\0');
    UiTextFill(out.data(), out.size(), textId, name.c_str());
    out.resize(needed);
    return out;
}

// The list as the file now is: entries, count and the sorted list.
void TakeRecords(const std::vector<CityRecord>& records) {
    cityList.entries = records;
    if (cityList.entries.size() > static_cast<size_t>(kCityCapacity)) {
        // Capacity 1350 keeps the count within int16_t.
        cityList.entries.resize(kCityCapacity);
    }
    cityList.count = static_cast<int16_t>(cityList.entries.size());
    List(CB_RESETCONTENT, 0, 0);
    for (const CityRecord& r : cityList.entries) {
        // Added in file order; the box puts them in its own sorted order.
        List(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.name.c_str()));
    }
}

// The record shown at a sorted position (the first in file order that the
// exact find puts there), or null. Only names equal to the shown one are
// looked up, so a keystroke costs one pass over the list.
const CityRecord* CityAt(int position) {
    LRESULT length = List(CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    // A negative length means no entry at that position, for example position 0 of an empty list.
    if (length < 0) {
        return nullptr;
    }
    std::string shown(static_cast<size_t>(length) + 1, '\0');
    List(CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(static_cast<size_t>(length));
    for (const CityRecord& r : cityList.entries) {
        // The cheap name test comes first so Find runs only for names equal to the shown one.
        if (UiLocaleCompareNoCase(r.name.c_str(), shown.c_str()) == 0 && Find(r.name) == position) {
            return &r;
        }
    }
    return nullptr;
}

void StoreCurrent(int32_t position) {
    (Russian() ? cityList.currentRu : cityList.currentEn) = position;
    SettingsWriteBinary(kSettingsSubkey, Russian() ? kSettingCityCurrentRu : kSettingCityCurrentEn,
                        &position, 4);
}

void WritePlaceOther(uint8_t value) {
    SettingsWriteBinary(kSettingsSubkey, kSettingPlaceOther, &value, 1);
}

void SelectAndHighlight(int position) {
    // The highlight is set even when CityListSelect refuses a city with an impossible place.
    CityListSelect(position);
    List(CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

}  // namespace

const char* CityDefaultName(int offsetHours, int languageOffset) {
    // Each Russian name is converted to Windows-1251 once, on first use, and then kept for the
    // life of the program so the returned pointer outlives the call.
    static std::string russian[sizeof kZoneCities / sizeof kZoneCities[0]];
    for (size_t i = 0; i < sizeof kZoneCities / sizeof kZoneCities[0]; ++i) {
        if (kZoneCities[i].hours != offsetHours) {
            continue;
        }
        // Any language offset other than Russian gets the English name.
        if (languageOffset != kUiTextRussian) {
            return kZoneCities[i].english;
        }
        if (russian[i].empty()) {
            Cp1251FromUtf8(kZoneCities[i].russian, &russian[i]);
        }
        return russian[i].c_str();
    }
    return "";
}

int CityZoneHours() {
    TimeZoneInformation zone;
    GetTimeZoneInformation(zone);
    // The bias is in minutes west, so it is negated: bias -330 gives 5.5 hours, floor 5, remainder
    // 0.5 rounds to 6; bias 210 gives -3.5, floor -4, rounds to -3.
    double hours = -static_cast<double>(zone.bias + zone.standardBias) / 60.0;
    double whole = std::floor(hours);
    return static_cast<int>(whole) + (hours - whole >= 0.5 ? 1 : 0);
}

void CityListLoad() {
    // The list does not depend on the store's health: a store that cannot
    // be written still lists the cities.
    SettingsCreateKey(kSettingsSubkey);
    // The list is emptied before the read, so a missing or unreadable file leaves an empty list
    // while the stored positions are still taken.
    std::string path = CurrentPath();
    cityList.entries.clear();
    cityList.count = 0;
    List(CB_RESETCONTENT, 0, 0);
    int32_t ru = -1, en = -1;
    // A setting that cannot be read means no stored position.
    if (!SettingsReadValue(kSettingsSubkey, kSettingCityCurrentRu, &ru, 4)) {
        ru = -1;
    }
    if (!SettingsReadValue(kSettingsSubkey, kSettingCityCurrentEn, &en, 4)) {
        en = -1;
    }
    cityList.currentRu = ru;
    cityList.currentEn = en;
    std::vector<uint8_t> bytes;
    if (path.empty() || !CityFileReadBytes(path, &bytes)) {
        return;
    }
    // A damaged file still lists the records that loaded.
    TakeRecords(CityFileParse(bytes).records);
}

int CityDefaultForZone() {
    const char* name = CityDefaultName(CityZoneHours(), uiTextLanguageOffset);
    return Find(name);
}

void CityChooseCurrent() {
    int position = Russian() ? cityList.currentRu : cityList.currentEn;
    // Fallbacks in order: stored position, the zone's default city, then the first entry. A
    // position past the end of the list makes CityAt give null, so nothing changes.
    if (position == -1) {
        position = CityDefaultForZone();
    }
    if (position == -1) {
        position = 0;
    }
    uint8_t placeOther = kSettingsDefaultPlaceOther;
    SettingsReadValue(kSettingsSubkey, kSettingPlaceOther, &placeOther, 1);
    // Only when the place is a listed city; otherwise the typed place is left alone.
    if (placeOther == 0) {
        SelectAndHighlight(position);
    }
}

void CityListSelect(int position) {
    const CityRecord* city = CityAt(position);
    if (city == nullptr || !SettingsPlaceValid(city->latitude, city->longitude)) {
        return;
    }
    // The place changes only after the position is stored, and PlaceOther is cleared last.
    StoreCurrent(position);
    placeLatitude = city->latitude;
    placeLongitude = city->longitude;
    SettingsShowPlace();
    WritePlaceOther(0);
}

void CityListFindTyped() {
    std::string typed = TypedName();
    int position = -1;
    if (!typed.empty()) {
        position = static_cast<int>(
            List(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed.c_str())));
    }
    // Taken before the selection changes, for the comparison below.
    int before = static_cast<int>(List(CB_GETCURSEL, 0, 0));
    // Selecting shows the city's name in the field: the typed text goes back.
    List(CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    SetDlgItemTextA(settingsDialogWindow, kIdCityList, typed.c_str());
    // A key that keeps the same city selected changes nothing more.
    if (position >= 0 && position != before) {
        CityListSelect(position);
    }
}

void CityListKeepPlace() {
    int best = -1;
    double bestDistance = 0;
    for (const CityRecord& r : cityList.entries) {
        if (!SettingsPlaceValid(r.latitude, r.longitude)) {
            continue;
        }
        double north = std::fabs(r.latitude - placeLatitude);
        // The longitude difference wraps around: 179.98 against -179.99 differs by 359.97, which
        // remainder brings to -0.03, within the 0.05 tolerance.
        double east = std::fabs(std::remainder(r.longitude - placeLongitude, 360.0));
        double distance = std::max(north, east);
        // A strictly smaller distance is needed, so of equally near cities the first in file order
        // wins.
        if (distance <= kCityKeepTolerance && (best == -1 || distance < bestDistance)) {
            best = Find(r.name);
            bestDistance = distance;
        }
    }
    // Position -1 clears the selection when no city is near enough.
    List(CB_SETCURSEL, static_cast<WPARAM>(best), 0);
    if (best >= 0) {
        StoreCurrent(best);
    }
    WritePlaceOther(best >= 0 ? 0 : 1);
}

int CityListAdd() {
    // A quick check against the loaded list; the file itself is checked again below.
    if (cityList.count >= kCityCapacity) {
        Message(kTextListFull, kTextAddCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    std::string name = TypedName();
    // A file cannot hold a longer name; the field takes no more.
    if (name.size() > kCityNameLongest) {
        name.resize(kCityNameLongest);
    }
    if (Find(name) != -1) {
        Message(Filled(kTextNameTaken, name), kTextAddCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // A nonzero warning goes back to the caller before anything is asked or written.
    if (int warning = SettingsReadTypedPlace()) {
        return warning;
    }
    DegreesMinutesSeconds lat = SplitAngle(placeLatitude);
    DegreesMinutesSeconds lon = SplitAngle(placeLongitude);
    // Zero counts as south and as west.
    char latitudeLetter = placeLatitude > 0 ? 'N' : 'S';
    char longitudeLetter = placeLongitude > 0 ? 'E' : 'W';
    std::string ask = UiTextGet(kTextAddQuestion);
    char line[700];
    std::snprintf(line, sizeof line, "%s: %s\n\r", UiTextGet(kTextCityName), name.c_str());
    ask += line;
    std::snprintf(line, sizeof line, "%s: %d\xB0%d'%d\" %c  ", UiTextGet(kTextLatitude),
                  lat.degrees, lat.minutes, lat.seconds, latitudeLetter);
    ask += line;
    std::snprintf(line, sizeof line, "%s: %d\xB0%d'%d\" %c \n\r", UiTextGet(kTextLongitude),
                  lon.degrees, lon.minutes, lon.seconds, longitudeLetter);
    ask += line;
    if (MessageBoxA(settingsDialogWindow, ask.c_str(), UiTextGet(kTextAddCaption),
                    MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        return 0;
    }
    CityRecord record;
    record.latitude = static_cast<float>(placeLatitude);
    record.longitude = static_cast<float>(placeLongitude);
    record.name = name;
    // Another program may have changed the file since it was loaded: the
    // capacity and the name are checked again against the file itself.
    enum { kAdded, kFull, kDuplicate } outcome = kAdded;
    CityFileContents after;
    // A missing file may be created, but when ChangedPath is "" (no named or user file) the result
    // is kCityRewriteCannotOpen and the cannot-create message.
    CityRewriteResult result = CityFileRewrite(
        ChangedPath(), true,
        [&](const CityFileContents&, std::vector<CityRecord>* records) {
            if (records->size() >= static_cast<size_t>(kCityCapacity)) {
                outcome = kFull;
                return false;
            }
            for (const CityRecord& r : *records) {
                if (UiLocaleCompareNoCase(r.name.c_str(), name.c_str()) == 0) {
                    outcome = kDuplicate;
                    return false;
                }
            }
            records->push_back(record);
            return true;
        },
        &after);
    if (result == kCityRewriteCannotOpen || result == kCityRewriteCannotWrite) {
        Message(kTextCannotCreateFile, kTextPlaceGroup, MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (result == kCityRewriteUnchanged) {
        Message(
            outcome == kFull ? std::string(UiTextGet(kTextListFull)) : Filled(kTextNameTaken, name),
            kTextAddCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // Reloaded from the bytes written, so changes made by another program show as well.
    TakeRecords(after.records);
    int position = Find(name);
    // The name may not be found, for example when it was cut to kCityNameLongest bytes.
    if (position != -1) {
        SelectAndHighlight(position);
    }
    return 0;
}

void CityListDelete() {
    std::string name = TypedName();
    int position = Find(name);
    if (position == -1) {
        if (name.empty()) {
            Message(kTextNoCitySelected, kTextDeleteCaption, MB_OK | MB_ICONWARNING);
        } else {
            Message(Filled(kTextNameAbsent, name), kTextDeleteCaption, MB_OK | MB_ICONWARNING);
        }
        return;
    }
    std::string ask = std::string(UiTextGet(kTextDeleteQuestion)) + " - " + name;
    if (MessageBoxA(settingsDialogWindow, ask.c_str(), UiTextGet(kTextDeleteCaption),
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    List(CB_DELETESTRING, static_cast<WPARAM>(position), 0);
    CityFileContents after;
    CityRewriteResult result = CityFileRewrite(
        ChangedPath(), false,
        [&](const CityFileContents&, std::vector<CityRecord>* records) {
            for (auto it = records->begin(); it != records->end(); ++it) {
                if (UiLocaleCompareNoCase(it->name.c_str(), name.c_str()) == 0) {
                    // Only the first matching record goes; the return right after the erase keeps
                    // the iterator from being used again.
                    records->erase(it);
                    return true;
                }
            }
            return false;  // not in the file (changed by someone else): leave it intact
        },
        &after);
    if (result == kCityRewriteCannotOpen || result == kCityRewriteCannotWrite) {
        Message(kTextNoCityFile, kTextPlaceGroup, MB_OK | MB_ICONWARNING);
        return;
    }
    if (result == kCityRewriteDone) {
        TakeRecords(after.records);
    } else {
        // The file did not hold the name: show what it does hold.
        std::vector<uint8_t> bytes;
        // A failed read leaves no bytes, which parse to an empty list.
        CityFileReadBytes(ChangedPath(), &bytes);
        TakeRecords(CityFileParse(bytes).records);
    }
    // Selects the entry before the deleted one: deleting position 3 selects 2; deleting 0 selects
    // 0; on an empty list this gives 0, where CityAt finds nothing and the place stays.
    int neighbour = std::max(0, std::min(position - 1, cityList.count - 1));
    SelectAndHighlight(neighbour);
}
