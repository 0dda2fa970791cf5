/*
 * Keeps a line-based text record of what the installer added, so it can be taken away later:
 * install folders, created folders, written files with their size and a 64-bit hash, settings
 * values, and the xscreensaver changes with what they replaced. SetupManifestLoad reads each line
 * by its first word and keeps lines it cannot parse in refused instead of failing.
 * SetupManifestSave writes the sections in a fixed order through an atomic replace, after making
 * its own folder. The Add functions update the in-memory record without repeats, and
 * SetupCreateFolder records only folders it actually created.
 */
#include "installer/setup_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "installer/setup_places.h"
#include "platform/regular_file.h"

namespace {

// The largest installed file recorded by reading it back (the large
// picture is 6 MB).
constexpr size_t kMaxRecordedBytes = 256u << 20;

// Paths and entries may hold any byte but a zero: newlines and backslashes
// are escaped so that each record stays on one line.
std::string Escape(const std::string& text) {
    // A newline becomes a backslash followed by n, and a backslash becomes two backslashes, so one
    // record never spans two lines.
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses Escape: a backslash followed by n gives a newline, and followed by any other character
// gives that character; a lone backslash at the end is kept.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// Two lowercase digits per byte; an empty value is written as "-" so the space-separated reader
// still finds a field.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out.empty() ? "-" : out;
}

// Accepts "-" as empty, rejects odd lengths and parses each pair on its own; a pair strtol cannot
// read in full, such as "zz", fails the whole value, leaving the bytes parsed so far in *bytes.
bool FromHex(const std::string& text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (text == "-") {
        return true;
    }
    if (text.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) {
            return false;
        }
        bytes->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

std::string SetupManifestPath() {
    return SetupDataHome() + "/nocturo/setup.manifest";
}

std::string SetupXscreensaverBeforePath() {
    return SetupDataHome() + "/nocturo/xscreensaver.before";
}

// Accepts only absolute paths without a trailing slash whose parts are neither empty, "." nor
// "..": "/a/b" passes, while "/a//b", "/a/./b" and "/" fail. The loop ends once start has passed
// the end after the last part.
bool SetupPlainPath(const std::string& path) {
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') {
        return false;
    }
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// A record for an already listed path replaces it, so a path added this way appears only once.
void SetupManifestAddFile(SetupManifest* manifest, const std::string& path, const void* data,
                          size_t size) {
    SetupFileRecord record{path, size, SetupBytesHash(data, size)};
    for (SetupFileRecord& file : manifest->files) {
        if (file.path == path) {
            file = record;
            return;
        }
    }
    manifest->files.push_back(record);
}

// The file is read back up to the size limit; if that fails, nothing is recorded and 0 is
// returned.
int SetupManifestAddWrittenFile(SetupManifest* manifest, const std::string& path) {
    std::string bytes;
    if (ReadWholeFile(path.c_str(), kMaxRecordedBytes, &bytes, false).outcome != kFileOk) {
        return 0;
    }
    SetupManifestAddFile(manifest, path, bytes.data(), bytes.size());
    return 1;
}

// Both folder lists keep insertion order and ignore repeats.
void SetupManifestAddInstallFolder(SetupManifest* manifest, const std::string& path) {
    if (std::find(manifest->installFolders.begin(), manifest->installFolders.end(), path) ==
        manifest->installFolders.end()) {
        manifest->installFolders.push_back(path);
    }
}

void SetupManifestAddFolder(SetupManifest* manifest, const std::string& path) {
    if (std::find(manifest->folders.begin(), manifest->folders.end(), path) ==
        manifest->folders.end()) {
        manifest->folders.push_back(path);
    }
}

// Xors each byte in and then multiplies (the FNV-1a scheme), so equal bytes give equal hashes from
// run to run; an empty input returns the starting value.
uint64_t SetupBytesHash(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

uint64_t SetupTextHash(const std::string& text) {
    return SetupBytesHash(text.data(), text.size());
}

namespace {

// A typeBefore of "absent" means no earlier value and leaves typeBefore 0; any other word is read
// as a decimal number. Both hex fields must parse.
bool ReadValueRecord(const std::string& rest, SetupValueRecord* record) {
    // value NAME BEFORE-TYPE BEFORE-HEX TYPE HEX; BEFORE-TYPE "absent"
    std::istringstream fields(rest);
    std::string typeBefore, before, written;
    if (!(fields >> record->name >> typeBefore >> before >> record->type >> written)) {
        return false;
    }
    record->existedBefore = typeBefore != "absent";
    record->typeBefore = record->existedBefore
                             ? static_cast<uint32_t>(std::strtoul(typeBefore.c_str(), nullptr, 10))
                             : 0;
    return FromHex(before, &record->before) && FromHex(written, &record->written);
}

// "file SIZE HASH PATH"
bool ReadFileRecord(const std::string& rest, SetupFileRecord* record) {
    // The size must be decimal digits and the hash exactly 16 lowercase hex digits, as Hex64
    // writes it; the path is the rest of the line after one space, so spaces inside it survive,
    // and it must be a plain path.
    std::istringstream fields(rest);
    std::string size, hash;
    if (!(fields >> size >> hash) || size.find_first_not_of("0123456789") != std::string::npos ||
        hash.size() != 16 || hash.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    std::string path;
    std::getline(fields, path);
    if (path.empty() || path[0] != ' ') {
        return false;
    }
    record->path = Unescape(path.substr(1));
    record->size = std::strtoull(size.c_str(), nullptr, 10);
    record->hash = std::strtoull(hash.c_str(), nullptr, 16);
    return SetupPlainPath(record->path);
}

// "absent" or "= VALUE"
bool ReadResourceBefore(const std::string& rest, bool* had, std::string* value) {
    if (rest == "absent") {
        *had = false;
        value->clear();
        return true;
    }
    if (rest.compare(0, 2, "= ") == 0) {
        *had = true;
        *value = Unescape(rest.substr(2));
        return true;
    }
    // Any other text makes the line refused.
    return false;
}

// Always 16 zero-padded lowercase digits, the width that ReadFileRecord and the xscreensaver-file
// reader require.
std::string Hex64(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string ResourceBefore(bool had, const std::string& value) {
    return had ? "= " + Escape(value) : "absent";
}

}  // namespace

// The manifest is cleared first; a missing or unreadable file gives 0 and an empty record, and
// otherwise the result is 1 even when lines were refused.
int SetupManifestLoad(const std::string& path, SetupManifest* manifest) {
    *manifest = SetupManifest{};
    std::string text;
    if (ReadWholeFile(path.c_str(), kMaxRecordedBytes, &text).outcome != kFileOk) {
        return 0;
    }
    std::istringstream in(text);
    SetupXscreensaverRecord& xs = manifest->xscreensaver;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#', such as the heading Save writes, are skipped.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        // A line without a space has the whole line as its kind and an empty rest.
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        bool understood = true;
        if (kind == "install-folder") {
            understood = SetupPlainPath(Unescape(rest));
            if (understood) {
                SetupManifestAddInstallFolder(manifest, Unescape(rest));
            }
        } else if (kind == "file") {
            SetupFileRecord record;
            understood = ReadFileRecord(rest, &record);
            if (understood) {
                // File lines are appended as read, without the check for repeated paths that
                // SetupManifestAddFile makes.
                manifest->files.push_back(record);
            }
        } else if (kind == "folder") {
            understood = SetupPlainPath(Unescape(rest));
            if (understood) {
                SetupManifestAddFolder(manifest, Unescape(rest));
            }
        } else if (kind == "value") {
            SetupValueRecord record;
            understood = ReadValueRecord(rest, &record);
            if (understood) {
                manifest->values.push_back(record);
            }
        } else if (kind == "xscreensaver-file") {
            // existed (0/1) and the hash of what was written
            std::istringstream fields(rest);
            int existed = 0;
            std::string hash;
            // recorded is set only when both fields parse, the hash has 16 characters and existed
            // is 0 or 1; the other fields are assigned either way.
            understood = static_cast<bool>(fields >> existed >> hash) && hash.size() == 16 &&
                         (existed == 0 || existed == 1);
            xs.recorded = understood;
            xs.existed = existed == 1;
            xs.afterHash = std::strtoull(hash.c_str(), nullptr, 16);
        } else if (kind == "xscreensaver-entry") {
            // Entry and added lines are always understood.
            xs.entry = Unescape(rest);
        } else if (kind == "xscreensaver-added") {
            xs.undo.addedEntry = Unescape(rest);
        } else if (kind == "xscreensaver-mode") {
            understood = ReadResourceBefore(rest, &xs.undo.hadMode, &xs.undo.modeBefore);
        } else if (kind == "xscreensaver-selected") {
            understood = ReadResourceBefore(rest, &xs.undo.hadSelected, &xs.undo.selectedBefore);
        } else {
            understood = false;
        }
        if (!understood) {
            // Unparsed lines are kept in refused instead of ending the load.
            manifest->refused.push_back(line);
        }
    }
    return 1;
}

// Returns 0 when the folder cannot be made, and otherwise the result of the atomic write with mode
// 0644. The xscreensaver lines are written only when recorded is set.
int SetupManifestSave(const std::string& path, SetupManifest* manifest) {
    // Make the record's own folder (and note it, so removal takes it away).
    if (!SetupCreateFolder(FolderOf(path), manifest)) {
        return 0;
    }
    std::ostringstream out;
    out << "# What setup_nocturo added; setup_nocturo --uninstall takes it away again.\n";
    for (const std::string& folder : manifest->installFolders) {
        out << "install-folder " << Escape(folder) << "\n";
    }
    for (const std::string& made : manifest->folders) {
        out << "folder " << Escape(made) << "\n";
    }
    for (const SetupFileRecord& file : manifest->files) {
        out << "file " << file.size << " " << Hex64(file.hash) << " " << Escape(file.path) << "\n";
    }
    for (const SetupValueRecord& value : manifest->values) {
        out << "value " << value.name << " "
            << (value.existedBefore ? std::to_string(value.typeBefore) : "absent") << " "
            << Hex(value.before) << " " << value.type << " " << Hex(value.written) << "\n";
    }
    const SetupXscreensaverRecord& xs = manifest->xscreensaver;
    if (xs.recorded) {
        out << "xscreensaver-file " << (xs.existed ? 1 : 0) << " " << Hex64(xs.afterHash) << "\n";
        out << "xscreensaver-entry " << Escape(xs.entry) << "\n";
        // Left out when no entry was added; on loading, its absence leaves addedEntry empty.
        if (!xs.undo.addedEntry.empty()) {
            out << "xscreensaver-added " << Escape(xs.undo.addedEntry) << "\n";
        }
        out << "xscreensaver-mode " << ResourceBefore(xs.undo.hadMode, xs.undo.modeBefore) << "\n";
        out << "xscreensaver-selected "
            << ResourceBefore(xs.undo.hadSelected, xs.undo.selectedBefore) << "\n";
    }
    const std::string text = out.str();
    return SetupWriteFileAtomically(path, text.data(), text.size(), 0644);
}

// Trailing slashes are trimmed, keeping a lone "/". One mkdir for the whole path is tried first;
// if it fails and the path is not a folder, every prefix is tried from the shortest, and only
// folders actually made are recorded. With /h/u existing, "/h/u/d/n" makes and records "/h/u/d"
// and then "/h/u/d/n". Returns 1 when the path is a folder at the end.
int SetupCreateFolder(const std::string& folder, SetupManifest* manifest) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (mkdir(path.c_str(), 0755) == 0) {
        SetupManifestAddFolder(manifest, path);
        return 1;
    }
    if (!IsFolder(path)) {
        // Every '/' after the first character ends a path to make, from the
        // shortest to the whole one.
        for (size_t i = 1; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/') {
                const std::string prefix = path.substr(0, i);
                if (mkdir(prefix.c_str(), 0755) == 0) {
                    SetupManifestAddFolder(manifest, prefix);
                }
            }
        }
    }
    return IsFolder(path) ? 1 : 0;
}

// On failure, errno is set to the status's error code for the caller, and 0 is returned.
int SetupWriteFileAtomically(const std::string& path, const void* data, size_t size,
                             unsigned mode) {
    const FileStatus written = ReplaceFile(path, data, size, mode);
    if (written.outcome != kFileOk) {
        errno = written.error;
        return 0;
    }
    return 1;
}
