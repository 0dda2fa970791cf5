/*
 * Tests the UI text table. The table is filled by UiTextBuild and indexed by text id plus the
 * global uiTextLanguageOffset. UiTextGet returns a text from the table, and UiTextFetch and
 * UiTextFetchN copy a text into the shared scratch buffer or a caller's buffer. UiTextStore
 * replaces an entry and grows the scratch buffer to fit. UiTextFill puts a name into a text's
 * placeholder, and UiTextSelectLanguage switches both the text offset and uiLocale. The fixture
 * builds the table before each test and restores the Russian offset afterwards.
 */
#include "settings/ui_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/ui_locale.h"

namespace {

class UiTextTest : public ::testing::Test {
  protected:
    // A second build keeps texts that were stored earlier, so a test that replaces an entry must
    // put the old text back itself.
    void SetUp() override {
        UiTextBuild();
        uiTextLanguageOffset = kUiTextRussian;
    }
    void TearDown() override { uiTextLanguageOffset = kUiTextRussian; }
};

// Sets the global offset and then copies the text into a std::string, so the returned value does
// not change when the offset changes later.
std::string Text(int offset, int id) {
    uiTextLanguageOffset = offset;
    return UiTextGet(id);
}

// The expected bytes are written out as Windows-1251, independent of the
// conversion the table is built with.
TEST_F(UiTextTest, TextsOfBothLanguagesAreStoredByteForByte) {
    // A null russian means that row checks only the English text.
    struct Row {
        int id;
        const char* russian;
        const char* english;
    } const rows[] = {
        {55, "\xCB\xF3\xED\xE0", "Moon"},
        {57, "\xE2\xEE\xF1\xF5\xEE\xE4", "rise"},
        {63, "\xC2\xE0\xF8\xE8 \xEA\xEE\xEE\xF0\xE4\xE8\xED\xE0\xF2\xFB:", "Your coordinates:"},
        {2, " \xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB \xE7\xE0\xF1\xF2\xE0\xE2\xEA\xE8 \"Nocturo\"",
         " Nocturo"},
        {50, "\xCE \xE7\xE0\xF1\xF2\xE0\xE2\xEA\xE5 \"Nocturo\"", "About \"Nocturo\""},
        {40,
         "\xD8\xE8\xF0\xEE\xF2\xE0 \xE2\xED\xE5 \xE4\xE8\xE0\xEF\xE0\xE7\xEE\xED\xE0 [0-90\xB0]",
         "Latitude is out of range [0-90\xB0]"},
        {39, nullptr, "Longitude is out of range [0-180\xB0]"},
        {32, nullptr,
         "\xD1"
         "an not create file! the City will not be added!"},
        {29, nullptr, "The name: %s already is in the list,\n\r the location will not be added!"},
        {25, "\xE3\xF0\xE0\xE4\xF3\xF1\xFB  \xEC\xE8\xED\xF3\xF2\xFB \xF1\xE5\xEA\xF3\xED\xE4\xFB",
         "degrees   minutes   seconds"},
    };
    for (const Row& row : rows) {
        if (row.russian != nullptr) {
            EXPECT_EQ(Text(kUiTextRussian, row.id), row.russian) << row.id;
        }
        EXPECT_EQ(Text(kUiTextEnglish, row.id), row.english) << row.id;
    }
}

TEST_F(UiTextTest, EnglishIsAsciiSaveTheCyrillicEsAndTheDegreeSigns) {
    int russianTexts = 0;
    for (int id = 0; id < kUiTextIds; ++id) {
        const std::string english = Text(kUiTextEnglish, id);
        const std::string russian = Text(kUiTextRussian, id);
        // An id holds text in both languages or in neither.
        EXPECT_EQ(english.empty(), russian.empty()) << "id " << id;
        if (!russian.empty())
            ++russianTexts;
        for (size_t i = 0; i < english.size(); ++i) {
            const auto c = static_cast<unsigned char>(english[i]);
            // English bytes must be ASCII, with two exceptions: the first byte of text 32, and the
            // bytes 0xB0 or 0xA9 in texts 39, 40 and 51.
            const bool allowed = c < 0x80 || (id == 32 && i == 0 && c == 0xD1) ||
                                 ((id == 39 || id == 40 || id == 51) && (c == 0xB0 || c == 0xA9));
            EXPECT_TRUE(allowed) << "id " << id << " byte " << i;
        }
        // Conversion never had to put a '?' for a character it lacked.
        EXPECT_EQ(russian.find('?'), std::string::npos) << "id " << id;
    }
    // The check below relies on the fixture leaving uiTextLanguageOffset at Russian, since
    // UiTextGet reads that offset.
    EXPECT_GT(russianTexts, 40);
    // Ids that hold nothing read as empty, as do ids outside the table.
    for (int id : {0, 1, 3, 14, 99, -1, 100, 250})
        EXPECT_STREQ(UiTextGet(id), "") << id;
}

TEST_F(UiTextTest, ScratchBufferHoldsTheLongestTextAndIsClearedOnFetch) {
    char* scratch = UiTextScratch();
    ASSERT_NE(scratch, nullptr);
    // The longest text is the Russian text 27.
    uiTextLanguageOffset = kUiTextRussian;
    // The scratch buffer is sized to the longest text plus its terminator.
    const size_t longest = std::strlen(UiTextGet(27)) + 1;
    EXPECT_EQ(UiTextLongest(), longest);
    EXPECT_EQ(uiText.scratchSize, longest);

    // UiTextFetch returns the buffer it was given.
    EXPECT_EQ(UiTextFetch(scratch, 27), scratch);
    EXPECT_STREQ(scratch, UiTextGet(27));
    // Fetching a short text after the longest one must zero the rest of the buffer, which the loop
    // below checks byte by byte.
    EXPECT_EQ(UiTextFetch(scratch, 55), scratch);
    EXPECT_STREQ(scratch, "\xCB\xF3\xED\xE0");
    for (size_t i = std::strlen(scratch); i < uiText.scratchSize; ++i) {
        EXPECT_EQ(scratch[i], 0) << "left over at " << i;
    }

    // A buffer of the caller's own: the text and its zero, nothing beyond.
    char own[8];
    // The 'x' bytes show whether anything is written past the terminator: after "Sun" and its
    // zero, byte 4 must still be 'x'.
    std::memset(own, 'x', sizeof own);
    uiTextLanguageOffset = kUiTextEnglish;
    UiTextFetch(own, 56);
    EXPECT_EQ(std::string(own, 5), std::string("Sun\0x", 5));
    // A size of 4 cuts "Your coordinates:" to three characters plus the terminator.
    UiTextFetchN(own, 4, 63);
    EXPECT_STREQ(own, "You");
}

TEST_F(UiTextTest, BuildingTwiceKeepsWhatWasStoredAndStoreGrowsTheScratch) {
    const std::string before = UiTextGet(55);
    const std::string longText(300, 'L');
    ASSERT_EQ(UiTextStore(55, kUiTextRussian, longText.c_str()), 1);
    // Storing a 300-character text grows the scratch buffer to 301 bytes.
    EXPECT_EQ(uiText.scratchSize, longText.size() + 1);
    UiTextBuild();  // already built: nothing changes
    EXPECT_EQ(UiTextGet(55), longText);
    UiTextFetch(UiTextScratch(), 55);
    EXPECT_EQ(std::string(UiTextScratch()), longText);
    // The old text is put back because the next build would keep the long one.
    ASSERT_EQ(UiTextStore(55, kUiTextRussian, before.c_str()), 1);
    EXPECT_EQ(UiTextGet(55), before);

    // An id outside the table, an offset that is no language, and a null text are all refused with
    // 0.
    EXPECT_EQ(UiTextStore(100, kUiTextRussian, "x"), 0);
    EXPECT_EQ(UiTextStore(5, 50, "x"), 0);
    EXPECT_EQ(UiTextStore(5, kUiTextEnglish, nullptr), 0);
}

TEST_F(UiTextTest, NamesFillTheirPlaceAsPlainText) {
    char out[200];
    uiTextLanguageOffset = kUiTextEnglish;
    // The name is copied as plain text, so its % sequences are not treated as conversions.
    UiTextFill(out, sizeof out, 34, "100%s %d %n");
    EXPECT_STREQ(out, "The Name '100%s %d %n' is absent in the list!");
    uiTextLanguageOffset = kUiTextRussian;
    UiTextFill(out, sizeof out, 29, "%");
    EXPECT_EQ(std::string(out).substr(0, 7), "\xC8\xEC\xFF: % ");
    // Cut to the buffer, still terminated; the result says what it needed.
    EXPECT_EQ(UiTextFill(out, 6, 34, "Oslo"), std::strlen(UiTextGet(34)) - 2 + 4);
    EXPECT_EQ(std::strlen(out), 5u);
}

TEST_F(UiTextTest, LanguageValueSelectsTextsAndLocale) {
    struct Case {
        int startOffset;
        int32_t value;
        int offset;
        UiLocale locale;
    } const cases[] = {
        {kUiTextRussian, 0, kUiTextEnglish, kUiLocaleEnglish},
        {kUiTextEnglish, 1, kUiTextRussian, kUiLocaleRussian},
        {kUiTextRussian, 7, kUiTextRussian, kUiLocaleRussian},  // keeps Russian, sets its locale
        {kUiTextEnglish, 2, kUiTextEnglish, kUiLocaleEnglish},
        {kUiTextEnglish, -1, kUiTextEnglish, kUiLocaleEnglish},
    };
    for (const Case& c : cases) {
        uiTextLanguageOffset = c.startOffset;
        // uiLocale starts at the opposite value, so each case shows that the call really set it.
        uiLocale = c.locale == kUiLocaleEnglish ? kUiLocaleRussian : kUiLocaleEnglish;
        UiTextSelectLanguage(c.value);
        EXPECT_EQ(uiTextLanguageOffset, c.offset) << c.value;
        EXPECT_EQ(uiLocale, c.locale) << c.value;
    }
    // A switch changes the very next fetch.
    UiTextSelectLanguage(0);
    EXPECT_STREQ(UiTextGet(56), "Sun");
    UiTextSelectLanguage(1);
    EXPECT_STREQ(UiTextGet(56), "\xD1\xEE\xEB\xED\xF6\xE5");
}

}  // namespace
