/*
 * Holds the interface texts in two languages in one table of heap copies, Russian entries from
 * offset 0 and English from offset 100. UiTextBuild turns the built-in UTF-8 sources into
 * Windows-1251 and stores each through UiTextStore, which also grows the shared scratch buffer to
 * the longest text. The Get, Fetch and Fill functions read the entry for the current language
 * offset, which UiTextSelectLanguage sets from the stored Language value and passes on to the
 * locale. Reading works before building, giving empty texts.
 */
#include "settings/ui_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cp1251.h"
#include "settings/settings_store.h"
#include "settings/ui_locale.h"

// Index base for the current language: kUiTextRussian (0) or kUiTextEnglish (100).
int uiTextLanguageOffset = kUiTextRussian;
UiTextTable uiText;

namespace {

// One built-in text: its id and the UTF-8 source of each language.
struct TextSource {
    int id;
    const char* russian;  // UTF-8 here; stored as Windows-1251
    const char* english;
};

// Every interface text. "\n\r" is line feed then carriage return, as the
// message boxes expect. English text 32 begins with the Cyrillic capital Es
// (byte 0xD1), not a Latin C; the degree signs become byte 0xB0.
constexpr TextSource kTexts[] = {
    {2, " Параметры заставки \"Nocturo\"", " Nocturo"},
    {4, "Показывать звезды", "Show stars"},
    {5, "Показывать текстовую информацию", "Show text information"},
    {6, "Место наблюдателя", "Observer place"},
    {7, "Широта", "Latitude"},
    {8, "Долгота", "Longitude"},
    {9, "Северная", "Northern"},
    {10, "Южная", "Southern"},
    {11, "Восточная", "Eastern"},
    {12, "Западная", "Western"},
    {13, "Язык", "Language"},
    {15, "Список городов", "List of the Cities"},
    {16, "Добавить в список", "Add place in the list"},
    {17, "Удалить из списка", "Delete place from the list"},
    {18, "Название", "Name"},
    {25, "градусы  минуты секунды", "degrees   minutes   seconds"},
    {27,
     "Нельзя добавить новое местоположение!\n\rСначала удалите из списка неиспользуемые "
     "города,\n\rпотом попробуйте снова.",
     "It is impossible to add the new location!\n\rAt first delete from the list unused cities, "
     "then try again."},
    {28, "Добавление в список", "Addition to the list"},
    {29, "Имя: %s уже есть в списке,\n\rместоположение не будет добавлено!",
     "The name: %s already is in the list,\n\r the location will not be added!"},
    {30, "В список будет добавлено новое местоположение:\n\r",
     "In the list the new location will be added:\n\r"},
    {32, "Невозможно создать файл на диске!\n\r     Город добавлен не будет!",
     "\u0421an not create file! the City will not be added!"},
    {33, "В списке не выбран город!", "The city is not selected from the list!"},
    {34, "Имени '%s' нет в списке!", "The Name '%s' is absent in the list!"},
    {35, "Удаление из списка", "Deleting from the list"},
    {36, "Вы уверены, что хотите удалить местоположение",
     "Are you sure, that you want to delete the location"},
    {37, "Не найден файл с базой по городам!", "The file with the cities database is not found!"},
    {39, "Долгота вне диапазона [0-180°]", "Longitude is out of range [0-180°]"},
    {40, "Широта вне диапазона [0-90°]", "Latitude is out of range [0-90°]"},
    {50, "О заставке \"Nocturo\"", "About \"Nocturo\""},
    {51, "Nocturo 1.0\n\rЛуна и небо над вашим местом\n\r© Разработчики Nocturo",
     "Nocturo 1.0\n\rThe Moon and the sky over your place\n\r© The Nocturo developers"},
    {52, "О программе", "About"},
    {55, "Луна", "Moon"},
    {56, "Солнце", "Sun"},
    {57, "восход", "rise"},
    {58, "закат", "set"},
    {59, "долгота дня", "day length"},
    {60, "высота", "height"},
    {61, "азимут", "azimuth"},
    {62, "Лунный день", "Lunar day"},
    {63, "Ваши координаты:", "Your coordinates:"},
    {64, "Задайте свое местоположение!", "Set up your own location!"},
    {65, "Луна как на небе", "Sky view"},
    {66, "Сведения о Луне", "Moon facts"},
    {67, "освещено", "illuminated"},
    {68, "возраст", "age"},
    {69, "расстояние", "distance"},
    {70, "новолуние", "new moon"},
    {71, "первая четверть", "first quarter"},
    {72, "полнолуние", "full moon"},
    {73, "последняя четверть", "last quarter"},
    {74, "км", "km"},
    {75, "день", "day"},
    {76, "дня", "days"},
    {77, "дней", "days"},
    {78, "час", "hour"},
    {79, "часа", "hours"},
    {80, "часов", "hours"},
    {81, "затмение", "lunar eclipse"},
    {82, "теневая фаза", "umbral magnitude"},
    {83, "полутеневое", "penumbral"},
    {84, "частное", "partial"},
    {85, "полное", "total"},
};

}  // namespace

int UiTextBuild() {
    // The flag is set before the work, so a repeated call returns at once.
    if (uiText.built)
        return 1;
    uiText.built = true;
    delete[] uiText.scratch;
    // Allocated at the current scratchSize and zeroed; the UiTextStore calls below then replace it
    // whenever a text needs more room.
    uiText.scratch = new char[uiText.scratchSize]();
    for (char*& entry : uiText.entries) {
        delete[] entry;
        entry = nullptr;
    }
    std::string bytes;
    for (const TextSource& text : kTexts) {
        Cp1251FromUtf8(text.russian, &bytes);
        UiTextStore(text.id, kUiTextRussian, bytes.c_str());
        Cp1251FromUtf8(text.english, &bytes);
        UiTextStore(text.id, kUiTextEnglish, bytes.c_str());
    }
    return 1;
}

int UiTextStore(int id, int languageOffset, const char* text) {
    if (text == nullptr || id < 0 || id >= kUiTextIds)
        return 0;
    if (languageOffset != kUiTextRussian && languageOffset != kUiTextEnglish)
        return 0;
    // Russian entries take slots 0..99 and English 100..199: id 4 in English is slot 104.
    char*& entry = uiText.entries[id + languageOffset];
    // The old copy is freed, so a pointer from an earlier UiTextGet for this slot is no longer
    // valid.
    delete[] entry;
    const size_t size = std::strlen(text) + 1;
    entry = new char[size]();
    std::memcpy(entry, text, size);
    // scratchSize always follows the largest stored text plus its zero, and a scratch buffer that
    // exists is replaced by a new zeroed one of that size.
    if (size > uiText.scratchSize) {
        uiText.scratchSize = size;
        if (uiText.scratch != nullptr) {
            delete[] uiText.scratch;
            uiText.scratch = new char[size]();
        }
    }
    return 1;
}

const char* UiTextGet(int id) {
    if (id < 0 || id >= kUiTextIds)
        return "";
    const int index = id + uiTextLanguageOffset;
    // Checked again because the language offset is a global that may hold a value other than 0 or
    // 100.
    if (index < 0 || index >= kUiTextEntries)
        return "";
    const char* text = uiText.entries[index];
    return text != nullptr ? text : "";
}

char* UiTextFetch(char* buffer, int id) {
    if (buffer == nullptr)
        return nullptr;
    // Only the shared scratch buffer is cleared; other buffers receive just the text and its zero.
    if (buffer == uiText.scratch)
        std::memset(buffer, 0, uiText.scratchSize);
    const char* text = UiTextGet(id);
    // Copies the whole text with no bound, which is why UiTextFetch needs a buffer of
    // UiTextLongest() bytes.
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return buffer;
}

char* UiTextFetchN(char* buffer, size_t size, int id) {
    if (buffer == nullptr || size == 0)
        return buffer;
    if (buffer == uiText.scratch)
        std::memset(buffer, 0, uiText.scratchSize);
    const char* text = UiTextGet(id);
    // Cuts to size - 1 bytes: "Show stars" into 5 bytes gives "Show" and a zero.
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return buffer;
}

char* UiTextScratch() {
    return uiText.scratch;
}

size_t UiTextLongest() {
    // Starts at 1 so the empty text's terminating zero is counted.
    size_t longest = 1;
    for (const char* entry : uiText.entries) {
        if (entry != nullptr)
            longest = std::max(longest, std::strlen(entry) + 1);
    }
    return longest;
}

// Only the first "%s" is replaced and the name is inserted as it stands. Id 34 in English with
// "Oslo" gives "The Name 'Oslo' is absent in the list!" and returns 38; with size 16 out holds
// "The Name 'Oslo'". A null out only measures.
size_t UiTextFill(char* out, size_t size, int id, const char* name) {
    const std::string format = UiTextGet(id);
    std::string text = format;
    const size_t at = format.find("%s");
    if (at != std::string::npos) {
        text = format.substr(0, at) + (name != nullptr ? name : "") + format.substr(at + 2);
    }
    if (out != nullptr && size > 0) {
        const size_t length = std::min(text.size(), size - 1);
        std::memcpy(out, text.data(), length);
        out[length] = 0;
    }
    return text.size();
}

// Only the two known Language values change the offset; any other keeps the current one.
int UiTextOffsetForLanguage(int32_t languageValue, int currentOffset) {
    if (languageValue == kSettingsLanguageEnglish) {
        return kUiTextEnglish;
    }
    if (languageValue == kSettingsLanguageRussian) {
        return kUiTextRussian;
    }
    return currentOffset;
}

void UiTextSelectLanguage(int32_t languageValue) {
    uiTextLanguageOffset = UiTextOffsetForLanguage(languageValue, uiTextLanguageOffset);
    // The locale is set after the offset so that dates and numbers follow the language of the
    // texts.
    UiLocaleSelectForLanguage(uiTextLanguageOffset);
}
