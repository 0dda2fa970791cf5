/*
 * Runs the About box through the headless dialog host in both interface languages and checks what
 * it shows and what its links open. A scripted person, Act, records the title, the texts and which
 * links are visible, then clicks the mail link, then the web link, then presses Return.
 * aboutOpenSlot is pointed at Record, so addresses are collected rather than opened on the
 * desktop. Each test gets a fresh temporary store with XDG_DATA_HOME set to its root, so creating
 * files there steers the read-me lookup.
 */
#include "settings/about_box.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "settings/ui_text.h"
#include "tests/support/saved_environment.h"
#include "tests/support/temporary_store.h"

// The About box in the headless host: its texts in both languages, the
// read-me link found where the program runs, and no invented address.

namespace {

// Addresses the box asked to open, in order. SetUp clears the list for each test.
std::vector<std::string> opened;
void Record(const std::string& address) {
    opened.push_back(address);
}

struct Shown {
    std::string title, text, web;
    // These defaults are the opposite of what the tests expect, so if Act never ran the checks
    // fail instead of passing.
    bool webVisible = false, mailVisible = true, mailClicked = true;
    std::vector<std::string> texts;  // every control's text
};
Shown shown;

// Act reads everything before clicking. Only the web click is expected to open an address, so
// opened holds one entry per run. After Return the tests expect the box to return IDOK.
int Act(HWND d, void*) {
    shown.title = DialogFind(d)->title;
    shown.text = DialogFindControl(d, kIdAboutText)->text;
    shown.web = DialogFindControl(d, kIdAboutWebLink)->text;
    shown.webVisible = DialogFindControl(d, kIdAboutWebLink)->visible;
    shown.mailVisible = DialogFindControl(d, kIdAboutMailLink)->visible;
    for (const ControlRecord& c : DialogFind(d)->controls) {
        shown.texts.push_back(c.text);
    }
    // Any result other than 1 is recorded as the mail link not responding.
    shown.mailClicked = PersonClicks(d, kIdAboutMailLink) == 1;
    PersonClicks(d, kIdAboutWebLink);
    PersonPressesReturn(d, 0);
    return 1;
}

const HeadlessPerson person = {Act, nullptr, nullptr, nullptr};

class AboutBoxTest : public TemporaryStore {
  protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        DialogSetBackend(nullptr);
        HeadlessSetPerson(&person);
        // Record replaces the desktop opener for the length of the test. TearDown puts the opener
        // back so later tests open addresses normally.
        aboutOpenSlot = Record;
        opened.clear();
        shown = Shown();
        // The read-me lookup searches under this directory. environment_ restores the variable
        // afterwards.
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        aboutOpenSlot = AboutOpenWithDesktop;
        TemporaryStore::TearDown();
    }
    // The language is selected and the texts rebuilt before each run, so the box shows the texts
    // of the language under test.
    INT_PTR Run(int language) {
        UiTextSelectLanguage(language);
        UiTextBuild();
        return AboutBoxRun(0);
    }
    SavedEnvironment environment_{"XDG_DATA_HOME"};
};

TEST_F(AboutBoxTest, TextsInBothLanguagesAndNoMailLink) {
    struct Row {
        int language;
        const char* title;
        const char* text;
    };
    const Row rows[] = {
        {0, "About \"Nocturo\"",
         "Nocturo 1.0\n\rThe Moon and the sky over your place\n\r© The Nocturo developers"},
        {1, "О заставке \"Nocturo\"",
         "Nocturo 1.0\n\rЛуна и небо над вашим местом\n\r© Разработчики Nocturo"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        shown = Shown();
        EXPECT_EQ(Run(row.language), IDOK);
        EXPECT_EQ(Cp1251ToUtf8(shown.title.c_str()), row.title);
        EXPECT_EQ(Cp1251ToUtf8(shown.text.c_str()), row.text);
        EXPECT_EQ(shown.web, "readme.txt");
        EXPECT_TRUE(shown.webVisible);
        // The project has no mail address: the link is neither shown nor works.
        EXPECT_FALSE(shown.mailVisible);
        EXPECT_FALSE(shown.mailClicked);
        for (const std::string& text : shown.texts) {
            EXPECT_EQ(text.find("example"), std::string::npos) << text;
            EXPECT_EQ(text.find('@'), std::string::npos) << text;
        }
    }
}

// The read-me is looked for when the link is clicked: the user's installed
// one, else the source tree's that the build tree this test runs from names.
TEST_F(AboutBoxTest, TheWebLinkOpensTheReadmeFoundAtRunTime) {
    // With nothing installed under the data root, the link falls back to README.md in the source
    // tree named by NOCTURO_SOURCE_DIR.
    std::string docs = std::filesystem::path(NOCTURO_SOURCE_DIR) / "README.md";
    Run(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + docs);

    // Once a readme.txt exists in this folder under the data root, it is preferred. It is found at
    // click time, in the same process, with no restart.
    std::filesystem::create_directories(root_ + "/Nocturo 3D");
    std::ofstream(root_ + "/Nocturo 3D/readme.txt") << "Nocturo\n";
    opened.clear();
    Run(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + root_ + "/Nocturo 3D/readme.txt");
    // AboutReadmeAddress gives the same address the click opened.
    EXPECT_EQ(AboutReadmeAddress(), opened[0]);
}

}  // namespace
