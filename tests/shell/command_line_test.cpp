/*
 * Checks the saver's command-line handling in two layers against a fake platform. The
 * Windows-style layer first strips the program name with SaverArgumentText, then SaverParseCommand
 * reads one switch letter and an optional number. SaverParseArguments reads an argv array and
 * accepts both those switches and hack-style words such as root, window-id, delay and fps.
 * SaverRunCommand then acts on the parsed SaverCommand. The RunCommandTest fixture resets the fake
 * platform before each test and the saver's state after it, so calls recorded in fake.calls belong
 * to one test only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/glscrnsv.h"
#include "tests/shell/fake_platform.h"

namespace {

// The program name ends at the closing quote, or at the first blank if it is unquoted. The \x01
// case shows that control characters count as blanks along with tab and space. An unclosed quote
// swallows the whole line, so nothing is left as arguments.
TEST(ArgumentTextTest, ProgramNameAndFollowingBlanksAreSkipped) {
    struct Case {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"\"C:/Program Files/Nocturo.scr\" /s", "/s"},
        {"\"no closing quote /s", ""},
        {"Nocturo.scr\t \x01/p 12", "/p 12"},
        {"Nocturo.scr", ""},
        {"\"\"   w", "w"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SaverArgumentText(c.commandLine), c.arguments) << c.commandLine;
    }
}

// The first letter after any spaces, '-' and '/' picks the action, in either case. Digits after
// optional spaces give the window, and parsing stops at the first non-digit, so "77x" gives 77. A
// colon stops number parsing, so "/p:1234" gives window 0. A 'c' switch marks the foreground
// window as owner, but empty text does not.
TEST(CommandGrammarTest, SwitchesAndNumbers) {
    struct Case {
        const char* text;
        SaverAction action;
        uint32_t window;
        bool foregroundOwner;
    } cases[] = {
        {"", ACTION_CONFIGURE, 0, false},
        {" -/ --//", ACTION_CONFIGURE, 0, false},
        {"/S", ACTION_FULL_SCREEN, 0, false},
        {"-s", ACTION_FULL_SCREEN, 0, false},
        {" /s x", ACTION_FULL_SCREEN, 0, false},
        {"s --window-id 0x1234", ACTION_FULL_SCREEN, 0, false},
        {"/p 1234", ACTION_PREVIEW, 1234, false},
        {"/P1234", ACTION_PREVIEW, 1234, false},
        {"/l   77x", ACTION_PREVIEW, 77, false},
        {"/p", ACTION_PREVIEW, 0, false},
        {"/p:1234", ACTION_PREVIEW, 0, false},
        {"/p 4294967297", ACTION_PREVIEW, 1, false},  // 32-bit wrap-around
        {"/c:1234", ACTION_CONFIGURE, 0, true},
        {"C", ACTION_CONFIGURE, 0, true},
        {"/a 55", ACTION_CHANGE_PASSWORD, 55, false},
        {"/a", ACTION_CHANGE_PASSWORD, 0, false},
        {"/w", ACTION_TEST_WINDOW, 0, false},
        {"W anything", ACTION_TEST_WINDOW, 0, false},
        {"/x", ACTION_INVALID, 0, false},
        {"/?", ACTION_INVALID, 0, false},
        {"\t/s", ACTION_INVALID, 0, false},  // only blanks, '-' and '/' are skipped
        {"\xe9", ACTION_INVALID, 0, false},
        {"ps", ACTION_PREVIEW, 0, false},
    };
    // Each field is checked separately, and the failure message names the input text.
    for (const Case& c : cases) {
        SaverCommand command = SaverParseCommand(c.text);
        EXPECT_EQ(command.action, c.action) << c.text;
        EXPECT_EQ(command.window, c.window) << c.text;
        EXPECT_EQ(command.ownerIsForeground, c.foregroundOwner) << c.text;
    }
}

// The program's arguments, as xscreensaver, its settings program, xsecurelock
// and people write them: the hack words beside the Windows forms.
TEST(ArgumentGrammarTest, HackWordsBesideTheWindowsForms) {
    // framePeriodMs is the delay in microseconds divided by 1000: 20000 gives 20 and 1499 gives 1.
    // Without a delay it stays at 32, and delays above 10000000 are rejected. A window-id beats
    // root whichever comes first. Help wins over every other word.
    struct Case {
        std::vector<std::string> args;
        SaverAction action;
        SaverHost host;
        uint32_t window;
        UINT periodMs;
        bool fps;
    } cases[] = {
        // The Windows forms, unchanged.
        {{"/s"}, ACTION_FULL_SCREEN, HOST_OWN, 0, 32, false},
        {{"-s", "--fps"}, ACTION_FULL_SCREEN, HOST_OWN, 0, 32, false},  // the rest is ignored
        {{"/p", "1234"}, ACTION_PREVIEW, HOST_OWN, 1234, 32, false},
        {{"/w"}, ACTION_TEST_WINDOW, HOST_OWN, 0, 32, false},
        {{"-w", "--window-id", "5"}, ACTION_TEST_WINDOW, HOST_OWN, 0, 32, false},
        {{}, ACTION_CONFIGURE, HOST_OWN, 0, 32, false},
        {{"/x"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--foo"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--sx"}, ACTION_FULL_SCREEN, HOST_OWN, 0, 32, false},  // dashes skipped, then `s`
        // The hack words.
        {{"-root"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 32, false},
        {{"--root"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 32, false},
        {{"-window-id", "0x2a00005"}, ACTION_FULL_SCREEN, HOST_WINDOW, 0x2a00005, 32, false},
        {{"--window-id=12345"}, ACTION_FULL_SCREEN, HOST_WINDOW, 12345, 32, false},
        {{"-root", "-window-id", "0x10"}, ACTION_FULL_SCREEN, HOST_WINDOW, 0x10, 32, false},
        {{"--window-id", "0x10", "--root"}, ACTION_FULL_SCREEN, HOST_WINDOW, 0x10, 32, false},
        {{"--fps"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 32, true},
        {{"-root", "-fps", "-delay", "20000"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 20, true},
        {{"--delay", "0"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 0, false},
        {{"--delay=1499"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 1, false},
        {{"--delay", "10000000"}, ACTION_FULL_SCREEN, HOST_ROOT, 0, 10000, false},
        {{"--help"}, ACTION_HELP, HOST_ROOT, 0, 32, false},
        {{"-h"}, ACTION_HELP, HOST_ROOT, 0, 32, false},
        {{"--root", "--help"}, ACTION_HELP, HOST_ROOT, 0, 32, false},
        {{"--version"}, ACTION_VERSION, HOST_ROOT, 0, 32, false},
        // The Wayland words, with the frame options; help wins as it does.
        {{"--wayland-background"}, ACTION_WAYLAND_BACKGROUND, HOST_ROOT, 0, 32, false},
        {{"-wayland-saver", "--fps"}, ACTION_WAYLAND_SAVER, HOST_ROOT, 0, 32, true},
        {{"--delay=64000", "--wayland-saver"}, ACTION_WAYLAND_SAVER, HOST_ROOT, 0, 64, false},
        {{"--wayland-saver", "--wayland-saver"}, ACTION_WAYLAND_SAVER, HOST_ROOT, 0, 32, false},
        {{"--wayland-saver", "--help"}, ACTION_HELP, HOST_ROOT, 0, 32, false},
        // Bad hack lines: an unknown word, a missing or bad value, a stray argument.
        {{"--root", "--bogus"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--root", "s"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--window-id"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--window-id", "0"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--window-id", "0x1z"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--window-id", "0x100000000"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--delay", "-5"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--delay", "10000001"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--delay", "99999999999999999999"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
        {{"--delay", "2ms"}, ACTION_INVALID, HOST_OWN, 0, 32, false},
    };
    // Builds a main-style argv of the form nocturo plus the case's words. The pointers come from
    // words, which does not grow after the insert, so they stay valid for the call.
    for (const Case& c : cases) {
        std::vector<std::string> words = {"nocturo"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        std::string text;
        for (std::string& w : words) {
            argv.push_back(w.data());
            text += w + " ";
        }
        // A null pointer ends argv, as it does for main.
        argv.push_back(nullptr);
        SaverCommand command = SaverParseArguments(static_cast<int>(words.size()), argv.data());
        EXPECT_EQ(command.action, c.action) << text;
        // The host, window, period and fps of a rejected line are not part of the contract, so
        // they go unchecked.
        if (c.action == ACTION_INVALID) {
            continue;
        }
        EXPECT_EQ(command.host, c.host) << text;
        EXPECT_EQ(command.window, c.window) << text;
        EXPECT_EQ(command.framePeriodMs, c.periodMs) << text;
        EXPECT_EQ(command.showFps, c.fps) << text;
    }
}

// badWord points at the offending argument itself. For a missing value it points at the option,
// and for a bad value it points at the value. Among conflicting modes it points at the later one.
// "-ro" fails because r is not a switch letter and "-ro" is not a whole option.
TEST(ArgumentGrammarTest, BadHackLinesNameTheWordAtFault) {
    struct Case {
        std::vector<std::string> args;
        const char* word;
    } cases[] = {
        {{"--root", "--bogus"}, "--bogus"},
        {{"--root", "stray"}, "stray"},
        {{"--delay", "fast"}, "fast"},
        {{"--fps", "--window-id"}, "--window-id"},
        // Neither a switch nor a whole hack option.
        {{"-ro", "--fp"}, "-ro"},
        {{"x"}, "x"},
        // One Wayland way of running, and no X11 window beside it.
        {{"--wayland-saver", "--wayland-background"}, "--wayland-background"},
        {{"--wayland-background", "-root"}, "--wayland-background"},
        {{"--window-id", "0x10", "--wayland-saver"}, "--wayland-saver"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"nocturo"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        SaverCommand command = SaverParseArguments(static_cast<int>(words.size()), argv.data());
        ASSERT_EQ(command.action, ACTION_INVALID) << c.word;
        // Checked as non-null first so that EXPECT_STREQ never compares a null pointer.
        ASSERT_NE(command.badWord, nullptr) << c.word;
        EXPECT_STREQ(command.badWord, c.word);
    }
}

// Starts at a non-zero value, so a recorded owner of 0 proves the dialog was really called.
HWND dialogOwner = 12345;
// Returns 7 so the test can see that SaverRunCommand passes the dialog's result through.
int RecordingDialog(HWND owner) {
    dialogOwner = owner;
    return 7;
}

class RunCommandTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetFakePlatform(); }
    void TearDown() override { SaverResetForTests(); }
    // Parses with the Windows-style grammar and returns SaverRunCommand's result.
    int Run(const char* text) { return SaverRunCommand(SaverParseCommand(text)); }
};

TEST_F(RunCommandTest, FailuresEndWithMinusOneAndShowNothing) {
    // Window 4242 exists, so "/p 4243" fails only because its window is missing. "/a 4242" fails
    // even though its window exists.
    fake.existing.push_back(4242);
    for (const char* text : {"/x", "/p 0", "/p", "/p:4242", "/p 4243", "/a", "/a 4242"}) {
        EXPECT_EQ(Run(text), -1) << text;
    }
    // No failing command reaches the platform at all.
    EXPECT_TRUE(fake.calls.empty());  // no window was made
}

TEST_F(RunCommandTest, ConfigureRunsTheDialogWithItsOwner) {
    // With a 'c' switch the foreground window, 99, becomes the owner. Empty text gives no owner,
    // which is 0.
    fake.foreground = 99;
    SaverSetDialogRunner(RecordingDialog);
    EXPECT_EQ(Run("/c:1234"), 7);
    EXPECT_EQ(dialogOwner, 99u);
    EXPECT_EQ(Run(""), 7);
    EXPECT_EQ(dialogOwner, 0u);
    // Configure mode leaves no shell state behind.
    EXPECT_EQ(shellState, nullptr);
}

TEST_F(RunCommandTest, ConfigureWithoutDialogNotesItAndSucceeds) {
    // With no dialog runner set, configure mode writes a single line mentioning the settings
    // dialog to stderr and returns 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run("/c"), 0);
    std::string note = testing::internal::GetCapturedStderr();
    EXPECT_NE(note.find("settings dialog"), std::string::npos);
    // The only newline is the last character, so the note is exactly one line.
    EXPECT_EQ(note.find('\n'), note.size() - 1);  // one line
}

// When another saver window exists, full screen brings that window to the front and creates no
// window of its own.
TEST_F(RunCommandTest, AnotherSaverWindowMakesFullScreenShowNothing) {
    fake.otherSaver = 555;
    fake.existing.push_back(555);
    EXPECT_EQ(Run("/s"), 0);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"foreground 555"}));
}

}  // namespace
