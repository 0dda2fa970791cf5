/*
 * Serves the installer's embedded strings and carried file bytes by number. SetupLoadString
 * searches a fixed table of id and text pairs in order and copies the first match.
 * SetupFindResource maps a resource number onto the build-time data table by subtracting the first
 * resource number.
 */
#include "installer/carried_files.h"

#include <cstdio>
#include <cstring>

#include "installer/carried_files_data.h"

namespace {

// String resources: the count of carried files and their names.
struct StringResource {
    int id;
    const char* text;
};

constexpr StringResource kStrings[] = {
    {104, "11"},
    {200, "Nocturo.scr"},
    {201, "town_en"},
    {202, "town_ru"},
    {203, "moon_1024x1024.pack"},
    {204, "moon_256x128.bmp"},
    {205, "readme.txt"},
    {206, "license.txt"},
    {207, "moon_4096x2048.bmp"},
    {208, "nocturo-wallpaper"},
    {209, "nocturo-wallpaper.service"},
    {210, "nocturo-wallpaper.timer"},
};

}  // namespace

int SetupLoadString(int id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    for (const StringResource& entry : kStrings) {
        if (entry.id == id) {
            // snprintf cuts the text to size - 1 bytes and terminates it, so the returned length
            // is that of the copy, not of the full string.
            std::snprintf(buffer, static_cast<size_t>(size), "%s", entry.text);
            return static_cast<int>(std::strlen(buffer));
        }
    }
    return 0;
}

int SetupFindResource(int id, CarriedFile* file) {
    const int index = id - kCarriedFirstResource;
    if (file == nullptr || index < 0 || index >= kCarriedDataCount) {
        return 0;
    }
    file->data = carriedData[index].begin;
    file->size = static_cast<size_t>(carriedData[index].end - carriedData[index].begin);
    return 1;
}
