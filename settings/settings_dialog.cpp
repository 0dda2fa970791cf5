/*
 * Runs the modal settings dialog: SettingsDialogRun shows it, and SettingsDialogProc passes
 * WM_INITDIALOG to Open and WM_COMMAND to Command. Handlers write each change to the settings
 * store as it happens, so OK only checks the typed place and Cancel has nothing to undo. The place
 * lives in the globals placeLatitude and placeLongitude. SettingsShowPlace spreads it over six
 * degree, minute and second fields and two hemisphere buttons, and SettingsReadTypedPlace parses
 * them back. Each flag box mirrors a stored byte, and a language change reloads the texts and the
 * cities.
 */
#include "settings/settings_dialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "settings/about_box.h"
#include "settings/city_list.h"
#include "settings/settings_place.h"
#include "settings/settings_store.h"
#include "settings/ui_locale.h"
#include "settings/ui_text.h"

// The start place, 55° 08′ and 60° 08′ (about 55.1333 and 60.1333), stays in force until Open
// finds a readable stored one.
double placeLatitude = 55.0 + 8.0 / 60.0;
double placeLongitude = 60.0 + 8.0 / 60.0;
// Open sets it, and SettingsDialogRun resets it to 0 when the dialog ends; every helper in this
// file reaches its controls through it.
HWND settingsDialogWindow = 0;

namespace {

// The controls of template 2003 on the host's grid: language and the four
// flags on top, then the place group with the city list on the left and
// the coordinates and the list buttons on the right, About and OK below.
// Texts are set from the interface texts when the dialog opens.
const DialogControl kControls[] = {
    {kIdLanguageLabel, kControlLabel, "Language", 0, 0},
    {kIdLanguage, kControlDropDownList, "", 0, 1, 1, 1, kControlFill},
    {kIdShowStars, kControlCheckBox, "Show stars", 1, 0, 1, 2},
    {kIdShowText, kControlCheckBox, "Show text information", 2, 0, 1, 2},
    {kIdSkyView, kControlCheckBox, "Sky view", 3, 0, 1, 2},
    {kIdShowMoonFacts, kControlCheckBox, "Moon facts", 4, 0, 1, 2},
    {kIdPlaceGroup, kControlGroupBox, "Observer place", 5, 0, 1, 2, kControlFill | kControlTall},
    {kIdCityListLabel, kControlLabel, "List of the Cities", 0, 0, 1, 1, 0, kIdPlaceGroup},
    {kIdCityList, kControlComboList, "", 1, 0, 6, 1, kControlSorted | kControlFill | kControlTall,
     kIdPlaceGroup, 26, 12},
    {kIdUnitsLabel, kControlLabel, "degrees   minutes   seconds", 1, 2, 1, 3, 0, kIdPlaceGroup},
    {kIdLatitudeLabel, kControlLabel, "Latitude", 2, 1, 1, 1, 0, kIdPlaceGroup},
    {kIdLatitudeDegrees, kControlEdit, "", 2, 2, 1, 1, 0, kIdPlaceGroup, 4},
    {kIdLatitudeMinutes, kControlEdit, "", 2, 3, 1, 1, 0, kIdPlaceGroup, 4},
    {kIdLatitudeSeconds, kControlEdit, "", 2, 4, 1, 1, 0, kIdPlaceGroup, 4},
    {kIdLatitudeButton, kControlButton, "Northern", 2, 5, 1, 1, kControlFlat, kIdPlaceGroup},
    {kIdLongitudeLabel, kControlLabel, "Longitude", 3, 1, 1, 1, 0, kIdPlaceGroup},
    {kIdLongitudeDegrees, kControlEdit, "", 3, 2, 1, 1, 0, kIdPlaceGroup, 4},
    {kIdLongitudeMinutes, kControlEdit, "", 3, 3, 1, 1, 0, kIdPlaceGroup, 4},
    {kIdLongitudeSeconds, kControlEdit, "", 3, 4, 1, 1, 0, kIdPlaceGroup, 4},
    {kIdLongitudeButton, kControlButton, "Eastern", 3, 5, 1, 1, kControlFlat, kIdPlaceGroup},
    {kIdAddCity, kControlButton, "Add place in the list", 4, 1, 1, 5, 0, kIdPlaceGroup},
    {kIdDeleteCity, kControlButton, "Delete place from the list", 5, 1, 1, 5, 0, kIdPlaceGroup},
    // Takes the height the list needs beyond the rows beside it.
    {0, kControlLabel, "", 6, 1, 1, 5, kControlTall, kIdPlaceGroup},
    {kIdAbout, kControlButton, "About", 6, 0},
    {IDOK, kControlButton, "OK", 6, 1, 1, 1, kControlDefault},
};

const DialogTemplate kTemplate = {2003, " Nocturo", kControls,
                                  static_cast<int>(sizeof kControls / sizeof kControls[0])};

// The most characters a coordinate field is read with: longer texts are no
// number a place can use.
constexpr int kFieldChars = 32;

// The language shown, so that a change the store refuses can be shown back.
int32_t shownLanguage = 0;

void SetText(int id, int textId) {
    SetDlgItemTextA(settingsDialogWindow, id, UiTextGet(textId));
}

// Returns the store's 1 or 0; only CheckClicked acts on a failure, by showing the stored flag
// again.
int WriteByte(const char* name, uint8_t value) {
    return SettingsWriteBinary(kSettingsSubkey, name, &value, 1);
}

// A place that fails the ±90°/±180° check stays in memory but is not stored, so readers of the
// store only meet values they accept.
void WritePlace() {
    if (!SettingsPlaceValid(placeLatitude, placeLongitude)) {
        return;
    }
    SettingsWriteBinary(kSettingsSubkey, kSettingLatitude, &placeLatitude, 8);
    SettingsWriteBinary(kSettingsSubkey, kSettingLongitude, &placeLongitude, 8);
}

void SetNumber(int id, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemTextA(settingsDialogWindow, id, text);
}

// A field's number; false when the field holds none (see ParseCoordinateField).
bool ReadField(int id, bool signAllowed, double* value) {
    // Two bytes beyond kFieldChars: one for the zero, and one so that an over-long text arrives as
    // 33 characters and fails the length test, instead of being cut to a 32-character number that
    // would pass.
    char text[kFieldChars + 2] = {};
    GetDlgItemTextA(settingsDialogWindow, id, text, sizeof text);
    return std::strlen(text) <= kFieldChars && ParseCoordinateField(text, signAllowed, value);
}

// Degrees, minutes and seconds from three fields; false when one holds no
// number. The sum of three numbers of at most kFieldChars characters is
// always finite.
bool ReadAngle(int degreesId, double* angle) {
    // Example: fields 55, 8 and 30 give 55 + 0.1333 + 0.0083 = 55.1417 degrees.
    double degrees = 0, minutes = 0, seconds = 0;
    // The minutes and seconds ids follow the degrees id by one and two (1003–1005, 1006–1008);
    // only the degrees field may carry a sign.
    if (!ReadField(degreesId, true, &degrees) || !ReadField(degreesId + 1, false, &minutes) ||
        !ReadField(degreesId + 2, false, &seconds)) {
        return false;
    }
    *angle = degrees + minutes / 60.0 + seconds / 3600.0;
    return true;
}

void ShowHemispheres() {
    // Only a strictly positive angle counts as north or east, so 0 shows Southern or Western.
    SetText(kIdLatitudeButton, placeLatitude > 0 ? kTextNorthern : kTextSouthern);
    SetText(kIdLongitudeButton, placeLongitude > 0 ? kTextEastern : kTextWestern);
}

// Fills the city list for the current language and chooses its city.
void FillCities() {
    CityListLoad();
    CityChooseCurrent();
}

// A flag's box from the store; a missing value shows its default. Also
// shows the stored value again after a write the store refused.
void ReadCheck(const char* name, int id, uint8_t fallback) {
    // Preset with the fallback, since a failed read leaves the buffer as it was; only bit 0
    // decides the box, so a stored 3 shows checked and a stored 2 unchecked.
    uint8_t value = fallback;
    SettingsReadValue(kSettingsSubkey, name, &value, 1);
    CheckDlgButton(settingsDialogWindow, id, (value & 1) ? BST_CHECKED : BST_UNCHECKED);
}

// Keeps shownLanguage and the interface texts on the same language, so LanguageChosen can compare
// against it and restore it.
void SelectLanguage(int32_t value) {
    shownLanguage = value;
    UiTextSelectLanguage(value);
}

struct CheckSetting {
    int id;
    const char* name;
    uint8_t fallback;
};
// Open and Command both walk this table, so a new flag needs an entry here and a case label in
// Command.
constexpr CheckSetting kChecks[] = {
    {kIdShowStars, kSettingShowStar, 1},
    {kIdShowText, kSettingShowText, 1},
    {kIdSkyView, kSettingSkyView, kSettingsDefaultSkyView},
    {kIdShowMoonFacts, kSettingShowMoonFacts, kSettingsDefaultShowMoonFacts},
};

// A click on a flag's box writes it; a box whose value the store did not
// take shows the stored value again.
void CheckClicked(const CheckSetting& check) {
    // Only bit 0 of the button state is stored, so the value written is always 0 or 1.
    uint8_t value = static_cast<uint8_t>(IsDlgButtonChecked(settingsDialogWindow, check.id) & 1);
    if (!WriteByte(check.name, value)) {
        ReadCheck(check.name, check.id, check.fallback);
    }
}

// A new language: its texts and its city list. The place stays; the list
// selects the city at the place when it has one (city_list.h).
void LanguageChosen(HWND dialog) {
    // The list index is the Language value itself, because Open adds English and Russian in the
    // order of their values 0 and 1.
    int32_t selection =
        static_cast<int32_t>(SendDlgItemMessageA(dialog, kIdLanguage, CB_GETCURSEL, 0, 0));
    if (selection == shownLanguage) {
        return;
    }
    if (!SettingsWriteBinary(kSettingsSubkey, kSettingLanguage, &selection, 4)) {
        // The store keeps the old language: so does the dialog.
        SendDlgItemMessageA(dialog, kIdLanguage, CB_SETCURSEL, static_cast<WPARAM>(shownLanguage),
                            0);
        return;
    }
    // The language is selected before SettingsApplyTexts, which reads every text through
    // UiTextGet, and before the city list reloads.
    SelectLanguage(selection);
    SettingsApplyTexts();
    CityListLoad();
    CityListKeepPlace();
}

void Open(HWND dialog) {
    settingsDialogWindow = dialog;
    // Preset to the default, which a failed read leaves in place; a missing Language is then
    // stored as English, the same value 0.
    int32_t language = kSettingsDefaultLanguage;
    if (!SettingsReadValue(kSettingsSubkey, kSettingLanguage, &language, 4)) {
        int32_t english = kSettingsLanguageEnglish;
        SettingsWriteBinary(kSettingsSubkey, kSettingLanguage, &english, 4);
    }
    SendDlgItemMessageA(dialog, kIdLanguage, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("English"));
    SendDlgItemMessageA(dialog, kIdLanguage, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Russian"));
    SendDlgItemMessageA(dialog, kIdLanguage, CB_SETCURSEL, static_cast<WPARAM>(language), 0);
    SelectLanguage(language);
    UiTextBuild();
    SettingsApplyTexts();
    // A name longer than a city file holds cannot be typed.
    SendDlgItemMessageA(dialog, kIdCityList, EM_LIMITTEXT, kCityNameLongest, 0);
    // A stored coordinate that is no possible angle is damaged: the start
    // value stands in for it.
    double latitude = placeLatitude, longitude = placeLongitude;
    // The two coordinates are read and checked separately, so a damaged latitude does not discard
    // a readable longitude.
    if (SettingsReadValue(kSettingsSubkey, kSettingLatitude, &latitude, 8) &&
        SettingsAngleValid(latitude, kSettingsLatitudeLimit)) {
        placeLatitude = latitude;
    }
    if (SettingsReadValue(kSettingsSubkey, kSettingLongitude, &longitude, 8) &&
        SettingsAngleValid(longitude, kSettingsLongitudeLimit)) {
        placeLongitude = longitude;
    }
    // SettingsShowPlace also writes the place, so a start value that stood in for a missing or
    // damaged one is stored from here on.
    SettingsShowPlace();
    FillCities();
    for (const CheckSetting& check : kChecks) {
        ReadCheck(check.name, check.id, check.fallback);
    }
}

void WarnImpossiblePlace(HWND dialog, int textId) {
    MessageBoxA(dialog, UiTextGet(textId), "Nocturo", MB_OK | MB_ICONWARNING);
}

// Only the sign changes; the six fields keep the magnitude, and PlaceOther is set to 1 just as
// typing in a field sets it.
void SwitchHemisphere(double* angle, int id, int positiveText, int negativeText) {
    *angle = -*angle;
    SetText(id, *angle > 0 ? positiveText : negativeText);
    WriteByte(kSettingPlaceOther, 1);
}

void Command(HWND dialog, int id, int code) {
    switch (id) {
        case IDOK:
            // A nonzero result is the text id naming the impossible coordinate; the dialog stays
            // open until the typed place reads and lies in range.
            if (int warning = SettingsReadTypedPlace()) {
                WarnImpossiblePlace(dialog, warning);
            } else {
                EndDialog(dialog, 1);
            }
            return;
        case IDCANCEL:
            // Changes were written as they happened, so Cancel ends with 2 and restores nothing.
            EndDialog(dialog, 2);
            return;
        case kIdCityList:
            if (code == CBN_SELCHANGE) {
                CityListSelect(
                    static_cast<int>(SendDlgItemMessageA(dialog, kIdCityList, CB_GETCURSEL, 0, 0)));
            } else if (code == CBN_EDITCHANGE) {
                CityListFindTyped();
            }
            return;
        case kIdLatitudeDegrees:
        case kIdLatitudeMinutes:
        case kIdLatitudeSeconds:
        case kIdLongitudeDegrees:
        case kIdLongitudeMinutes:
        case kIdLongitudeSeconds:
            // Every notification of these edits lands here, focus changes included, and only a
            // field typed into since the last check sets PlaceOther. Setting a field's text, as
            // SettingsShowPlace does, clears the edit's modify flag, so showing a place never
            // counts as a change.
            if (SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) {
                SendDlgItemMessageA(dialog, id, EM_SETMODIFY, 0, 0);
                WriteByte(kSettingPlaceOther, 1);
            }
            return;
        case kIdLatitudeButton:
            SwitchHemisphere(&placeLatitude, id, 9, 10);
            return;
        case kIdLongitudeButton:
            SwitchHemisphere(&placeLongitude, id, 11, 12);
            return;
        case kIdShowStars:
        case kIdShowText:
        case kIdSkyView:
        case kIdShowMoonFacts:
            for (const CheckSetting& check : kChecks) {
                if (check.id == id) {
                    CheckClicked(check);
                }
            }
            return;
        case kIdAddCity:
            if (int warning = CityListAdd()) {
                WarnImpossiblePlace(dialog, warning);
            }
            return;
        case kIdDeleteCity:
            CityListDelete();
            return;
        case kIdLanguage:
            if (code == CBN_SELCHANGE) {
                LanguageChosen(dialog);
            }
            return;
        case kIdAbout:
            AboutBoxRun(dialog);
            return;
        default:
            return;
    }
}

}  // namespace

const DialogTemplate* SettingsDialogTemplate() {
    return &kTemplate;
}

// Examples: " 12,5 " reads as 12.5; "-.5" with a sign allowed becomes "0.5" and then -0.5; an
// empty or blank field reads as 0; "-", "1 2", "1.2.3" and "1e3" are refused.
bool ParseCoordinateField(const char* text, bool signAllowed, double* value) {
    const char* p = text;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*p)) {
        ++p;
    }
    bool negative = false, hasSign = false;
    if (signAllowed && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        hasSign = true;
        ++p;
    }
    std::string number;
    bool digits = false, separated = false;
    for (; *p != 0 && !blank(*p); ++p) {
        if (*p >= '0' && *p <= '9') {
            number.push_back(*p);
            digits = true;
        } else if ((*p == '.' || *p == ',') && !separated) {
            number.push_back('.');
            separated = true;
        } else {
            return false;
        }
    }
    while (blank(*p)) {
        ++p;
    }
    if (*p != 0 || (!digits && (hasSign || separated))) {
        return false;  // a second number, or a lone sign or separator
    }
    // Stays 0 when there are no digits, and only a blank field reaches this point without digits.
    double result = 0.0;
    if (digits) {
        if (number.front() == '.') {
            number.insert(number.begin(), '0');
        }
        auto parsed = std::from_chars(number.data(), number.data() + number.size(), result);
        // A result from_chars cannot represent, or one that is not finite, refuses the field.
        if (parsed.ec != std::errc() || !std::isfinite(result)) {
            return false;
        }
    }
    *value = negative ? -result : result;
    return true;
}

// Example: 55° 08′ held as 55 + 8/60 may leave (a - degrees) * 60 a hair under 8, giving 7 minutes
// and seconds of 59.99…; rounding makes those 60, and the fold below turns them into 8′ 0″.
DegreesMinutesSeconds SplitAngle(double angle) {
    double a = std::fabs(angle);
    DegreesMinutesSeconds s;
    // Written as a negated test so that NaN, for which every comparison is false, also returns 0 0
    // 0.
    if (!(a <= 360.0)) {
        return s;  // never converted: the integers could not hold it
    }
    double degrees = std::floor(a);
    double minutes = std::floor((a - degrees) * 60.0);
    double seconds = ((a - degrees) * 60.0 - minutes) * 60.0;
    double whole = std::floor(seconds);
    s.degrees = static_cast<int>(degrees);
    s.minutes = static_cast<int>(minutes);
    // Rounds half up: 29.5 seconds shows 30, and 29.49 shows 29.
    s.seconds = static_cast<int>(whole) + (seconds - whole >= 0.5 ? 1 : 0);
    if (s.seconds == 60) {
        s.seconds = 0;
        ++s.minutes;
        if (s.minutes == 60) {
            s.minutes = 0;
            ++s.degrees;
        }
    }
    return s;
}

void SettingsShowPlace() {
    DegreesMinutesSeconds lat = SplitAngle(placeLatitude);
    DegreesMinutesSeconds lon = SplitAngle(placeLongitude);
    SetNumber(kIdLatitudeDegrees, lat.degrees);
    SetNumber(kIdLatitudeMinutes, lat.minutes);
    SetNumber(kIdLatitudeSeconds, lat.seconds);
    SetNumber(kIdLongitudeDegrees, lon.degrees);
    SetNumber(kIdLongitudeMinutes, lon.minutes);
    SetNumber(kIdLongitudeSeconds, lon.seconds);
    ShowHemispheres();
    WritePlace();
}

int SettingsReadTypedPlace() {
    double latitude = 0, longitude = 0;
    bool latitudeRead = ReadAngle(kIdLatitudeDegrees, &latitude);
    bool longitudeRead = ReadAngle(kIdLongitudeDegrees, &longitude);
    if (!longitudeRead || !SettingsAngleValid(longitude, kSettingsLongitudeLimit)) {
        return kTextLongitudeOutOfRange;
    }
    if (!latitudeRead || !SettingsAngleValid(latitude, kSettingsLatitudeLimit)) {
        return kTextLatitudeOutOfRange;
    }
    char text[64] = {};
    GetDlgItemTextA(settingsDialogWindow, kIdLatitudeButton, text, sizeof text);
    // The hemisphere comes from the button's shown text in the current language, not from the old
    // sign: any text other than Northern makes the latitude negative, so a typed -55 under
    // Southern gives +55.
    placeLatitude = std::strcmp(text, UiTextGet(kTextNorthern)) != 0 ? -latitude : latitude;
    GetDlgItemTextA(settingsDialogWindow, kIdLongitudeButton, text, sizeof text);
    placeLongitude = std::strcmp(text, UiTextGet(kTextEastern)) != 0 ? -longitude : longitude;
    WritePlace();
    return 0;
}

void SettingsApplyTexts() {
    SetWindowTextA(settingsDialogWindow, UiTextGet(kTextSettingsTitle));
    SetText(kIdShowStars, kTextShowStars);
    SetText(kIdShowText, kTextShowText);
    SetText(kIdSkyView, kTextSkyView);
    SetText(kIdShowMoonFacts, kTextMoonFacts);
    SetText(kIdPlaceGroup, kTextPlaceGroup);
    SetText(kIdLatitudeLabel, kTextLatitude);
    SetText(kIdLongitudeLabel, kTextLongitude);
    ShowHemispheres();
    SetText(kIdCityListLabel, kTextCityList);
    SetText(kIdAddCity, kTextAddCity);
    SetText(kIdDeleteCity, kTextDeleteCity);
    SetText(kIdUnitsLabel, kTextAngleUnits);
    SetText(kIdLanguageLabel, kTextLanguage);
    SetText(kIdAbout, kTextAboutButton);
}

INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        Open(dialog);
        return 0;
    }
    if (message == WM_COMMAND) {
        Command(dialog, LOWORD(wParam), HIWORD(wParam));
        return 1;
    }
    return 0;
}

INT_PTR SettingsDialogRun(HWND owner) {
    // The sorted city list orders its names by the interface locale, without regard to case.
    DialogSetTextOrder(UiLocaleCollateNoCase, UiLocaleCompareNoCase);
    INT_PTR result = DialogBoxParamA(&kTemplate, owner, SettingsDialogProc, 0);
    // Cleared once the dialog has ended, so code that checks it afterwards sees no open dialog.
    settingsDialogWindow = 0;
    return result;
}
