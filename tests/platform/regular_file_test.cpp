// Whole-file reads that never wait on a special file, and outputs replaced
// by rename that leave the path alone when writing fails.

#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture in which each test gets a fresh directory made by mkdtemp, removed with everything in it
// at teardown. Its helpers build paths inside that directory, write and read files in binary, and
// count entries so a test can prove no temporary was left behind.
class RegularFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, which
        // pattern.data() provides.
        std::string pattern = (std::filesystem::temp_directory_path() / "nocturo-file-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // A read that waits on a FIFO would hang the test: end it instead.
        alarm(10);
    }
    void TearDown() override {
        // Cancels the pending alarm so a later test cannot receive SIGALRM from this test's timer.
        alarm(0);
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is closed and flushed at the end of the statement,
        // before any later read.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts every entry directly inside the directory, dot-names included, without descending;
    // temporaries start with a dot and so would be counted.
    size_t Entries() const {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            (void)entry;
            ++count;
        }
        return count;
    }
    std::string dir_;
};

// The bound is inclusive: "twelve bytes" is 12 bytes, so a bound of 12 reads it and a bound of 11
// reports it as too large.
TEST_F(RegularFileTest, OnlyARegularFileWithinTheBoundIsRead) {
    Write("file", "twelve bytes");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder"));
    std::filesystem::create_symlink(Path("file"), Path("link"));
    struct Case {
        std::string path;
        size_t bound;
        bool followLinks;
        FileOutcome outcome;
        const char* problem;  // what FileProblem says, after the path
    };
    const Case cases[] = {
        {Path("file"), 12, true, kFileOk, ""},
        {Path("file"), 11, true, kFileTooLarge, " is too large"},
        {Path("missing"), 100, true, kFileAbsent, " does not exist"},
        {Path("fifo"), 100, true, kFileNotRegular, " is not a regular file"},
        {"/dev/zero", 100, true, kFileNotRegular, " is not a regular file"},
        {Path("folder"), 100, true, kFileNotRegular, " is not a regular file"},
        {Path("link"), 100, true, kFileOk, ""},
        {Path("link"), 100, false, kFileLink, " is a symbolic link"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        FileStatus status = ReadWholeFile(c.path.c_str(), c.bound, &bytes, c.followLinks);
        EXPECT_EQ(status.outcome, c.outcome) << c.path;
        // Any outcome other than success must leave the output vector empty; only success yields
        // the 12 bytes.
        EXPECT_EQ(bytes.size(), c.outcome == kFileOk ? 12u : 0u) << c.path;
        if (c.outcome != kFileOk) {
            // The message is the path followed by the suffix given in the case table.
            EXPECT_EQ(FileProblem(status, c.path), c.path + c.problem);
        }
    }
}

TEST_F(RegularFileTest, AReplacedFileIsWholeOrAsBefore) {
    // A new file, then a replacement that keeps the old file's mode.
    ASSERT_EQ(WriteFileReplacing(Path("out").c_str(), "first", 5).outcome, kFileOk);
    EXPECT_EQ(Read("out"), "first");
    // The mode is changed between the two writes so the replace can be seen to keep 0640 rather
    // than apply a mode of its own.
    ASSERT_EQ(chmod(Path("out").c_str(), 0640), 0);
    ASSERT_EQ(WriteFileReplacing(Path("out").c_str(), "second", 6).outcome, kFileOk);
    EXPECT_EQ(Read("out"), "second");
    struct stat info;
    ASSERT_EQ(stat(Path("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A write that fails half way (the file-size limit stands for a full
    // disk, whoever runs the test) leaves the old content and no temporary.
    pid_t child = fork();
    // Only the child lowers its file-size limit, so the parent keeps normal limits. Ignoring
    // SIGXFSZ makes the oversize write fail with EFBIG instead of killing the process; 5000 bytes
    // against a 1000-byte limit fails part way.
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string large(5000, 'x');
        FileStatus status = WriteFileReplacing(Path("out").c_str(), large.data(), large.size());
        // _exit skips the child's copy of gtest teardown and static destructors. Exit code 0
        // reports that the failure was the expected one.
        _exit(status.outcome == kFileUnwritable && status.error == EFBIG ? 0 : 1);
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    // The old content survives and "out" is the only entry, so the temporary was removed.
    EXPECT_EQ(Read("out"), "second");
    EXPECT_EQ(Entries(), 1u);

    // A device named as the output is written in place and stays a device.
    FileStatus full = WriteFileReplacing("/dev/full", "x", 1);
    // /dev/full opens but fails every write with ENOSPC.
    EXPECT_EQ(full.outcome, kFileUnwritable);
    EXPECT_EQ(full.error, ENOSPC);
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // The same in-place write succeeds on /dev/null.
    EXPECT_EQ(WriteFileReplacing("/dev/null", "x", 1).outcome, kFileOk);
}

// What the write hook saw of the file being written.
struct Seen {
    // name is the file name behind the written descriptor, mode its permission bits, and
    // targetMeanwhile the target's content at the moment of the write.
    std::string name;
    unsigned mode = 0;
    std::string targetMeanwhile;
};
// These are globals because the hook is called through a plain function pointer and cannot capture
// state. seenTarget must be set before the hook runs.
Seen seen;
std::string seenTarget;

// Before forwarding to write, it resolves the descriptor's file name through /proc/self/fd, reads
// its mode with fstat and snapshots the target. This lets the test check the state at the moment
// bytes are written.
long SeeAndWrite(int fd, const void* data, size_t size) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    seen.name = std::filesystem::read_symlink(link).filename();
    struct stat info;
    fstat(fd, &info);
    seen.mode = info.st_mode & 07777;
    std::ifstream in(seenTarget, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    seen.targetMeanwhile = text.str();
    return write(fd, data, size);
}

// The static flag flips on each call and persists across calls. The first call writes half the
// bytes and returns that count, and the next fails with ENOSPC; for 5000 bytes, 2500 are written
// and then the write fails.
long HalfThenFull(int fd, const void* data, size_t size) {
    static bool wrote = false;
    wrote = !wrote;
    if (!wrote) {
        errno = ENOSPC;
        return -1;
    }
    return write(fd, data, size / 2);
}

TEST_F(RegularFileTest, ReplaceFileWritesAnExclusiveTemporaryWithItsModeThenRenames) {
    Write("out", "old");
    std::filesystem::create_symlink(Path("out"), Path("link"));
    seenTarget = Path("out");
    // A umask of 077 would strip the group and other bits from a mode passed through open.
    // Expecting 0644 shows the mode is applied regardless of the umask.
    const mode_t mask = umask(077);  // the mode given is the mode made
    fileWriteBytes = SeeAndWrite;
    FileStatus status = ReplaceFile(Path("out"), "new text", 8, 0644, ".new");
    // The plain write hook is restored before any ASSERT can return early and leave the test hook
    // installed.
    fileWriteBytes = [](int fd, const void* data, size_t size) -> long {
        return write(fd, data, size);
    };
    umask(mask);
    ASSERT_EQ(status.outcome, kFileOk);
    // The temporary is named dot, target name, dot, six characters, then the suffix: for "out" and
    // ".new" that is 15 characters.
    EXPECT_EQ(seen.name.size(), std::string(".out.XXXXXX.new").size()) << seen.name;
    EXPECT_EQ(seen.name.compare(0, 5, ".out."), 0) << seen.name;
    EXPECT_EQ(seen.mode, 0644u) << "the mode is set before a byte is written";
    EXPECT_EQ(seen.targetMeanwhile, "old") << "the target is untouched until the rename";
    EXPECT_EQ(Read("out"), "new text");
    struct stat info;
    ASSERT_EQ(stat(Path("out").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Only the file and the link remain, so the temporary was renamed away.
    EXPECT_EQ(Entries(), 2u) << "nothing but the file and the link";

    // A link at the path is replaced by the file; what it led to stays.
    ASSERT_EQ(ReplaceFile(Path("link"), "own", 3, 0600).outcome, kFileOk);
    // The rename replaces the link itself, not the file it pointed to.
    EXPECT_FALSE(std::filesystem::is_symlink(Path("link")));
    EXPECT_EQ(Read("link"), "own");
    EXPECT_EQ(Read("out"), "new text");
}

TEST_F(RegularFileTest, AFailedReplaceLeavesTheTargetAndNoTemporary) {
    Write("out", "old");
    std::filesystem::create_directories(Path("busy/inside"));
    struct Case {
        const char* label;
        std::string path;
        int error;  // 0: any
        bool fullDisk;
    };
    const Case cases[] = {
        {"a disk that fills half way", Path("out"), ENOSPC, true},
        {"a rename onto a folder that holds files", Path("busy"), 0, false},
        {"a folder that does not exist", Path("missing/out"), ENOENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.fullDisk) {
            fileWriteBytes = HalfThenFull;
        }
        const std::string text(5000, 'n');
        FileStatus status = ReplaceFile(c.path, text.data(), text.size(), 0644);
        fileWriteBytes = [](int fd, const void* data, size_t size) -> long {
            return write(fd, data, size);
        };
        EXPECT_EQ(status.outcome, kFileUnwritable);
        if (c.error != 0) {
            EXPECT_EQ(status.error, c.error);
        }
        EXPECT_EQ(Read("out"), "old");
        // After every case the directory still holds only "out" and "busy".
        EXPECT_EQ(Entries(), 2u) << "the file and the folder, no temporary";
        EXPECT_TRUE(std::filesystem::is_directory(Path("busy/inside")));
    }
    // root bypasses permission checks, so this case runs only for other users.
    if (geteuid() != 0) {
        // A folder the user may not write in: refused before anything is made.
        ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
        FileStatus status = ReplaceFile(Path("out"), "new", 3, 0644);
        // Write permission is restored before the expectations so that TearDown can remove the
        // directory even if they fail.
        ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
        EXPECT_EQ(status.outcome, kFileUnwritable);
        EXPECT_EQ(status.error, EACCES);
        EXPECT_EQ(Read("out"), "old");
    }
}

TEST_F(RegularFileTest, LeftoversOfKilledReplacesGoAndNothingElse) {
    // Leftovers are named dot, target, dot, six characters, with an optional suffix. Each kept
    // name breaks that form by length, prefix, an extra suffix or a missing leading dot.
    const char* leftovers[] = {".out.a1B2c3", ".out.zzzzzz.new"};
    const char* kept[] = {"out", ".out.toolong1", ".other.a1B2c3", ".out.a1B2c3.old", "out.a1B2c3"};
    for (const char* name : leftovers) {
        Write(name, "x");
    }
    for (const char* name : kept) {
        Write(name, "x");
    }
    // One call uses no suffix and one uses ".new", and each removes only the names of its own
    // form.
    RemoveReplaceLeftovers(Path("out"));
    RemoveReplaceLeftovers(Path("out"), ".new");
    for (const char* name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    }
    for (const char* name : kept) {
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    }
}

}  // namespace
