// ~/.xscreensaver edited as text: a saver chosen (its entry first in the
// programs list, "mode: one", "selected:" on it) with every other byte kept,
// the choice taken back, and the file's own arrangement (a link, a
// read-only file) never overwritten.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/xscreensaver_choice.h"
#include "installer/xscreensaver_programs.h"
#include "tests/installer/temporary_home.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The entry text passed to every choose and unchoose call below.
const std::string kEntry = "GL: nocturo -root";
// The line the chooser writes for kEntry when it inserts it into a programs list: four tabs, the
// entry, padding, a literal backslash-n and a continuation backslash.
const std::string kEntryLine = "\t\t\t\tGL: nocturo -root\t\t\t    \\n\\\n";

// Lists each programs entry in order, with a leading "-" on a disabled one, so tests can compare
// lists without caring about spacing.
std::vector<std::string> Commands(const std::string& text) {
    std::vector<std::string> commands;
    for (const XscreensaverEntry& entry : XscreensaverListPrograms(text)) {
        commands.push_back((entry.enabled ? "" : "-") + entry.command);
    }
    return commands;
}

// One shape of file and its exact text after choosing.
struct ChooseCase {
    const char* what;
    std::string before;
    std::string after;  // byte for byte
};

// Each shape of file: the exact text after choosing; choosing again changes
// nothing; taking the choice back gives the first text again where the
// edit left the person's lines whole.
TEST(XscreensaverChoice, ChoosesTheEntryAndKeepsEveryOtherByte) {
    // With no file or no programs list, the list, "mode" and "selected" are appended. An entry
    // already listed, even with other spacing, is selected where it stands. Otherwise the new line
    // goes first and an existing "selected" becomes 0, keeping its own separator. CRLF files get
    // CRLF on the new line. A disabled copy of the entry stays as it is and an enabled one is
    // inserted. A file without a final newline gets one before the appended lines.
    const ChooseCase cases[] = {
        {"NoFile", "",
         "programs:\t\t\t\t\t\t\t      \\\n\t\t\t\tGL: nocturo -root\t\t\t    \\n\n"
         "mode:\t\tone\nselected:\t\t0\n"},
        {"DaemonDefault",
         "# XScreenSaver Preferences File\nmode:\t\trandom\nselected:\t-1\n\nprograms:\t\t\t"
         "\t\t\t\t      \\\n\t\t\t\tmaze -root\t\t\t\t    \\n\\\n-\t\t\t\trocks -root\t\t\t"
         "\t    \\n\\\n  GL: \t\t\t\tgears -root\t\t\t\t    \\n\n\npointerHysteresis: 10\n",
         "# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t0\n\nprograms:\t\t\t"
         "\t\t\t\t      \\\n" +
             kEntryLine +
             "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n-\t\t\t\trocks -root\t\t\t"
             "\t    \\n\\\n  GL: \t\t\t\tgears -root\t\t\t\t    \\n\n\npointerHysteresis: 10\n"},
        {"AlreadyListedSecond",
         "mode: random\nprograms: \\\n\tmaze -root \\n\\\n\tGL: nocturo   -root \\n\n",
         "mode: one\nprograms: \\\n\tmaze -root \\n\\\n\tGL: nocturo   -root \\n\n"
         "selected:\t\t1\n"},
        {"CrlfAndContinuedEntries",
         "mode:\trandom\r\nprograms:\t\\\r\n\tqix -root -solid \\\r\n\t  -segments 100 \\n\\\r\n"
         "\tmaze -root \\n\\\r\n\r\nlock:\tFalse\r\n",
         "mode:\tone\r\nprograms:\t\\\r\n\t\t\t\tGL: nocturo -root\t\t\t    \\n\\\r\n"
         "\tqix -root -solid \\\r\n\t  -segments 100 \\n\\\r\n\tmaze -root \\n\\\r\n\r\n"
         "lock:\tFalse\r\nselected:\t\t0\r\n"},
        {"NoProgramsList", "timeout: 0:05:00\nlock: True",
         "timeout: 0:05:00\nlock: True\nprograms:\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tGL: nocturo -root\t\t\t    \\n\nmode:\t\tone\nselected:\t\t0\n"},
        {"DisabledEntryIsNotChosen", "programs: \\\n-\tGL: nocturo -root \\n\n",
         "programs: \\\n" + kEntryLine +
             "-\tGL: nocturo -root \\n\nmode:\t\tone\nselected:\t\t0\n"},
    };
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.what);
        XscreensaverChoiceUndo undo;
        const std::string after = XscreensaverChoose(c.before, kEntry, &undo);
        EXPECT_EQ(after, c.after);
        XscreensaverChoiceUndo again;
        // Choosing is idempotent: a file that already shows the choice comes back unchanged.
        EXPECT_EQ(XscreensaverChoose(after, kEntry, &again), after) << "a second time";
        // The undo round trip is checked only where the original text ends in a newline, which
        // leaves the empty and unterminated files out of that check.
        if (!c.before.empty() && c.before.back() == '\n') {
            EXPECT_EQ(XscreensaverUnchoose(after, kEntry, undo), c.before);
        }
    }
}

// The first entry sits on the "programs:" line itself. After choosing, the new entry comes before
// it and both are still read as entries. Taking the choice back leaves the two original entries in
// their order.
TEST(XscreensaverChoice, TheEntryOnTheKeysLineMovesDown) {
    XscreensaverChoiceUndo undo;
    const std::string after =
        XscreensaverChoose("programs: maze -root \\n\\\n\tqix -root\n", kEntry, &undo);
    EXPECT_THAT(Commands(after), ElementsAre("nocturo -root", "maze -root", "qix -root"));
    EXPECT_THAT(Commands(XscreensaverUnchoose(after, kEntry, undo)),
                ElementsAre("maze -root", "qix -root"));
}

// Taking a choice back from a file the person changed since.
TEST(XscreensaverChoice, TakingBackFollowsWhatThePersonDidSince) {
    // The settings the undo must restore are "mode: random" and "selected: 3".
    const std::string before =
        "mode: random\nselected: 3\nprograms: \\\n\tmaze -root \\n\\\n"
        "\tqix -root \\n\n";
    XscreensaverChoiceUndo undo;
    const std::string chosen = XscreensaverChoose(before, kEntry, &undo);
    std::string value;

    // Another line added: the choice goes back, the new line stays.
    const std::string edited = "timeout: 0:01:00\n" + chosen;
    // A line the person added after the choice survives the undo, while mode and selected go back
    // to their old values.
    EXPECT_EQ(XscreensaverUnchoose(edited, kEntry, undo), "timeout: 0:01:00\n" + before);

    // Another saver chosen since (qix, now the third): it stays chosen and
    // its number follows the list closing up.
    std::string other = chosen;
    // 11 is the length of "selected: 0". After the choice the list is nocturo, maze, qix, so 2
    // means qix.
    other.replace(other.find("selected: 0"), 11, "selected: 2");
    // With nocturo removed, qix moves from 2 to 1, and "mode: one" stays because the person's own
    // choice replaced the install's.
    const std::string back = XscreensaverUnchoose(other, kEntry, undo);
    ASSERT_TRUE(XscreensaverResource(back, "selected", &value));
    EXPECT_EQ(value, "1");
    ASSERT_TRUE(XscreensaverResource(back, "mode", &value));
    EXPECT_EQ(value, "one");
    EXPECT_THAT(Commands(back), ElementsAre("maze -root", "qix -root"));
}

// A program in the xscreensaver directory is listed by its bare name, and any other path is
// single-quoted with -root. The named form adds a display name and the argument s, and writes an
// embedded single quote as '\''. The program name is read back from a quoted path without its
// directories.
TEST(XscreensaverChoice, EntriesForTheSystemAndOtherPrograms) {
    EXPECT_EQ(XscreensaverEntryForProgram("/usr/libexec/xscreensaver/nocturo"),
              "GL: nocturo -root");
    EXPECT_EQ(XscreensaverEntryForProgram("/home/a b/bin/Nocturo.scr"),
              "GL: '/home/a b/bin/Nocturo.scr' -root");
    EXPECT_EQ(XscreensaverEntryFor("/home/a b/it's/Nocturo.scr"),
              "GL: \"Nocturo 3D\" '/home/a b/it'\\''s/Nocturo.scr' s");
    EXPECT_EQ(XscreensaverProgramName("'/home/a b/Nocturo.scr' s"), "Nocturo.scr");
}

class XscreensaverFile : public TemporaryHome {};

// The file itself: what is written, and what is refused and left exactly
// as it was (a link and its target, a read-only file, a folder).
TEST_F(XscreensaverFile, WritesAtomicallyAndNeverThroughALink) {
    const std::string path = Path(".xscreensaver");
    const std::string mine = "mode: random\nprograms: \\\n\tmaze -root \\n\n";

    // With no file at first, choosing creates it and reports that it did not exist, and the text
    // on disk equals the change's after field. A second call reports the file unchanged.
    XscreensaverFileChange made = XscreensaverChooseInFile(path, kEntry);
    EXPECT_EQ(made.outcome, kXscreensaverChosen);
    EXPECT_FALSE(made.existed);
    EXPECT_EQ(Read(path), made.after);
    EXPECT_EQ(XscreensaverChooseInFile(path, kEntry).outcome, kXscreensaverUnchanged);

    // An existing file that is chosen into keeps its permission bits, and the change records its
    // old text.
    Write(path, mine);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const XscreensaverFileChange chosen = XscreensaverChooseInFile(path, kEntry);
    EXPECT_EQ(chosen.outcome, kXscreensaverChosen);
    EXPECT_EQ(chosen.before, mine);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file keeps its mode";

    // Each refusal lays out the path its own way; captureless lambdas convert to the plain
    // function pointer.
    struct Refused {
        const char* what;
        void (*prepare)(const std::string& path, const std::string& home);
    } refusals[] = {
        {"ReadOnly",
         [](const std::string& p, const std::string&) {
             std::filesystem::remove(p);
             Write(p, "mode: random\n");
             chmod(p.c_str(), 0444);
         }},
        {"LinkToAFile",
         [](const std::string& p, const std::string& base) {
             std::filesystem::remove(p);
             Write(base + "/dotfiles/xscreensaver", "mode: random\n");
             symlink((base + "/dotfiles/xscreensaver").c_str(), p.c_str());
         }},
        {"DanglingLink",
         [](const std::string& p, const std::string& base) {
             std::filesystem::remove(p);
             symlink((base + "/nowhere").c_str(), p.c_str());
         }},
        {"Folder",
         [](const std::string& p, const std::string&) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }},
    };
    // A snapshot of the home taken before the calls proves that neither the chooser nor the
    // lower-level XscreensaverWriteFile writes anything, not even through a link to its target;
    // the problem text must name the path.
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.what);
        r.prepare(path, home);
        const auto tree = Tree();
        const XscreensaverFileChange change = XscreensaverChooseInFile(path, kEntry);
        EXPECT_EQ(change.outcome, kXscreensaverRefused);
        EXPECT_THAT(change.problem, HasSubstr(path));
        EXPECT_EQ(Tree(), tree) << "nothing written anywhere";
        std::string problem;
        EXPECT_EQ(XscreensaverWriteFile(path, "x\n", &problem), 0);
        EXPECT_EQ(Tree(), tree);
        // The path is cleared before the next case lays out its own.
        std::filesystem::remove(path);
        chmod(path.c_str(), 0644);
    }
    // Neither call created the dangling link's target.
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}

// nocturo --use-in-xscreensaver, the command a package user runs.
TEST_F(XscreensaverFile, TheSaversCommandChoosesItOnce) {
    // env -i gives the saver only HOME and PATH, so it edits the test's home.
    const std::string command = "env -i HOME='" + home + "' PATH=/usr/bin:/bin " +
                                NOCTURO_BINARY_DIR + "/bin/Nocturo.scr --use-in-xscreensaver";
    Write(Path(".xscreensaver"), "mode:\trandom\r\nlock:\tFalse\r\n");
    ASSERT_EQ(std::system((command + " > '" + Path("out") + "'").c_str()), 0);
    const std::string first = Read(Path(".xscreensaver"));
    // The CRLF endings of the person's file are kept in the edit.
    EXPECT_THAT(first, HasSubstr("mode:\tone\r\nlock:\tFalse\r\n"));
    // The built program's absolute path becomes the only entry, with -root.
    EXPECT_THAT(Commands(first),
                ElementsAre(std::string(NOCTURO_BINARY_DIR) + "/bin/Nocturo.scr -root"));
    EXPECT_THAT(Read(Path("out")), HasSubstr("Nocturo.scr c"));
    ASSERT_EQ(std::system((command + " > '" + Path("out") + "'").c_str()), 0);
    EXPECT_EQ(Read(Path(".xscreensaver")), first) << "a second run changes nothing";
    EXPECT_THAT(Read(Path("out")), HasSubstr("already"));

    // A relative link in place of the file makes the command exit with status 1 and an error about
    // symbolic links, and the link stays.
    std::filesystem::remove(Path(".xscreensaver"));
    symlink("dotfiles/xscreensaver", Path(".xscreensaver").c_str());
    const int status = std::system((command + " 2> '" + Path("err") + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(Read(Path("err")), HasSubstr("symbolic link"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path(".xscreensaver")));
}

}  // namespace
