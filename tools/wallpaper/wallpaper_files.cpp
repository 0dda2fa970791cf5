/*
 * Provides the paths and small files behind nocturo-wallpaper: the picture folder and record path
 * (from XDG variables or HOME), safe monitor keys, the alternating a/b picture names, and the
 * record of the background settings that were in place before Nocturo's picture. The record holds
 * one setting per line as desktop, key and value separated by tabs, and ReadLines and WriteLines
 * are the only code that touches it. Writing and forgetting each read the whole record, change the
 * lines in memory, and replace the file only when something changed.
 */
#include "tools/wallpaper/wallpaper_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/regular_file.h"

namespace {

constexpr size_t kRecordMaxSize = 1u << 20;

// The variable is used only when it holds an absolute path; otherwise HOME plus the fallback,
// again only when absolute. For example, with XDG_CACHE_HOME unset and HOME=/home/u, the result is
// "/home/u/.cache".
std::string Home(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return "";
    }
    return std::string(home) + fallback;
}

// Modification time in nanoseconds, or -1 when the file is absent.
long long WrittenAt(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return -1;
    }
    return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}

// One parsed line of the record.
struct RecordLine {
    std::string desktop;
    BackgroundSetting setting;
};

std::vector<RecordLine> ReadLines(const std::string& path) {
    std::vector<RecordLine> lines;
    std::string text;
    if (ReadWholeFile(path.c_str(), kRecordMaxSize, &text).outcome != kFileOk) {
        return lines;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos) {
            lines.push_back(
                {line.substr(0, first),
                 {line.substr(first + 1, second - first - 1), line.substr(second + 1)}});
        }
    }
    return lines;
}

// The parent folder is made first, and the whole text then replaces the file in a single call.
int WriteLines(const std::string& path, const std::vector<RecordLine>& lines, std::string* error) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && WallpaperMakeFolder(path.substr(0, slash), error) != 1) {
        return 0;
    }
    std::string text;
    for (const RecordLine& line : lines) {
        text += line.desktop + "\t" + line.setting.key + "\t" + line.setting.value + "\n";
    }
    const FileStatus written = WriteFileReplacing(path.c_str(), text.data(), text.size());
    if (written.outcome != kFileOk) {
        *error = FileProblem(written, path);
        return 0;
    }
    return 1;
}

// A tab or line break inside a key or value would split or shift the fields when the record is
// read back, so such settings are not recorded.
bool OneLine(const std::string& text) {
    return text.find_first_of("\t\n\r") == std::string::npos;
}

}  // namespace

std::string WallpaperPictureFolder() {
    const std::string base = Home("XDG_CACHE_HOME", "/.cache");
    return base.empty() ? "" : base + "/nocturo";
}

std::string WallpaperRecordPath() {
    const std::string base = Home("XDG_STATE_HOME", "/.local/state");
    return base.empty() ? "" : base + "/nocturo/wallpaper-previous";
}

// Each byte outside letters, digits, '-', '_' and '.' becomes '_', so "DP 1" gives "DP_1". The
// "monitor" prefix turns "" into "monitor" and ".x" into "monitor.x", so no key names a hidden
// file or "..".
std::string WallpaperMonitorKey(const std::string& monitor) {
    std::string key;
    for (const char c : monitor) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        key += plain ? c : '_';
    }
    return key.empty() || key[0] == '.' ? "monitor" + key : key;
}

std::string WallpaperNextPicture(const std::string& folder, const std::string& monitorKey) {
    const std::string a = folder + "/wallpaper-" + monitorKey + "-a.png";
    const std::string b = folder + "/wallpaper-" + monitorKey + "-b.png";
    // The name written longer ago (or not at all) is the one not shown now.
    return WrittenAt(a) <= WrittenAt(b) ? a : b;
}

// Makes each prefix that ends at a slash, then the whole path: "/a/b" tries "/a" and then "/a/b".
// Starting at 1 skips the root. EEXIST is accepted even when the existing path is a file, which
// the final stat then catches.
int WallpaperMakeFolder(const std::string& folder, std::string* error) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') {
            continue;
        }
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot make " + part + ": " + std::strerror(errno);
            return 0;
        }
    }
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        *error = folder + " is not a folder";
        return 0;
    }
    return 1;
}

// The desktop's settings are returned in record order; a missing record gives none.
BackgroundSettings WallpaperReadRecord(const std::string& path, const std::string& desktop) {
    BackgroundSettings settings;
    for (const RecordLine& line : ReadLines(path)) {
        if (line.desktop == desktop) {
            settings.push_back(line.setting);
        }
    }
    return settings;
}

// anyOurs is worked out before the loop, so a companion is skipped even when the setting that
// names a picture comes after it. Known keys are overwritten in place and new ones appended. The
// file is rewritten only when a value differs or a line is new, so a rerun over Nocturo's own
// picture leaves the record untouched.
int WallpaperWriteRecord(const std::string& path, const std::string& desktop,
                         const BackgroundSettings& settings, const std::string& pictureFolder,
                         std::string* error) {
    // A picture setting that names Nocturo's picture keeps what was recorded
    // for it; so do the companions of such a picture.
    bool anyOurs = false;
    for (const BackgroundSetting& setting : settings) {
        anyOurs = anyOurs || BackgroundNamesPicture(setting.value, pictureFolder);
    }
    std::vector<RecordLine> lines = ReadLines(path);
    bool changed = false;
    for (const BackgroundSetting& setting : settings) {
        if ((setting.companion && anyOurs) ||
            BackgroundNamesPicture(setting.value, pictureFolder) || !OneLine(setting.key) ||
            !OneLine(setting.value)) {
            continue;
        }
        bool known = false;
        for (RecordLine& line : lines) {
            // Every line with this desktop and key is updated, duplicates included.
            if (line.desktop == desktop && line.setting.key == setting.key) {
                changed = changed || line.setting.value != setting.value;
                line.setting.value = setting.value;
                known = true;
            }
        }
        if (!known) {
            lines.push_back({desktop, setting});
            changed = true;
        }
    }
    return changed ? WriteLines(path, lines, error) : 1;
}

// An unchanged count means the desktop had no lines, so the record is neither rewritten nor
// created.
int WallpaperForgetRecord(const std::string& path, const std::string& desktop, std::string* error) {
    std::vector<RecordLine> lines = ReadLines(path);
    std::vector<RecordLine> kept;
    for (const RecordLine& line : lines) {
        if (line.desktop != desktop) {
            kept.push_back(line);
        }
    }
    return kept.size() == lines.size() ? 1 : WriteLines(path, kept, error);
}
