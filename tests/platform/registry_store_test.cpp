// The per-user store: typed values, keys, where it lives, damaged files,
// several writers at once and writers killed at any moment.

#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/saved_environment.h"
#include "tests/support/temporary_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opens the root of the current-user hive for writing, then creates the path under it for reading
// and writing. Missing ancestors are made along the way, and an existing key is simply opened.
// EXPECT is used rather than ASSERT because GoogleTest's ASSERT macros only work in functions that
// return void.
RegistryKey CreatePath(const char* path) {
    RegistryKey root;
    RegistryKey key;
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "", kRegistryWrite, &root), 1);
    EXPECT_EQ(RegistryCreateKey(&root, path, kRegistryRead | kRegistryWrite, &key), 1) << path;
    return key;
}

// Hands the name over as a C string and returns RegistrySetValue's own result, which these tests
// treat as 1 on success and 0 on refusal.
int Set(const RegistryKey& key, const std::string& name, uint32_t type, const Bytes& data) {
    return RegistrySetValue(&key, name.c_str(), type, data.data(),
                            static_cast<uint32_t>(data.size()));
}

// Appends the terminating zero that string values are stored and read back with. For example,
// Text("") is the one byte {0}, and Text("/data/home") is eleven bytes.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Everything readable in the store: "key|value" -> (type, bytes).
using Snapshot = std::map<std::string, std::pair<uint32_t, Bytes>>;

// Keys that cannot be opened are skipped rather than failing the test. When damage loses a key
// header, the snapshot simply has fewer entries. The std::map sorts its "key|value" names, so two
// snapshots compare equal regardless of listing order.
Snapshot TakeSnapshot(const std::vector<std::string>& keys) {
    Snapshot snapshot;
    for (const std::string& path : keys) {
        RegistryKey key;
        if (!RegistryOpenKey(kRegistryCurrentUser, path.c_str(), kRegistryRead, &key)) {
            continue;
        }
        std::vector<RegistryValue> values;
        EXPECT_EQ(RegistryListValues(&key, &values), 1);
        for (const RegistryValue& value : values) {
            snapshot[path + "|" + value.name] = {value.type, value.data};
        }
    }
    return snapshot;
}

// Adds nothing of its own. The tests use the helpers and paths TemporaryStore provides, such as
// StoreFile, directory_ and root_.
class RegistryStoreTest : public TemporaryStore {};

TEST_F(RegistryStoreTest, ValuesKeepTheirTypeAndExactBytes) {
    // The written values cover edge cases: an empty value, every byte 0–255, text full of quotes,
    // escapes, control characters and bytes above 0x7f, text without its final zero, an unknown
    // type 7, a name full of punctuation, and the key's unnamed default value.
    RegistryKey key = CreatePath("SOFTWARE\\Quillfen\\Nocturo\\Setting");
    Bytes everyByte;
    for (int i = 0; i < 256; ++i) {
        everyByte.push_back(static_cast<uint8_t>(i));
    }
    std::string awkward = "quote \" backslash \\ tab \t newline \n bell \a \xc3\xa9 \xe0 end";
    std::vector<RegistryValue> written = {
        {"Empty", kRegistryTypeBinary, {}},
        {"One", kRegistryTypeBinary, {0x7f}},
        {"Latitude", kRegistryTypeBinary, {0, 0, 0, 0, 0, 0xc0, 0x49, 0x40}},
        {"EveryByte", kRegistryTypeBinary, everyByte},
        {"Awkward text", kRegistryTypeString, Text(awkward)},
        {"EmptyText", kRegistryTypeString, Text("")},
        {"Unended", kRegistryTypeString, {'a', 'b'}},
        {"Inner\0zero", kRegistryTypeString, {'a', 0, 'b', 0}},
        {"Dword", kRegistryTypeDword, {1, 0, 0, 0}},
        {"name = \"with\" [odd] ; signs", 7, {9, 8}},
        {"", kRegistryTypeString, Text("the key's default value")},
    };
    for (const RegistryValue& value : written) {
        ASSERT_EQ(Set(key, value.name, value.type, value.data), 1) << value.name;
    }
    // A null pointer asks only for the verdict; passing a string, as later tests do, also collects
    // the cause.
    EXPECT_EQ(RegistryStoreIsSound(nullptr), 1);

    std::vector<RegistryValue> read;
    ASSERT_EQ(RegistryListValues(&key, &read), 1);
    // Equal counts show that no value was dropped or merged with another. The index-by-index loop
    // below also requires listing to return values in the order they were first written.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].type, written[i].type) << written[i].name;
        EXPECT_EQ(read[i].data, written[i].data) << written[i].name;
    }
    // Names are matched without regard to case, as the registry does.
    RegistryValue value;
    // The same case-insensitive matching applies to key paths, as the reopen with mixed case
    // shows.
    ASSERT_EQ(RegistryReadValue(&key, "LATITUDE", &value), 1);
    EXPECT_EQ(value.data.size(), 8u);
    RegistryKey again;
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "software\\QUILLFEN\\nocturo\\setting",
                              kRegistryRead, &again),
              1);
}

// The buffer is prefilled with 0xee so that any stray write by the store would show.
TEST_F(RegistryStoreTest, QueryNeverTouchesTheBufferOfAValueThatDoesNotFit) {
    RegistryKey key = CreatePath("K");
    ASSERT_EQ(Set(key, "Four", kRegistryTypeBinary, {1, 2, 3, 4}), 1);

    uint8_t buffer[8];
    std::memset(buffer, 0xee, sizeof buffer);
    uint32_t type = 0;
    uint32_t size = 3;
    // A size of 3 is too small for 4 bytes. The call fails, but still reports the type and the
    // needed length through the size.
    EXPECT_EQ(RegistryQueryValue(&key, "Four", &type, buffer, &size), 0);
    EXPECT_EQ(size, 4u);  // the length it needs
    EXPECT_EQ(type, kRegistryTypeBinary);
    for (uint8_t byte : buffer) {
        EXPECT_EQ(byte, 0xee);
    }

    size = sizeof buffer;
    // With room for 8, only the value's 4 bytes are copied, and size is cut back to 4.
    EXPECT_EQ(RegistryQueryValue(&key, "Four", &type, buffer, &size), 1);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(buffer[4], 0xee);  // only its own length is filled

    size = 0;
    // A null buffer with size 0 succeeds as a pure size query.
    EXPECT_EQ(RegistryQueryValue(&key, "Four", &type, nullptr, &size), 1);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegistryQueryValue(&key, "Missing", &type, buffer, &size), 0);
}

TEST_F(RegistryStoreTest, KeysMustExistAndHonourTheirAccess) {
    RegistryKey key;
    // Opening a key that does not exist fails even when asking for write access; only
    // RegistryCreateKey makes keys.
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "A\\B", kRegistryWrite, &key), 0);

    RegistryKey b = CreatePath("A\\B");
    // Creating a child makes its ancestors; an existing key is opened.
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "A", kRegistryRead, &key), 1);
    RegistryKey same = CreatePath("A\\B");
    EXPECT_EQ(Set(same, "V", kRegistryTypeBinary, {1}), 1);

    RegistryKey readOnly;
    ASSERT_EQ(RegistryOpenKey(kRegistryCurrentUser, "A\\B", kRegistryRead, &readOnly), 1);
    // The handle opened with read access alone refuses both a value write and a child key.
    EXPECT_EQ(Set(readOnly, "W", kRegistryTypeBinary, {1}), 0);
    RegistryKey child;
    EXPECT_EQ(RegistryCreateKey(&readOnly, "C", kRegistryWrite, &child), 0);

    // A handle to a key removed behind its back does not bring it back.
    std::filesystem::remove(StoreFile());
    // The handle b still exists, but with the file gone the key is not recreated through it.
    EXPECT_EQ(Set(b, "V", kRegistryTypeBinary, {1}), 0);
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "A\\B", kRegistryRead, &key), 0);

    // Names the store cannot hold are refused, not cut.
    RegistryKey root;
    ASSERT_EQ(RegistryOpenKey(kRegistryCurrentUser, "", kRegistryWrite, &root), 1);
    // A newline in a key name, or a 300-character key or value name, makes the call fail rather
    // than store a shortened name.
    EXPECT_EQ(RegistryCreateKey(&root, "bad\nname", kRegistryWrite, &child), 0);
    EXPECT_EQ(RegistryCreateKey(&root, std::string(300, 'k').c_str(), kRegistryWrite, &child), 0);
    EXPECT_EQ(RegistrySetValue(&same, std::string(300, 'v').c_str(), kRegistryTypeBinary, "", 0),
              0);
}

TEST_F(RegistryStoreTest, MachineKeysAnswerTheProgramsFolderAndRefuseWrites) {
    // Both variables are set and unset below; SavedEnvironment holds them for the span of the
    // test.
    const SavedEnvironment saved{"XDG_DATA_HOME", "HOME"};
    setenv("XDG_DATA_HOME", "/data/home", 1);
    RegistryKey key;
    ASSERT_EQ(RegistryOpenKey(kRegistryLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                              kRegistryRead, &key),
              1);
    RegistryValue value;
    // The machine hive answers ProgramFilesDir from XDG_DATA_HOME when it is set. Otherwise it
    // uses HOME followed by "/.local/share", as the second half shows.
    ASSERT_EQ(RegistryReadValue(&key, "ProgramFilesDir", &value), 1);
    EXPECT_EQ(value.type, kRegistryTypeString);
    EXPECT_EQ(value.data, Text("/data/home"));
    EXPECT_EQ(RegistrySetValue(&key, "ProgramFilesDir", kRegistryTypeString, "x", 2), 0);
    // The machine hive refuses write access even to a key that exists. A key it does not provide,
    // such as SYSTEM, cannot be opened at all.
    EXPECT_EQ(RegistryOpenKey(kRegistryLocalMachine, "SOFTWARE", kRegistryWrite, &key), 0);
    EXPECT_EQ(RegistryOpenKey(kRegistryLocalMachine, "SYSTEM", kRegistryRead, &key), 0);

    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    ASSERT_EQ(RegistryOpenKey(kRegistryLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                              kRegistryRead, &key),
              1);
    ASSERT_EQ(RegistryReadValue(&key, "ProgramFilesDir", &value), 1);
    EXPECT_EQ(value.data, Text("/home/someone/.local/share"));
}

TEST_F(RegistryStoreTest, LocationFollowsTheEnvironment) {
    struct Case {
        const char* store;   // the store's own variable, null when unset
        const char* config;  // XDG_CONFIG_HOME, null when unset
        const char* expected;
    };
    // Order of choice: a non-empty store variable wins outright. Next comes XDG_CONFIG_HOME plus
    // "/nocturo/registry", but only when it is non-empty and absolute. Otherwise HOME plus
    // "/.config/nocturo/registry" is used. For example, "relative/config" falls through to
    // "/home/someone/.config/nocturo/registry".
    const Case cases[] = {
        {"/elsewhere/store", "/config", "/elsewhere/store"},
        {nullptr, "/config", "/config/nocturo/registry"},
        {nullptr, nullptr, "/home/someone/.config/nocturo/registry"},
        {nullptr, "", "/home/someone/.config/nocturo/registry"},
        {nullptr, "relative/config", "/home/someone/.config/nocturo/registry"},
        {"", nullptr, "/home/someone/.config/nocturo/registry"},
    };
    const SavedEnvironment saved{"HOME", "XDG_CONFIG_HOME", kRegistryStoreEnvironment};
    setenv("HOME", "/home/someone", 1);
    for (const Case& c : cases) {
        c.store ? setenv(kRegistryStoreEnvironment, c.store, 1)
                : unsetenv(kRegistryStoreEnvironment);
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(RegistryStoreDirectory(), c.expected);
        // The file is always the folder plus "/user.reg".
        EXPECT_EQ(RegistryStoreFile(), std::string(c.expected) + "/user.reg");
    }
}

// A store with a few keys and values of each kind, for damaging.
class DamagedStoreTest : public TemporaryStore {
  protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        // Six values across three keys, mixing binary and string values, with a quote inside one
        // string.
        RegistryKey setting = CreatePath("SOFTWARE\\Quillfen\\Nocturo\\Setting");
        ASSERT_EQ(Set(setting, "Language", kRegistryTypeBinary, {1, 0, 0, 0}), 1);
        ASSERT_EQ(Set(setting, "ShowStar", kRegistryTypeBinary, {1}), 1);
        ASSERT_EQ(Set(setting, "Latitude", kRegistryTypeBinary, {0, 0, 0, 0, 0, 0xc0, 0x49, 0x40}),
                  1);
        ASSERT_EQ(Set(setting, "textures00", kRegistryTypeString, Text("/a/moon \"big\".bmp")), 1);
        RegistryKey desktop = CreatePath("Control Panel\\Desktop");
        ASSERT_EQ(Set(desktop, "ScreenSaveUsePassword", kRegistryTypeString, Text("0")), 1);
        RegistryKey colors = CreatePath("Control Panel\\Colors");
        ASSERT_EQ(Set(colors, "Window", kRegistryTypeString, Text("255 255 255")), 1);
        // intact_ keeps the file's exact text for damaging later, and original_ keeps what it
        // reads back. The check for 6 stops the damage tests from passing against a setup that
        // wrote less.
        intact_ = ReadStoreFile();
        original_ = TakeSnapshot(keys_);
        ASSERT_EQ(original_.size(), 6u);
    }

    // Reads the damaged store, then writes one value: the result must be a
    // sound store holding every value that was still readable, unchanged.
    // With `exact`, every value still read must be the one first written
    // (random garbage may change a digit and still read as a value).
    void CheckRecovery(const std::string& damaged, const std::string& label, bool exact = true) {
        // The damaged text is read first, so readable holds only what survived the damage. It is
        // then compared with what was first written.
        WriteStoreFile(damaged);
        Snapshot readable = TakeSnapshot(keys_);
        for (const auto& [name, value] : readable) {
            auto original = original_.find(name);
            if (exact && original != original_.end()) {
                EXPECT_EQ(value, original->second) << label << ": " << name;
            }
        }
        RegistryKey root;
        RegistryKey marker;
        ASSERT_EQ(RegistryOpenKey(kRegistryCurrentUser, "", kRegistryWrite, &root), 1);
        // The key is created rather than opened because the damage may have removed its header,
        // leaving the key absent. This write forces the store to be written out again from what it
        // could read.
        ASSERT_EQ(RegistryCreateKey(&root, "SOFTWARE\\Quillfen\\Nocturo\\Setting", kRegistryWrite,
                                    &marker),
                  1)
            << label;
        ASSERT_EQ(Set(marker, "Marker", kRegistryTypeBinary, {42}), 1) << label;
        std::string problem;
        // A non-empty problem string from RegistryStoreIsSound is appended to the failure message.
        EXPECT_EQ(RegistryStoreIsSound(&problem), 1) << label << ": " << problem;
        Snapshot after = TakeSnapshot(keys_);
        for (const auto& [name, value] : readable) {
            auto kept = after.find(name);
            ASSERT_NE(kept, after.end()) << label << ": lost " << name;
            EXPECT_EQ(kept->second, value) << label << ": " << name;
        }
        // The marker adds exactly one value unless it was already readable. For example, 6
        // readable values must become 7.
        EXPECT_EQ(after.size(), readable.size() + (readable.count(kMarker) ? 0 : 1)) << label;
    }

    const std::vector<std::string> keys_ = {"SOFTWARE\\Quillfen\\Nocturo\\Setting",
                                            "Control Panel\\Desktop", "Control Panel\\Colors"};
    // The snapshot name under which the Marker value written by CheckRecovery appears.
    static constexpr const char* kMarker = "SOFTWARE\\Quillfen\\Nocturo\\Setting|Marker";
    std::string intact_;
    Snapshot original_;
};

TEST_F(DamagedStoreTest, TruncationAtEveryByteLosesOnlyTheCutValue) {
    // Every cut length is tried, from the empty file up to one byte short of the whole.
    for (size_t length = 0; length < intact_.size(); ++length) {
        std::string cut = intact_.substr(0, length);
        WriteStoreFile(cut);
        Snapshot readable = TakeSnapshot(keys_);
        // A cut at the end of a line keeps every line before it whole; the
        // line being cut is lost, never read as a shorter value.
        size_t wholeLines = 0;
        for (char c : cut) {
            wholeLines += c == '\n';
        }
        for (const auto& [name, value] : readable) {
            // Any value still read must equal the one first written. A cut that shortens a hex run
            // or a string must lose the value, never yield a shorter one.
            ASSERT_EQ(value, original_.at(name)) << "cut at " << length << ": " << name;
        }
        // Cutting only the final byte removes the last newline. The last line then counts as cut,
        // so 5 of the 6 values remain.
        if (length + 1 == intact_.size()) {
            EXPECT_EQ(readable.size(), original_.size() - 1);  // only the last line cut off
        }
        // A store is sound only when it is empty or ends in a newline. A trailing line without its
        // newline counts as damage.
        EXPECT_EQ(RegistryStoreIsSound(nullptr), cut.empty() || cut.back() == '\n' ? 1 : 0)
            << "cut at " << length << " (" << wholeLines << " whole lines)";
    }
    // Recovery is checked at four cut points: nothing, a third, a half, and two bytes short of the
    // whole.
    for (size_t length : {size_t{0}, intact_.size() / 3, intact_.size() / 2, intact_.size() - 2}) {
        CheckRecovery(intact_.substr(0, length), "cut at " + std::to_string(length));
    }
    // What could not be read is kept aside for a person to look at.
    EXPECT_TRUE(std::filesystem::exists(StoreFile() + ".damaged"));
}

TEST_F(DamagedStoreTest, GarbageReadsAsAbsentValuesAndTheNextWriteRepairs) {
    // Replaces the first occurrence only. If the text is missing, the EXPECT records a failure and
    // the intact text is returned unchanged. The searched strings show the store's layout, e.g.
    // "[Control Panel\\Desktop]" and "ShowStar = binary[1] 01".
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = intact_;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // What else of the store reads back.
    enum class Rest {
        Everything,  // the damage is no damage: every value reads back
        AllButLost,  // every value but those lost
        Nothing,     // no line is readable: nothing reads back
    };
    struct Case {
        std::string label;
        std::string text;
        std::vector<std::string> lost;  // values that must read as absent
        // Most cases lose only their listed values, so AllButLost is the default.
        Rest rest = Rest::AllButLost;
    };
    const std::string setting = "SOFTWARE\\Quillfen\\Nocturo\\Setting|";
    const std::vector<Case> cases = {
        {"empty file", "", {}, Rest::Nothing},
        {"binary noise", std::string("\x00\xff\x13\x80garbage\n\x01\x02", 14), {}, Rest::Nothing},
        {"byte count too large", replace("binary[8]", "binary[9]"), {setting + "Latitude"}},
        {"byte count too small", replace("binary[8]", "binary[7]"), {setting + "Latitude"}},
        {"odd hex digit", replace("c0 49 40", "c0 4 40"), {setting + "Latitude"}},
        {"not hex", replace("c0 49 40", "c0 4g 40"), {setting + "Latitude"}},
        {"open quote", replace("big\\\".bmp\"", "big\\\".bmp"), {setting + "textures00"}},
        {"bad escape", replace("\\\"big", "\\qbig"), {setting + "textures00"}},
        {"zero byte in a line",
         replace("ShowStar", std::string("Show\0tar", 8)),
         {setting + "ShowStar"}},
        {"unknown type", replace("binary[1] 01", "blob[1] 01"), {setting + "ShowStar"}},
        {"no equals sign", replace("Language =", "Language"), {setting + "Language"}},
        {"garbled key header",
         replace("[Control Panel\\Desktop]", "[Control Panel\\Desk\x01top"),
         {"Control Panel\\Desktop|ScreenSaveUsePassword"}},
        {"values before any key", "Stray = binary[1] 01\n" + intact_, {}, Rest::Everything},
        {"overlong line",
         replace("ShowStar = binary[1] 01", std::string(100000, 'x')),
         {setting + "ShowStar"}},
        {"windows line ends",
         [&] {
             // Turns every "\n" into "\r\n"; the case expects every value to still read back.
             std::string text;
             for (char c : intact_) {
                 text += c == '\n' ? std::string("\r\n") : std::string(1, c);
             }
             return text;
         }(),
         {},
         Rest::Everything},
    };
    // For each case: the listed values must be absent, the rest must match the case's Rest, and a
    // following write must leave a sound store.
    for (const Case& c : cases) {
        WriteStoreFile(c.text);
        Snapshot readable = TakeSnapshot(keys_);
        for (const std::string& name : c.lost) {
            EXPECT_EQ(readable.count(name), 0u) << c.label << ": " << name;
        }
        switch (c.rest) {
            case Rest::Everything:
                EXPECT_EQ(readable, original_) << c.label;
                break;
            case Rest::AllButLost:
                // For example, one lost value out of six leaves five readable.
                EXPECT_EQ(readable.size(), original_.size() - c.lost.size()) << c.label;
                break;
            case Rest::Nothing:
                EXPECT_TRUE(readable.empty()) << c.label;
                break;
        }
        CheckRecovery(c.text, c.label);
    }
}

TEST_F(DamagedStoreTest, RandomlyGarbledBytesNeverBreakTheStore) {
    // A fixed seed makes the same 150 damaged stores on every run.
    std::mt19937 random(20261211);
    for (int trial = 0; trial < 150; ++trial) {
        std::string text = intact_;
        // Each trial overwrites 1 to 6 randomly chosen bytes with random values; the same position
        // may be hit twice.
        int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i) {
            text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        // exact is false because a changed hex digit can still read as a well-formed but different
        // value.
        CheckRecovery(text, "trial " + std::to_string(trial), false);
    }
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeReadIsNeverReplaced) {
    // A directory at the store file's path cannot be read as a store, so both creating and opening
    // a key fail.
    std::filesystem::create_directories(StoreFile());  // a folder where the file should be
    RegistryKey root;
    RegistryKey key;
    ASSERT_EQ(RegistryOpenKey(kRegistryCurrentUser, "", kRegistryWrite, &root), 1);
    EXPECT_EQ(RegistryCreateKey(&root, "A", kRegistryWrite, &key), 0);
    EXPECT_EQ(RegistryOpenKey(kRegistryCurrentUser, "A", kRegistryRead, &key), 0);
    // The write did not replace that directory with a new store.
    EXPECT_TRUE(std::filesystem::is_directory(StoreFile()));
}

// Runs `body` in a child process and returns its pid.
template <typename Body>
pid_t Spawn(Body body) {
    // The child leaves through _exit with the body's return value. This skips the exit handlers
    // and stdio flushing it inherited from the test process. On failure, fork returns -1, which
    // the callers reject with ASSERT_GT.
    pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its code. Death by a signal gives 100 plus the signal number, e.g. 109
    // for SIGKILL (9).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(RegistryStoreTest, TwoWritersAtOnceLoseNothing) {
    CreatePath("Shared");
    constexpr int kCount = 60;
    auto writer = [](char prefix) {
        return [prefix] {
            RegistryKey key;
            if (!RegistryOpenKey(kRegistryCurrentUser, "Shared", kRegistryWrite, &key)) {
                return 1;
            }
            for (int i = 0; i < kCount; ++i) {
                std::string name = prefix + std::to_string(i);
                // Each value is unique to its writer. 'A' is 65, so A writes 65000 to 65059 and B
                // writes 66000 to 66059.
                int32_t number = prefix * 1000 + i;
                if (!RegistrySetValue(&key, name.c_str(), kRegistryTypeBinary, &number, 4)) {
                    return 2;
                }
            }
            return 0;
        };
    };
    pid_t first = Spawn(writer('A'));
    pid_t second = Spawn(writer('B'));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // Meanwhile a reader only ever finds whole stores.
    int unsound = 0;
    // These soundness checks run while both children write, so a half-written store seen by a
    // reader would count here.
    for (int i = 0; i < 200; ++i) {
        unsound += RegistryStoreIsSound(nullptr) == 0;
    }
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);
    EXPECT_EQ(unsound, 0);

    RegistryKey key;
    ASSERT_EQ(RegistryOpenKey(kRegistryCurrentUser, "Shared", kRegistryRead, &key), 1);
    // All 120 values must be present. A value lost because one writer rewrote the store from a
    // stale copy would fail here.
    for (char prefix : {'A', 'B'}) {
        for (int i = 0; i < kCount; ++i) {
            std::string name = prefix + std::to_string(i);
            int32_t number = -1;
            uint32_t size = 4;
            // A null type pointer is accepted; only the data and size are wanted.
            ASSERT_EQ(RegistryQueryValue(&key, name.c_str(), nullptr, &number, &size), 1) << name;
            EXPECT_EQ(number, prefix * 1000 + i);
        }
    }
}

TEST_F(RegistryStoreTest, AWriterKilledAtAnyMomentLeavesOldOrNewContent) {
    RegistryKey key = CreatePath("Crash");
    // A large value makes each replacement take long enough to be hit.
    ASSERT_EQ(Set(key, "Padding", kRegistryTypeBinary, Bytes(200000, 0x5a)), 1);
    std::mt19937 random(42);
    int32_t lastSeen = -1;
    for (int round = 0; round < 20; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // Each round continues from the value read back last time, so the counter only grows
        // across rounds.
        int32_t start = lastSeen + 1;
        pid_t pid = Spawn([&] {
            close(pipeFds[0]);
            RegistryKey crash;
            if (!RegistryOpenKey(kRegistryCurrentUser, "Crash", kRegistryWrite, &crash)) {
                return 1;
            }
            for (int32_t i = start;; ++i) {
                // Each report goes out only after its write has returned. The store may therefore
                // already hold one value more than the parent has been told.
                if (!RegistrySetValue(&crash, "Counter", kRegistryTypeBinary, &i, 4)) {
                    return 2;
                }
                // Tell the parent each write that has completed.
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) {
                    return 3;
                }
            }
        });
        // The parent's write end must be closed. Once the child dies, the read loop below then
        // ends at end of file instead of blocking forever.
        close(pipeFds[1]);
        // A random pause of 2 to 32 ms lets the kill land at varied points in a write.
        usleep(static_cast<useconds_t>(2000 + random() % 30000));
        kill(pid, SIGKILL);
        EXPECT_EQ(ExitStatus(pid), 100 + SIGKILL);
        int32_t completed = lastSeen;
        int32_t reported;
        // Drains every report; completed ends at the last write the child confirmed, or stays at
        // lastSeen if none came.
        while (read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
            completed = reported;
        }
        close(pipeFds[0]);

        std::string problem;
        ASSERT_EQ(RegistryStoreIsSound(&problem), 1) << "round " << round << ": " << problem;
        int32_t counter = -1;
        uint32_t size = 4;
        uint32_t padding = 0;
        // The counter may be one past completed when a write finished but the child was killed
        // before reporting it. Finding no Counter at all is allowed only if no write ever
        // completed.
        if (RegistryQueryValue(&key, "Counter", nullptr, &counter, &size)) {
            // Either the last completed write, or the one under way when killed.
            EXPECT_TRUE(counter == completed || counter == completed + 1)
                << "round " << round << ": counter " << counter << ", completed " << completed;
        } else {
            EXPECT_EQ(completed, -1);
        }
        // A null buffer with size 0 returns just the length, showing that the 200000-byte padding
        // survived every kill.
        EXPECT_EQ(RegistryQueryValue(&key, "Padding", nullptr, nullptr, &padding), 1);
        EXPECT_EQ(padding, 200000u);
        // A missing counter leaves -1 here, so the next round starts at 0.
        lastSeen = counter;
    }
    // A temporary file left by a killed writer does not hinder the next one.
    EXPECT_EQ(Set(key, "After", kRegistryTypeBinary, {1}), 1);
    EXPECT_EQ(RegistryStoreIsSound(nullptr), 1);
}

// Files planted in the store's folder: FIFOs are never opened for a wait,
// links are never written through, and every refusal names its cause.
TEST_F(RegistryStoreTest, PlantedFilesNeverHangTheStoreNorAreWrittenThrough) {
    namespace fs = std::filesystem;
    // Some cases depend on privilege: chown to another user works only as root, and permission
    // bits do not stop root.
    const bool root = geteuid() == 0;
    const std::string target = root_ + "/target";  // outside the store's folder
    const std::string targetText = "a file the store must never touch\n";
    struct Case {
        const char* label;
        std::function<void(const std::string& folder)> plant;
        // When set, "garbage" is appended after the last newline, leaving a line without its
        // newline. The store is then unsound, and the next write keeps a damaged copy, which
        // brings the .damaged files into play.
        bool damaged;         // the store file is damaged first (its copy is kept)
        bool written;         // the write still succeeds
        // An empty string matches any problem text. For cases where the write succeeds, the
        // problem must also be exactly empty.
        const char* problem;  // part of the cause named when it fails
        bool needsRoot;       // another owner can only be made by root
        bool needsUser;       // permissions bind only a user other than root
    };
    auto fifo = [](const char* name) {
        return [name](const std::string& folder) {
            std::filesystem::remove(folder + "/" + name);
            ASSERT_EQ(mkfifo((folder + "/" + name).c_str(), 0600), 0);
        };
    };
    auto link = [&](const char* name, const std::string& to) {
        return [name, to](const std::string& folder) {
            fs::remove(folder + "/" + name);
            fs::create_symlink(to, folder + "/" + name);
        };
    };
    const Case cases[] = {
        {"store file is a FIFO",
         [](const std::string& folder) {
             fs::remove(folder + "/user.reg");
             ASSERT_EQ(mkfifo((folder + "/user.reg").c_str(), 0600), 0);
         },
         false, false, "user.reg is not a regular file", false, false},
        {"temporary file is a FIFO", fifo("user.reg.tmp"), false, true, "", false, false},
        {"damaged copy's temporary is a FIFO", fifo("user.reg.damaged.tmp"), true, true, "", false,
         false},
        {"lock is a FIFO", fifo("lock"), false, false, "lock is not a regular file", false, false},
        {"temporary file links elsewhere", link("user.reg.tmp", target), false, true, "", false,
         false},
        {"damaged copy's temporary links elsewhere", link("user.reg.damaged.tmp", target), true,
         true, "", false, false},
        {"damaged copy links elsewhere", link("user.reg.damaged", target), true, true, "", false,
         false},
        {"lock is a dangling link", link("lock", root_ + "/made-through-the-lock"), false, false,
         "lock is a symbolic link", false, false},
        {"store file is a link", link("user.reg", target), false, false,
         "user.reg is a symbolic link", false, false},
        {"folder writable by others",
         [](const std::string& folder) { fs::permissions(folder, fs::perms(0777)); }, false, false,
         "may be written by others", false, false},
        {"folder of another user",
         [](const std::string& folder) { ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0); },
         false, false, "belongs to another user", true, false},
        {"store file too large",
         [](const std::string& folder) { fs::resize_file(folder + "/user.reg", 65u << 20); }, false,
         false, "user.reg is too large", false, false},
        {"store file unreadable",
         [](const std::string& folder) { fs::permissions(folder + "/user.reg", fs::perms(0)); },
         false, false, "Permission denied", false, true},
        {"folder read-only",
         [](const std::string& folder) { fs::permissions(folder, fs::perms(0500)); }, false, false,
         "user.reg: Permission denied", false, true},
    };
    // If a store opens a FIFO and waits, SIGALRM's default action ends the process after 20
    // seconds instead of leaving the run hung. alarm(0) at the end cancels it.
    alarm(20);  // a store that waits on a FIFO would hang here: end the test instead
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if ((c.needsRoot && !root) || (c.needsUser && root)) {
            continue;
        }
        // Each case starts from an empty folder and a fresh target. The store is rebuilt with key
        // K and value V before the planted file goes in.
        fs::remove_all(directory_);
        fs::remove(target);
        std::ofstream(target, std::ios::binary) << targetText;
        RegistryKey key = CreatePath("K");
        ASSERT_EQ(Set(key, "V", kRegistryTypeBinary, {1}), 1);
        if (c.damaged) {
            std::ofstream(StoreFile(), std::ios::app) << "garbage";
        }
        c.plant(directory_);

        // The write of W is the call that meets the planted file; its result and the problem it
        // names are checked next.
        EXPECT_EQ(Set(key, "W", kRegistryTypeBinary, {2}), c.written ? 1 : 0);
        EXPECT_NE(RegistryStoreProblem().find(c.problem), std::string::npos)
            << RegistryStoreProblem();
        if (c.written) {
            EXPECT_EQ(RegistryStoreProblem(), "");
            uint32_t size = 0;
            EXPECT_EQ(RegistryQueryValue(&key, "W", nullptr, nullptr, &size), 1);
        }
        // Whatever was planted, the file outside the folder keeps its text, and nothing is created
        // through the dangling lock link.
        EXPECT_EQ(TemporaryStore::ReadFile(target), targetText);
        EXPECT_FALSE(fs::exists(root_ + "/made-through-the-lock"));
        // Permissions, and ownership when root, are restored so the next case's remove_all can
        // clear the folder. Without this, a 0500 folder or an unreadable file would block it. The
        // store file is only reset when it exists and is not a FIFO.
        fs::permissions(directory_, fs::perms(0700));
        if (fs::exists(StoreFile()) && !fs::is_fifo(StoreFile())) {
            fs::permissions(StoreFile(), fs::perms(0600));
        }
        if (root) {
            ASSERT_EQ(chown(directory_.c_str(), 0, 0), 0);
        }
    }
    alarm(0);
}

}  // namespace
