// The installer's steps one by one: the unpacking into a temporary picture,
// atomic writes that come out short, folders made with their ancestors, the
// settings program started without a shell.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/desktop_handover.h"
#include "installer/picture_unpack.h"
#include "installer/setup_manifest.h"
#include "installer/setup_steps.h"
#include "platform/regular_file.h"
#include "tests/installer/temporary_home.h"

namespace {

using ::testing::ElementsAre;

class SetupSteps : public TemporaryHome {};

// Each case gets its own folder named after it, and only "Missing" leaves the pack out. "Garbled"
// keeps the pack's length and its first 2000 bytes but fills the rest with one repeated byte.
// Whatever the outcome, the folder must end up holding either the unpacked picture alone or
// nothing at all.
TEST_F(SetupSteps, UnpacksIntoATemporaryFileAndKeepsOnlyAWholePicture) {
    const std::string pack = std::string(NOCTURO_SOURCE_DIR) + "/resources/moon_1024x1024.pack";
    const std::string whole = Read(pack);
    struct Case {
        const char* what;
        std::string packBytes;  // "" = no pack at all
        bool cancelled;
        int expected;
    } cases[] = {
        {"Whole", whole, false, 1},
        {"Missing", "", false, 0},
        {"Truncated", whole.substr(0, whole.size() / 2), false, 0},
        {"Garbled", whole.substr(0, 2000) + std::string(whole.size() - 2000, '\x5a'), false, 0},
        {"Cancelled", whole, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate folder per case keeps one case's leftovers from hiding or faking another's.
        const std::string folder = Path(c.what) + "/";
        std::filesystem::create_directories(folder);
        if (!c.packBytes.empty()) {
            Write(folder + kSetupPackName, c.packBytes);
        }
        SetupSession session;
        session.folder = folder;
        SetupUnpackControl control;
        control.cancelled = c.cancelled;
        EXPECT_EQ(SetupUnpackPicture(&session, &control), c.expected);
        // The control is marked finished on success, on failure and on cancellation alike.
        EXPECT_TRUE(control.finished);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            left.push_back(entry.path().filename().string());
        }
        // Success also removes the pack itself, so the large picture is the folder's only entry
        // and it matches the reference bitmap byte for byte.
        if (c.expected) {
            EXPECT_THAT(left, ElementsAre(kSetupLargePicture));
            EXPECT_EQ(Read(folder + kSetupLargePicture),
                      Read(std::string(NOCTURO_BINARY_DIR) + "/resources/moon_2048x1024.bmp"));
        } else {
            EXPECT_TRUE(left.empty()) << left[0];  // no picture, no temporary file, no pack
        }
    }
}

// A writer that retries with what remains gets 2500, 1250, 625 and then the last 625 bytes of a
// 5000-byte text, so the first write below succeeds only if the writer loops until everything is
// written.
long ShortWrite(int fd, const void* data, size_t size) {
    return write(fd, data, size > 1000 ? size / 2 : size);  // half, and nothing once full
}
// Every call fails with ENOSPC, as on a full disk.
long FullDisk(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

TEST_F(SetupSteps, AWriteThatComesOutShortIsAFailureAndLeavesTheOldFile) {
    const std::string path = Path("file");
    Write(path, "old");
    const std::string text(5000, 'n');
    // The fileWriteBytes hook is swapped for each scenario, and after each one the file must hold
    // either the whole new text or the old text.
    fileWriteBytes = ShortWrite;  // partial writes that go on: the whole file gets there
    EXPECT_EQ(SetupWriteFileAtomically(path, text.data(), text.size(), 0644), 1);
    EXPECT_EQ(Read(path), text);
    fileWriteBytes = FullDisk;
    EXPECT_EQ(SetupWriteFileAtomically(path, "new", 3, 0644), 0);
    fileWriteBytes = [](int fd, const void* data, size_t size) -> long {
        return write(fd, data, size) > 0 ? 0 : -1;  // a disk that stops taking bytes
    };
    EXPECT_EQ(SetupWriteFileAtomically(path, text.data(), text.size(), 0644), 0);
    // A plain write is put back before the checks, so the hook does not stay failing.
    fileWriteBytes = [](int fd, const void* data, size_t size) -> long {
        return write(fd, data, size);
    };
    EXPECT_EQ(Read(path), text) << "a failed write keeps the file as it was";
    // Only the file itself remains in the home, so the failed attempts removed their temporary
    // files.
    EXPECT_EQ(Tree().size(), 1u) << "no temporary file left";
}

// The folder "a" already exists, because writing a/keep made it, so only the three folders made
// here are recorded, parents first; the trailing slash adds no empty entry.
TEST_F(SetupSteps, FolderWithItsAncestorsIsRecordedForRemoval) {
    SetupManifest manifest;
    Write(Path("a/keep"), "");
    EXPECT_EQ(SetupCreateFolder(Path("a/b/c d/e") + "/", &manifest), 1);
    EXPECT_THAT(manifest.folders, ElementsAre(Path("a/b"), Path("a/b/c d"), Path("a/b/c d/e")));
    // Creation fails with 0 when an ancestor is a regular file.
    EXPECT_EQ(SetupCreateFolder(Path("a/keep/x"), &manifest), 0) << "a file is in the way";
}

// The program's path holds a space, and the script records its $0 and its argument count, so any
// shell splitting or added argument would show up in the record.
TEST_F(SetupSteps, StartsTheFirstInstalledSettingsProgramWithoutAShell) {
    const std::string record = Path("ran");
    const std::string program = Path("bin/settings program");
    Write(program, "#!/bin/sh\necho \"$0|$#\" > '" + record + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    // The first path does not exist and is passed over. The result 1 can come back before the
    // script has run, hence the polling of up to 100 times 20 ms.
    EXPECT_EQ(SetupStartSettingsProgram({Path("bin/none"), program}), 1);
    for (int i = 0; i < 100 && Read(record).empty(); ++i) {
        usleep(20000);
    }
    EXPECT_EQ(Read(record), program + "|0\n") << "one word, no arguments, no shell splitting";
    // The result is 0 when no path in the list can be started.
    EXPECT_EQ(SetupStartSettingsProgram({Path("bin/none"), "no-such-settings-program"}), 0);
}

}  // namespace
