// nocturo-dialog as a script uses it: actions on standard input, one JSON
// line after each, the dialog's end value as the exit status; and the place
// it stores is the one nocturo-sky then shows.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "tests/support/temporary_store.h"

namespace {

// The result of one tool run: status stays -1 if the command could not be started or did not exit
// normally, and lines holds each newline-ended line of standard output without its newline.
struct ToolRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Writes the script to input.txt in the folder, has the shell feed it to the command's standard
// input, and splits standard output at each '\n'; text after the last newline is not kept.
ToolRun Tool(const std::string& command, const std::string& input, const std::string& folder) {
    std::string inputFile = folder + "/input.txt";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before popen starts the command.
    std::ofstream(inputFile) << input;
    ToolRun run;
    FILE* pipe = popen((command + " <" + inputFile).c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::string line;
    int c;
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\n') {
            run.lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    int raw = pclose(pipe);
    // A run ended by a signal reports -1, not an exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Each test gets a fresh store holding the settings key and, as place list 00, the built
// resources/town_en path, which both tools then read.
class NocturoDialogTest : public TemporaryStore {
  protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        // Without the key, every later write and the tools' reads would have nothing to work on,
        // so the test stops here.
        ASSERT_EQ(SettingsCreateKey(kSettingsSubkey), 1);
        std::string en = std::string(NOCTURO_BINARY_DIR) + "/resources/town_en";
        SettingsWriteString(kSettingsSubkey, kSettingPlaces00, en.c_str(),
                            static_cast<uint32_t>(en.size()));
    }
    std::string Bin(const char* name) {
        // The env prefix pins TZ to UTC, so local clock values in the output do not depend on the
        // machine's zone.
        return std::string("env TZ=UTC ") + NOCTURO_BINARY_DIR + "/bin/" + name;
    }
};

TEST_F(NocturoDialogTest, PickingACityStoresTheSkysPlace) {
    // Two actions give three lines: one after the pick, one after ok, and the final end report;
    // exit status 1 is the end value that ok gives.
    ToolRun run = Tool(Bin("nocturo-dialog"), "pick city Tokyo\nok\n", root_);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_NE(run.lines[0].find("\"action\":\"pick city Tokyo\",\"ok\":true"), std::string::npos);
    EXPECT_NE(run.lines[0].find("{\"id\":1002,\"kind\":\"combolist\",\"text\":\"Tokyo\""),
              std::string::npos);
    EXPECT_NE(run.lines[2].find("\"ended\":true,\"result\":1"), std::string::npos);
    // nocturo-sky reads the same store root, so Tokyo's coordinates must show on its latitude and
    // longitude lines.
    ToolRun sky = Tool(Bin("nocturo-sky"), "", root_);
    ASSERT_EQ(sky.status, 0);
    ASSERT_GE(sky.lines.size(), 3u);
    EXPECT_NE(sky.lines[1].find("35.676"), std::string::npos) << sky.lines[1];
    EXPECT_NE(sky.lines[2].find("139.650"), std::string::npos) << sky.lines[2];
}

TEST_F(NocturoDialogTest, MessageBoxesAndRussianTextsAreReportedInUtf8) {
    ToolRun run = Tool(Bin("nocturo-dialog"),
                       "language ru\ntype city Лондон\nanswer no\nclick add\nbogus\n", root_);
    EXPECT_EQ(run.status, 2);  // the end of the script closes the dialog
    ASSERT_EQ(run.lines.size(), 6u);
    EXPECT_NE(run.lines[0].find("\"title\":\" Параметры заставки \\\"Nocturo\\\"\""),
              std::string::npos);
    EXPECT_NE(run.lines[3].find("\"caption\":\"Добавление в список\",\"icon\":\"information\","
                                "\"buttons\":\"yesno\",\"default\":\"yes\",\"answer\":\"no\""),
              std::string::npos)
        << run.lines[3];
    EXPECT_NE(run.lines[4].find("\"action\":\"bogus\",\"ok\":false"), std::string::npos);
    EXPECT_NE(run.lines[5].find("\"Language\":1"), std::string::npos);
}

// Typing the start of a name finds the city, as in the GTK dialog.
TEST_F(NocturoDialogTest, TypingAPrefixFindsTheCity) {
    ToolRun run =
        Tool(Bin("nocturo-dialog"), "type city Sydn\nkey city down\nkey city up\nok\n", root_);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 5u);
    EXPECT_NE(run.lines[0].find("{\"id\":1002,\"kind\":\"combolist\",\"text\":\"Sydn\""),
              std::string::npos);
    EXPECT_NE(run.lines[0].find("\"Latitude\":-33.91999"), std::string::npos) << run.lines[0];
    EXPECT_NE(run.lines[0].find("\"PlaceOther\":0"), std::string::npos);
    EXPECT_NE(run.lines[2].find("\"text\":\"Sydney\""), std::string::npos) << run.lines[2];
    // OK stores the place the fields show: 33° 55′ 12″ S.
    EXPECT_NE(run.lines[4].find("\"Latitude\":-33.92,"), std::string::npos) << run.lines[4];
}

// Whatever arrives on standard input and whatever the store holds, every
// line printed is JSON (python3's parser, strict UTF-8), and waits are
// bounded.
TEST_F(NocturoDialogTest, EveryLineIsJsonForAnyInput) {
    std::string input =
        "type city \xC0\xFF\xFE\x80 invalid\n"
        "type lat-deg 1e999\n"
        "type city \xED\xA0\x80\xF4\x90\x80\x80\xE2\x82\n"
        "wait 99999999999999999\n"
        "pickat city 99999999999999999999\n"
        "click 18446744073709551617\n"
        "type city Tab\there\x01\x7F\n";
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the same 20000 pseudo-random bytes (the top
        // byte of each state) are fed on every run.
        seed = seed * 1103515245u + 12345u;
        input += static_cast<char>(seed >> 24);
    }
    // The newline ends whatever line the random bytes left open, so "state" is read as an action
    // of its own.
    input += "\nstate\n";
    ToolRun run = Tool(Bin("nocturo-dialog"), input, root_);
    ASSERT_GT(run.lines.size(), 50u);
    // Each of the four invalid bytes C0 FF FE 80 must come out as one U+FFFD.
    const std::string replaced = "\xEF\xBF\xBD";  // U+FFFD
    EXPECT_NE(run.lines[0].find("\"action\":\"type city " + replaced + replaced + replaced +
                                replaced + " invalid\""),
              std::string::npos)
        << run.lines[0];
    for (int i : {3, 4, 5}) {
        EXPECT_NE(run.lines[static_cast<size_t>(i)].find("\"ok\":false"), std::string::npos)
            << run.lines[static_cast<size_t>(i)];
    }
    // A store value that JSON cannot carry (the About box leaves the place
    // as it is stored).
    double infinite = HUGE_VAL;
    // The About run must print the stored infinite latitude as null, with a note, rather than as
    // an invalid JSON number.
    SettingsWriteBinary(kSettingsSubkey, kSettingLatitude, &infinite, sizeof infinite);
    ToolRun about = Tool(Bin("nocturo-dialog") + " about", "state\n", root_);
    ASSERT_EQ(about.lines.size(), 2u);
    EXPECT_NE(about.lines[0].find("\"Latitude\":null"), std::string::npos) << about.lines[0];
    EXPECT_NE(about.lines[0].find("\"notes\":[\"Latitude is not a finite number\"]"),
              std::string::npos);
    // Both runs' lines go into one file, so a single parser pass checks all of them.
    run.lines.insert(run.lines.end(), about.lines.begin(), about.lines.end());
    std::string printed = root_ + "/printed.txt";
    std::ofstream out(printed, std::ios::binary);
    for (const std::string& line : run.lines) {
        out << line << "\n";
    }
    out.close();
    // Any line that is not strict UTF-8 or not valid JSON raises an exception in Python, which
    // makes std::system return nonzero.
    std::string check =
        "python3 -c 'import json,sys\n"
        "for n, line in enumerate(open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\")):\n"
        "    json.loads(line)\n' " +
        printed;
    EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
