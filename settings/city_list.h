#pragma once

#include <cstdint>
#include <vector>

#include "settings/city_file.h"

// The city list of the current language in memory, and the settings
// dialog's operations on it: load, the time zone's default city, select,
// add and delete. Cities are shown in the dialog's sorted list (control
// 1002) and known by their position there; CityCurrent_en / CityCurrent_ru
// hold those positions.

struct CityList {
    int16_t count = 0;
    std::vector<CityRecord> entries;  // file order, at most kCityCapacity
    int32_t currentRu = -1;
    int32_t currentEn = -1;
};

extern CityList cityList;

// The default city's name of a whole-hour offset east of Greenwich in a
// language (offset 100 English, 0 Russian); "" where the table has none.
const char* CityDefaultName(int offsetHours, int languageOffset);

// Reloads the list for the current language from the file named by
// places00 / places01 (else the installed one) and refills the dialog's
// sorted list, whether or not the settings can be written.
void CityListLoad();
// The sorted position of the time zone's default city, or -1.
int CityDefaultForZone();
// The computer's standard-time offset in whole hours east, halves rounded up.
int CityZoneHours();
// After a load: the current position (stored, else the zone's, else 0);
// unless PlaceOther is set, it is selected, shown and highlighted.
void CityChooseCurrent();
// Makes the city at a sorted position the place (PlaceOther 0). A city
// whose file holds no possible place (not finite, beyond ±90° / ±180°) is
// damaged: choosing it leaves the place and the settings as they were.
void CityListSelect(int position);
// What the person typed into the list's edit field: the first city (in the
// list's order) whose name begins with the text, without regard to case,
// is selected and becomes the place; the field keeps the text. Without
// one (or with an empty field) nothing is selected and the place stays.
void CityListFindTyped();
// After a change of language: the city of the new list within
// kCityKeepTolerance of the place (the nearest one) is selected, the place
// itself stays and PlaceOther is 0; without one nothing is selected and
// PlaceOther is 1.
constexpr double kCityKeepTolerance = 0.05;  // degrees, in latitude and in longitude
void CityListKeepPlace();
// Adds the typed name with the typed place (asking first). Returns 0, or
// the interface text naming the impossible coordinate when the typed place
// is none (nothing is asked or written then).
int CityListAdd();
// Deletes the typed or selected city (asking first).
void CityListDelete();
