// setup_nocturo --unattended and --uninstall as a script runs them, each in
// a fresh temporary home: the files, the settings, the hand-over to
// xscreensaver, the failures, and removal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/xscreensaver_choice.h"
#include "installer/xscreensaver_programs.h"
#include "settings/settings_store.h"
#include "tests/installer/temporary_home.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The carried files, in order, as the build made them (name|path ...).
struct Carried {
    // `name` is the last component of `source`; `source` is the build's path, read to get the
    // expected bytes.
    std::string name, source, installed;  // installed: relative to the home
};

// Splits NOCTURO_CARRIED_FILES at each '|' into source paths and keeps their order, so index 2 is
// always the third listed file. Each destination is chosen by file name: "Nocturo.scr" and
// "nocturo-wallpaper" go to .local/bin, names starting "nocturo-wallpaper." go to the systemd user
// folder, and the rest go under `folder`. For example, a source ending in "/town_ru" with kFolder
// becomes ".local/share/Nocturo 3D/town_ru".
std::vector<Carried> CarriedFiles(const std::string& folder) {
    std::vector<Carried> files;
    std::istringstream list(NOCTURO_CARRIED_FILES);
    std::string source;
    while (std::getline(list, source, '|')) {
        const std::string name = std::filesystem::path(source).filename().string();
        // rfind with position 0 is a starts-with test; the exact name "nocturo-wallpaper" is
        // matched first, so only names with something after its dot reach the systemd folder.
        const std::string installed =
            name == "Nocturo.scr" || name == "nocturo-wallpaper" ? ".local/bin/" + name
            : name.rfind("nocturo-wallpaper.", 0) == 0           ? ".config/systemd/user/" + name
                                                                 : folder + "/" + name;
        files.push_back({name, source, installed});
    }
    return files;
}

// Relative to the home; an install run without --folder writes here, as the first test checks.
const char* kFolder = ".local/share/Nocturo 3D";
constexpr int kDialogEndedOk = 1;  // nocturo-dialog's exit code: the dialog ended with OK

// Adds helpers that read and write the temporary home's settings store and ~/.xscreensaver; every
// test starts from that fresh home.
class SetupInstall : public TemporaryHome {
  protected:
    // A value of the settings store of this home ("" when absent).
    std::string Setting(const char* name) {
        // The settings calls find their store through this variable; it is set only around the one
        // read and cleared right after.
        setenv("NOCTURO_SETTINGS_DIR", StoreDirectory().c_str(), 1);
        // The buffer is zeroed and one byte shorter is passed, so a text of up to 399 bytes still
        // ends in a zero.
        char buffer[400] = {};
        const int ok = SettingsReadValue(kSettingsSubkey, name, buffer, sizeof buffer - 1);
        unsetenv("NOCTURO_SETTINGS_DIR");
        // A failed read gives the marker "<absent>", which tests compare against; an empty text
        // value stays distinct from it.
        if (!ok) {
            return "<absent>";
        }
        const SettingsValueInfo* info = SettingsFindValue(name);
        if (info != nullptr && info->kind == kSettingsText) {
            return buffer;
        }
        // Non-text values are shown as the number in their first byte only, so the single byte 0
        // written for ShowStar reads back as "0".
        return std::to_string(static_cast<int>(static_cast<unsigned char>(buffer[0])));
    }

    // Creates the subkey first so the write also works in a home that has no store yet; a failed
    // ASSERT ends only this helper.
    void WriteSetting(const char* name, const void* data, uint32_t size) {
        setenv("NOCTURO_SETTINGS_DIR", StoreDirectory().c_str(), 1);
        ASSERT_EQ(SettingsCreateKey(kSettingsSubkey), 1);
        ASSERT_EQ(SettingsWriteBinary(kSettingsSubkey, name, data, size), 1);
        unsetenv("NOCTURO_SETTINGS_DIR");
    }

    // Each entry whose program name is Nocturo.scr adds 1 (the bool converts to 0 or 1); tests use
    // this to show a repeated install adds no second entry.
    int NocturoEntries() {
        int count = 0;
        for (const XscreensaverEntry& entry :
             XscreensaverListPrograms(Read(Path(".xscreensaver")))) {
            count += XscreensaverProgramName(entry.command) == "Nocturo.scr";
        }
        return count;
    }

    // Nothing half-written is left in the folder: no temporary files, no pack.
    void ExpectNoLeftovers(const std::string& folder) {
        // A folder that was never made has no leftovers, as in the failure case where the folder
        // cannot be created.
        if (!std::filesystem::is_directory(folder)) {
            return;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Any name starting with '.' counts as a temporary file, so the folder may hold no
            // hidden file at all; entry names are never empty, so name[0] exists.
            EXPECT_NE(name[0], '.') << "temporary file left: " << name;
            EXPECT_NE(name, "moon_1024x1024.pack");
        }
    }

    // ~/.xscreensaver runs the entry at `index` and that one only.
    void ExpectChosen(int index) {
        // Both resources must be present, because XscreensaverResource returns false when one is
        // missing, and mode must be "one" with selected equal to `index`.
        const std::string text = Read(Path(".xscreensaver"));
        std::string value;
        EXPECT_TRUE(XscreensaverResource(text, "mode", &value));
        EXPECT_EQ(value, "one");
        EXPECT_TRUE(XscreensaverResource(text, "selected", &value));
        EXPECT_EQ(value, std::to_string(index));
    }

    // Only meaningful in a home that started without either file, as in the failure cases.
    void ExpectNoHandOver() {
        EXPECT_FALSE(Exists(Path(".xscreensaver")));
        EXPECT_FALSE(Exists(Path(".local/share/applications/screensavers/nocturo.desktop")));
    }
};

TEST_F(SetupInstall, WritesEveryCarriedFileTheSettingsAndTheHandOver) {
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    EXPECT_THAT(output, HasSubstr("Setup is complete\n"));
    const std::string folder = Path(kFolder);
    // Each carried file must arrive byte for byte at its destination, except the pack, which must
    // be gone.
    for (const Carried& file : CarriedFiles(kFolder)) {
        if (file.name == "moon_1024x1024.pack") {
            EXPECT_FALSE(Exists(folder + "/" + file.name)) << "the pack is deleted once unpacked";
            continue;
        }
        EXPECT_EQ(Read(Path(file.installed)), Read(file.source)) << file.name;
    }
    // Masking with owner_exec leaves that bit alone, so the saver must be executable by its owner.
    EXPECT_EQ(std::filesystem::status(Path(".local/bin/Nocturo.scr")).permissions() &
                  std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec);
    EXPECT_EQ(Read(folder + "/moon_2048x1024.bmp"),
              Read(std::string(NOCTURO_BINARY_DIR) + "/resources/moon_2048x1024.bmp"));
    ExpectNoLeftovers(folder);

    // The four paths point into the install folder; Language 0 is what an English run stores (the
    // Russian test expects 1), and Latitude stays unset.
    EXPECT_EQ(Setting(kSettingTextures00), folder + "/moon_2048x1024.bmp");
    EXPECT_EQ(Setting(kSettingTextures01), folder + "/moon_256x128.bmp");
    EXPECT_EQ(Setting(kSettingPlaces00), folder + "/town_en");
    EXPECT_EQ(Setting(kSettingPlaces01), folder + "/town_ru");
    EXPECT_EQ(Setting(kSettingLanguage), "0");
    EXPECT_EQ(Setting(kSettingShowStar), "1");
    EXPECT_EQ(Setting(kSettingShowText), "1");
    EXPECT_EQ(Setting(kSettingLatitude), "<absent>") << "the place is the settings dialog's";

    // No ~/.xscreensaver before: one made with Nocturo 3D alone, chosen.
    const std::vector<XscreensaverEntry> listed =
        XscreensaverListPrograms(Read(Path(".xscreensaver")));
    ASSERT_EQ(listed.size(), 1u);
    // The command is the saver's full path plus " s", the same as the desktop entry's Exec line
    // below.
    EXPECT_EQ(listed[0].command, Path(".local/bin/Nocturo.scr") + " s");
    ExpectChosen(0);
    const std::string desktop =
        Read(Path(".local/share/applications/screensavers/nocturo.desktop"));
    EXPECT_THAT(desktop, HasSubstr("\nExec=" + Path(".local/bin/Nocturo.scr") + " s\n"));

    // A second install lists it no second time and leaves the file alone.
    const std::string first = Read(Path(".xscreensaver"));
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    EXPECT_EQ(Read(Path(".xscreensaver")), first);
    EXPECT_EQ(NocturoEntries(), 1);
}

TEST_F(SetupInstall, KeepsTheUsersOwnProgramsAndOtherLines) {
    // A list of three programs: rocks is disabled by its leading "-", and gears carries a "GL:"
    // prefix that the parser leaves out of its command.
    const std::string mine =
        "# XScreenSaver Preferences File\n"
        "timeout:\t0:10:00\n"
        "programs:\t\t\t\t\t\t\t      \\\n"
        "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
        "-\t\t\t\trocks -root\t\t\t\t    \\n\\\n"
        "  GL:\t\t\t\tgears -root\t\t\t\t    \\n\n"
        "\n"
        "pointerPollTime:\t0:00:05\n";
    Write(Path(".xscreensaver"), mine);
    // The folder is quoted for the shell because it is a full path under the home.
    ASSERT_EQ(RunSetup("--unattended --folder '" + Path("Moon") + "'"), 0) << output;
    const std::string after = Read(Path(".xscreensaver"));
    const std::vector<XscreensaverEntry> listed = XscreensaverListPrograms(after);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].command, Path(".local/bin/Nocturo.scr") + " s");
    EXPECT_EQ(listed[1].command, "maze -root");
    // listed[2] is the disabled rocks entry; the new entry goes first, ahead of the user's three.
    EXPECT_FALSE(listed[2].enabled);
    EXPECT_EQ(listed[3].command, "gears -root");
    ExpectChosen(0);
    // Every line of the user's stays, in its order; the entry and the two
    // resources are the only new lines.
    EXPECT_EQ(XscreensaverRemoveEntry(after, listed[0].text, ""),
              mine + "mode:\t\tone\nselected:\t\t0\n");
    ASSERT_EQ(RunSetup("--unattended --folder '" + Path("Moon") + "'"), 0) << output;
    EXPECT_EQ(Read(Path(".xscreensaver")), after);
    // The second run with the same --folder also keeps the place lists pointing into Moon.
    EXPECT_EQ(Setting(kSettingPlaces01), Path("Moon/town_ru"));
}

TEST_F(SetupInstall, RussianSetupMakesTheSaverRussian) {
    ASSERT_EQ(RunSetup("--unattended --language ru"), 0) << output;
    EXPECT_THAT(output, HasSubstr("Установка программы завершена\n"));
    EXPECT_EQ(Setting(kSettingLanguage), "1");
    // Index 2 in build order is the Russian list, so the stored path must name a copy of it.
    EXPECT_EQ(Read(Setting(kSettingPlaces01)),
              Read(CarriedFiles(kFolder)[2].source));  // the Russian city list
    // The saver's settings dialog then opens in Russian on the installed
    // Russian list: in UTC its default city is London, found in town_ru.
    const std::string command = "printf 'ok\\n' | env -i HOME='" + home +
                                "' PATH=/usr/bin:/bin TZ=UTC " NOCTURO_BINARY_DIR
                                "/bin/nocturo-dialog > '" +
                                Path("dialog.json") + "'";
    const int status = std::system(command.c_str());
    // WEXITSTATUS takes the exit code out of the status that system returns.
    ASSERT_EQ(WEXITSTATUS(status), kDialogEndedOk) << Read(Path("dialog.json"));
    const std::string state = Read(Path("dialog.json"));
    EXPECT_THAT(state, HasSubstr("\"Language\":1,"));
    EXPECT_THAT(state, HasSubstr("\"CityCurrent_ru\":"));
    EXPECT_THAT(state, HasSubstr("\"Latitude\":51.5")) << state;
}

// Each way an install can fail: the failure text, exit status 1, no
// hand-over, nothing half-written left behind.
struct Failure {
    const char* what;
    const char* prepare;  // shell commands run in the home first
    const char* folder;   // relative to the home
    const char* prefix;   // before setup_nocturo in its shell
    const char* message;  // printed before the final text, or ""
};

// GoogleTest prints a parameter with this; the case name alone is enough to tell the cases apart.
void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.what;
}

class SetupFailure : public SetupInstall, public ::testing::WithParamInterface<Failure> {};

TEST_P(SetupFailure, GivesTheFailureTextAndNoHandOver) {
    const Failure& failure = GetParam();
    // The preparing commands run from the home and must succeed, or the case proves nothing.
    ASSERT_EQ(std::system(("cd '" + home + "' && " + failure.prepare).c_str()), 0);
    EXPECT_EQ(RunSetup(std::string("--unattended --folder '") + Path(failure.folder) + "'", "",
                       failure.prefix),
              1)
        << output;
    // An empty `message` matches any output, so cases without one check only the rest.
    EXPECT_THAT(output, HasSubstr(std::string(failure.message)));
    EXPECT_THAT(output, HasSubstr("Setup is not complete\n"));
    EXPECT_THAT(output, Not(HasSubstr("Setup is complete")));
    ExpectNoHandOver();
    ExpectNoLeftovers(Path(failure.folder));
    ExpectNoLeftovers(Path(".local/bin"));
    // No setting names a file that was never written; the cause is named.
    for (const char* name :
         {kSettingTextures00, kSettingTextures01, kSettingPlaces00, kSettingPlaces01}) {
        const std::string named = Setting(name);
        EXPECT_TRUE(named == "<absent>" || Exists(named)) << name << " names " << named;
    }
    EXPECT_THAT(output, HasSubstr("setup_nocturo: cannot "));
}

// "plain" is an ordinary file, so plain/Moon cannot be made; a directory named readme.txt blocks
// that file; a file at .local/bin blocks the saver's folder. ulimit -f caps the file size, and
// ignoring SIGXFSZ turns an oversized write into a short one instead of killing the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupFailure,
    ::testing::Values(Failure{"FolderCannotBeMade", "touch plain", "plain/Moon", "", ""},
                      Failure{"FileCannotBeWritten", "mkdir -p Moon/readme.txt", "Moon", "",
                              "Can't write file readme.txt\n"},
                      Failure{"SaverFolderCannotBeMade", "mkdir .local && touch .local/bin", "Moon",
                              "", "Can't write file Nocturo.scr\n"},
                      // A disk that takes 1 MB: the saver's write comes out short.
                      Failure{"ShortWrite", "true", "Moon", "ulimit -f 1024; trap '' XFSZ; ", ""}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.what); });

TEST_F(SetupInstall, RefusesAnEmptyOrOverlongFolderAndWritesNothing) {
    // A folder of only spaces and a 91-character path both end with exit status 2.
    EXPECT_EQ(RunSetup("--unattended --folder '  '"), 2);
    EXPECT_THAT(output, HasSubstr("Please enter the folder to install into."));
    EXPECT_EQ(RunSetup("--unattended --folder /" + std::string(90, 'x')), 2);
    EXPECT_THAT(output, HasSubstr("The folder name is too long."));
    // Tree() empty means the home gained nothing from either refused run.
    EXPECT_TRUE(Tree().empty());
}

TEST_F(SetupInstall, WithoutDisplayOrWithBadArgumentsSaysHowAndWritesNothing) {
    // With no arguments the output names the unattended form, as the usage text does.
    EXPECT_EQ(RunSetup(""), 2);
    EXPECT_THAT(output, HasSubstr("setup_nocturo --unattended"));
    for (const char* bad : {"--unattended --language de", "--unattended stray", "--bogus"}) {
        EXPECT_EQ(RunSetup(bad), 2) << bad;
        EXPECT_THAT(output, HasSubstr("setup_nocturo")) << bad;
    }
    EXPECT_TRUE(Tree().empty());
}

TEST_F(SetupInstall, RemovalTakesAwayExactlyWhatTheInstallAdded) {
    // The user's own things before the install: an xscreensaver file, a
    // settings store with a language and a place, a file in ~/.local/bin.
    Write(Path(".xscreensaver"), "mode:\t\trandom\nprograms:\t\\\n\t\tmaze -root \\n\n");
    Write(Path(".local/bin/mine"), "#!/bin/sh\n");
    // The language goes in as 4 bytes and the latitude as 8 bytes, written into the store before
    // the install so removal must keep them.
    const int32_t russian = 1;
    WriteSetting(kSettingLanguage, &russian, 4);
    const double latitude = 51.5;
    WriteSetting(kSettingLatitude, &latitude, 8);
    const auto before = Tree();

    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    // The second install must not add a second record that the removal would then have to undo.
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;  // twice: still one record
    // The user turns the stars off after installing: that stays theirs.
    const uint8_t off = 0;
    // A value changed after installing; removal must keep it, so ShowStar reads "0" afterwards.
    WriteSetting(kSettingShowStar, &off, 1);

    ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
    EXPECT_THAT(output, HasSubstr("Removed " + Path(".local/bin/Nocturo.scr") + "\n"));
    EXPECT_EQ(Setting(kSettingShowStar), "0");
    EXPECT_EQ(Setting(kSettingLanguage), "1");
    EXPECT_EQ(Setting(kSettingTextures00), "<absent>");
    auto after = Tree();
    // The store file is dropped from both snapshots because its contents differ by design; every
    // other path must match exactly.
    const std::string store = "/.config/nocturo/registry/user.reg";
    after.erase(store);
    auto expected = before;
    expected.erase(store);
    EXPECT_EQ(after, expected);

    // With no record left, a second removal ends with exit status 1.
    EXPECT_EQ(RunSetup("--uninstall"), 1) << "nothing is installed any more";
}

// When the install made ~/.xscreensaver itself and nothing else changed, removal deletes the file.
TEST_F(SetupInstall, RemovalTakesTheChoiceBackFromAFileChangedSince) {
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
    EXPECT_FALSE(Exists(Path(".xscreensaver")));

    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    const std::string made = Read(Path(".xscreensaver"));
    // With a line added by the user, the file stays but loses the entry and the mode resource.
    Write(Path(".xscreensaver"), "timeout:\t0:05:00\n" + made);  // the user's change
    ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
    const std::string left = Read(Path(".xscreensaver"));
    EXPECT_THAT(left, HasSubstr("timeout:\t0:05:00\n"));
    EXPECT_THAT(left, Not(HasSubstr("Nocturo.scr")));
    EXPECT_THAT(left, Not(HasSubstr("mode:")));
}

// Installed again after the person chose another saver and added a line:
// removal keeps that line and takes only Nocturo's choice back.
TEST_F(SetupInstall, RemovalAfterASecondInstallKeepsThePersonsChangesInBetween) {
    Write(Path(".xscreensaver"), "mode: random\nprograms: \\\n\tmaze -root \\n\n");
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    std::string text = Read(Path(".xscreensaver"));
    // The 12 replaced characters are "selected:" (9), two tabs (2) and "0" (1), so selection moves
    // to index 1, the person's maze.
    text.replace(text.find("selected:\t\t0"), 12, "selected:\t\t1");
    Write(Path(".xscreensaver"), "timeout: 0:02:00\n" + text);
    // The second install takes the choice back to index 0, and removal then restores the original
    // "mode: random" and the list while keeping the added timeout line.
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    ExpectChosen(0);
    ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
    EXPECT_EQ(Read(Path(".xscreensaver")),
              "timeout: 0:02:00\nmode: random\nprograms: \\\n\tmaze -root \\n\n");
}

// Install then uninstall gives ~/.xscreensaver back byte for byte, or its
// link as it was; a link or a read-only file is never written to.
struct XscreensaverShape {
    const char* what;
    // `prepare` builds the starting ~/.xscreensaver, or a link to it, in an empty home.
    void (*prepare)(const std::string& home);
};

TEST_F(SetupInstall, InstallAndRemovalGiveTheXscreensaverFileBackExactly) {
    const XscreensaverShape shapes[] = {
        {"None", [](const std::string&) {}},
        {"NoProgramsList",
         [](const std::string& h) {
             Write(h + "/.xscreensaver", "timeout: 0:05:00\nlock: True\n");
         }},
        {"Crlf",
         [](const std::string& h) {
             Write(h + "/.xscreensaver",
                   "mode:\trandom\r\nprograms:\t\\\r\n\tmaze -root \\n\\\r\n\r\n");
         }},
        {"OddContinuation",
         [](const std::string& h) {
             Write(h + "/.xscreensaver",
                   "programs: \\\n\tmaze -root \\n\\\n\nselected: 4\nmode: one");
         }},
        {"CommentInsideTheList",
         [](const std::string& h) {
             Write(h + "/.xscreensaver",
                   "programs: \\\n! old ones\\\n\tmaze -root \\n\\\n\tqix -root \\n\n");
         }},
        {"Binary",
         [](const std::string& h) {
             // 512 arbitrary bytes, including a zero byte, that are not a readable resource file.
             std::string bytes;
             for (int i = 0; i < 512; ++i) {
                 bytes += static_cast<char>(i * 7);
             }
             Write(h + "/.xscreensaver", bytes);
         }},
        {"TwentyMegabytes",
         [](const std::string& h) {
             // 20u << 20 is 20,971,520 filler bytes after a valid list.
             Write(h + "/.xscreensaver",
                   "programs: \\\n\tmaze -root \\n\n" + std::string(20u << 20, '!') + "\n");
         }},
        {"Link",
         [](const std::string& h) {
             Write(h + "/dotfiles/xscreensaver", "mode: random\n");
             // The link target is relative, so it resolves inside the home.
             symlink("dotfiles/xscreensaver", (h + "/.xscreensaver").c_str());
         }},
        {"DanglingLink",
         [](const std::string& h) { symlink("dotfiles/gone", (h + "/.xscreensaver").c_str()); }},
        {"ReadOnly",
         [](const std::string& h) {
             Write(h + "/.xscreensaver", "mode: random\n");
             // Mode 0444 leaves the file readable but not writable.
             chmod((h + "/.xscreensaver").c_str(), 0444);
         }},
    };
    for (const XscreensaverShape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Each shape starts from an empty home, so no file or record is left over from the shape
        // before.
        std::filesystem::remove_all(home);
        std::filesystem::create_directory(home);
        shape.prepare(home);
        const auto before = Tree();
        std::error_code ignored;
        // With an error_code, read_symlink returns an empty path for a regular or missing file, so
        // `link` is empty unless the shape made a link.
        const auto link = std::filesystem::read_symlink(Path(".xscreensaver"), ignored);
        ASSERT_EQ(RunSetup("--unattended"), 0) << output;
        ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
        auto after = Tree();
        // Settings store files and their folders that the install may leave behind are dropped,
        // since the home held none before.
        after.erase("/.config/nocturo/registry/user.reg");
        after.erase("/.config/nocturo/registry/lock");
        after.erase("/.config/nocturo/registry");
        after.erase("/.config/nocturo");
        after.erase("/.config");
        EXPECT_EQ(after, before);
        // The link must still be a link with the same target, not replaced by a regular file.
        EXPECT_EQ(std::filesystem::read_symlink(Path(".xscreensaver"), ignored), link);
    }
}

// A damaged or planted record: nothing outside the install's own folders
// is deleted, and what was refused is said.
TEST_F(SetupInstall, RemovalRefusesRecordsOutsideTheInstallFolders) {
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    Write(Path("Documents/thesis.txt"), "mine");
    Write(Path(".local/share/Nocturo 3D/notes.txt"), "mine too");
    Write(Path("elsewhere/readme.txt"), "a readme of another program");
    const std::string manifest = Path(".local/share/nocturo/setup.manifest");
    // The planted records name files outside the install's files, a folder record for Documents, a
    // path climbing out with "..", and a record of an unknown kind.
    std::ofstream(manifest, std::ios::app)
        << "file 4 0000000000000000 " << Path("Documents/thesis.txt") << "\n"
        << "file 8 0000000000000000 " << Path(".local/share/Nocturo 3D/notes.txt") << "\n"
        << "file 27 0000000000000000 " << Path("elsewhere/readme.txt") << "\n"
        << "folder " << Path("Documents") << "\n"
        << "file 4 0 " << Path("../x") << "\n"
        << "remove-everything /\n";
    // Refused records make removal end with status 1 while it still removes what it may.
    EXPECT_EQ(RunSetup("--uninstall"), 1) << output;
    EXPECT_EQ(Read(Path("Documents/thesis.txt")), "mine");
    EXPECT_EQ(Read(Path(".local/share/Nocturo 3D/notes.txt")), "mine too");
    EXPECT_EQ(Read(Path("elsewhere/readme.txt")), "a readme of another program");
    EXPECT_THAT(output, HasSubstr("Refused a record not written by the installer: "
                                  "remove-everything /"));
    EXPECT_THAT(output, HasSubstr("Refused to remove " + Path("Documents/thesis.txt")));
    EXPECT_THAT(output, HasSubstr("Refused to remove " + Path("Documents") + "/"));
    // The install's own readme.txt is still removed, though notes.txt beside it stays.
    EXPECT_FALSE(Exists(Path(".local/share/Nocturo 3D/readme.txt"))) << "its own files go";
}

// A file the installer wrote but the person changed since stays theirs.
TEST_F(SetupInstall, RemovalLeavesAnInstalledFileThePersonChanged) {
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    // Overwriting an installed file means its contents no longer match what was recorded, and
    // removal then keeps it.
    Write(Path(".local/share/Nocturo 3D/readme.txt"), "my own notes now");
    ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
    EXPECT_EQ(Read(Path(".local/share/Nocturo 3D/readme.txt")), "my own notes now");
    // A kept file is reported with "Left" and its path.
    EXPECT_THAT(output, HasSubstr("Left " + Path(".local/share/Nocturo 3D/readme.txt")));
}

// After a run stopped by force, the next one clears what it left.
TEST_F(SetupInstall, TheNextRunClearsWhatAKilledRunLeft) {
    // Dot-files named after a carried file plus a suffix are cleared by the next install, while a
    // different hidden file in the same folder stays.
    Write(Path(".local/share/Nocturo 3D/.moon_2048x1024.bmp.a1B2c3"), "half a picture");
    Write(Path(".local/bin/.Nocturo.scr.Zz9Yy8"), "half a program");
    Write(Path(".local/share/Nocturo 3D/.hidden-of-mine"), "kept");
    ASSERT_EQ(RunSetup("--unattended"), 0) << output;
    EXPECT_FALSE(Exists(Path(".local/share/Nocturo 3D/.moon_2048x1024.bmp.a1B2c3")));
    EXPECT_FALSE(Exists(Path(".local/bin/.Nocturo.scr.Zz9Yy8")));
    EXPECT_TRUE(Exists(Path(".local/share/Nocturo 3D/.hidden-of-mine")));

    // Killed again, then removed: the removal clears that too.
    Write(Path(".local/share/Nocturo 3D/.town_en.Qq1Ww2"), "half a list");
    // Removal clears such leftovers too, and still keeps the unrelated hidden file.
    ASSERT_EQ(RunSetup("--uninstall"), 0) << output;
    EXPECT_FALSE(Exists(Path(".local/share/Nocturo 3D/.town_en.Qq1Ww2")));
    EXPECT_TRUE(Exists(Path(".local/share/Nocturo 3D/.hidden-of-mine")));
}

}  // namespace
