/*
 * Reads and edits the text of ~/.xscreensaver line by line. XscreensaverChoose puts an entry first
 * in the "programs:" list unless an enabled entry runs the same command, then sets "mode: one" and
 * "selected" to its index, recording in an undo what it added and the values it replaced.
 * XscreensaverUnchoose uses that undo, but puts the settings back only while the file still
 * selects the entry. XscreensaverChooseInFile refuses links, non-regular and read-only files, then
 * reads, changes and writes the file. XscreensaverTellDaemon restarts a daemon that answers on the
 * display.
 */
#include "installer/xscreensaver_choice.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer/xscreensaver_programs.h"
#include "platform/regular_file.h"

// posix_spawnp passes this so the child runs with this process's environment.
extern char** environ;

namespace {

// The largest ~/.xscreensaver read: far above any real one (a few KB).
constexpr size_t kMaxFileBytes = 64u << 20;

// Lines of a text split at '\n'; each keeps its '\r' when it had one.
struct Lines {
    // Each line lacks its '\n'; a '\r' before it stays part of the line.
    std::vector<std::string> lines;
    // False when the text does not end in '\n', so Join leaves the last '\n' off: "a\nb" splits
    // into {"a","b"} and joins back to "a\nb".
    bool finalNewline = true;
    // A single "\r\n" anywhere in the text makes every appended line end in '\r' too.
    std::string eol = "\n";  // what a new line ends with: the file's own
};

Lines Split(const std::string& text) {
    Lines out;
    size_t start = 0;
    // Stops once start reaches the end, so "a\n" gives just {"a"} and an empty text gives no lines
    // at all.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.lines.push_back(text.substr(start));
            break;
        }
        out.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    out.finalNewline = text.empty() || text.back() == '\n';
    if (text.find("\r\n") != std::string::npos) {
        out.eol = "\r\n";
    }
    return out;
}

std::string Join(const Lines& lines) {
    std::string text;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        text += lines.lines[i];
        // The last line gets its '\n' only when finalNewline is set.
        if (i + 1 < lines.lines.size() || lines.finalNewline) {
            text += '\n';
        }
    }
    return text;
}

// A new line at the end, ended like the file's lines.
void Append(Lines* lines, const std::string& content) {
    // Setting finalNewline also gives the former last line its '\n': "a" with "b" appended joins
    // to "a\nb\n".
    const std::string cr = lines->eol == "\r\n" ? "\r" : "";
    lines->lines.push_back(content + cr);
    lines->finalNewline = true;
}

std::string Trim(const std::string& text) {
    return XscreensaverTrim(text);
}

// A command with its blanks collapsed, so "nocturo  -root" is "nocturo -root".
std::string Words(const std::string& command) {
    std::string out;
    bool blank = false;
    for (char c : Trim(command)) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) {
            out += ' ';
        }
        blank = false;
        out += c;
    }
    return out;
}

// Looks past trailing '\r', so "value \\\r" also continues onto the next line.
bool EndsInBackslash(const std::string& line) {
    const size_t last = line.find_last_not_of('\r');
    return last != std::string::npos && line[last] == '\\';
}

// The line index of a top-level resource, outside the programs list and
// outside continued values and comments; -1 when there is none.
long FindResource(const Lines& lines, const std::string& fileText, const std::string& name) {
    // The programs block's line numbers come from fileText, so `lines` must be the split of that
    // same text; callers split again after every edit.
    size_t first = 0, last = 0;
    const bool hasPrograms = XscreensaverProgramsLines(fileText, &first, &last);
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        if (hasPrograms && i >= first && i <= last) {
            continue;
        }
        // A line after one ending in a backslash belongs to a continued value and is never taken
        // as a key.
        if (i > 0 && EndsInBackslash(lines.lines[i - 1])) {
            continue;
        }
        const std::string trimmed = Trim(lines.lines[i]);
        if (trimmed.empty() || trimmed[0] == '!' || trimmed[0] == '#') {
            continue;
        }
        const size_t colon = trimmed.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string key = Trim(trimmed.substr(0, colon));
        // The first line whose key is the bare name, "*name", "XScreenSaver.name" or
        // "XScreenSaver*name" wins.
        if (key == name || key == "*" + name || key == "XScreenSaver." + name ||
            key == "XScreenSaver*" + name) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The value is what follows the first colon, trimmed.
std::string ResourceValue(const std::string& line) {
    return Trim(line.substr(line.find(':') + 1));
}

// Sets the value of a resource line, keeping its key, the blanks after the
// colon and its '\r'.
void SetValue(std::string* line, const std::string& value) {
    const size_t colon = line->find(':');
    size_t start = colon + 1;
    while (start < line->size() && ((*line)[start] == ' ' || (*line)[start] == '\t')) {
        ++start;
    }
    const bool cr = !line->empty() && line->back() == '\r';
    // When nothing stands after the colon, a tab is put in: "mode:one" set to "random" becomes
    // "mode:\trandom", while "mode:  one\r" becomes "mode:  random\r".
    const std::string blanks =
        start == colon + 1 ? "\t" : line->substr(colon + 1, start - colon - 1);
    *line = line->substr(0, colon + 1) + blanks + value + (cr ? "\r" : "");
}

void SetResource(Lines* lines, const std::string& fileText, const std::string& name,
                 const std::string& value, bool* had, std::string* before) {
    // A missing resource is appended as "name:\t\tvalue", with `had` false and `before` emptied.
    const long at = FindResource(*lines, fileText, name);
    *had = at >= 0;
    if (at < 0) {
        before->clear();
        Append(lines, name + ":\t\t" + value);
        return;
    }
    std::string& line = lines->lines[static_cast<size_t>(at)];
    *before = ResourceValue(line);
    // An equal value leaves the line untouched, so a file that already chose the entry comes back
    // byte for byte and counts as unchanged.
    if (*before != value) {
        SetValue(&line, value);
    }
}

// The index of the first enabled entry running `command`, or -1.
long FindEntry(const std::string& fileText, const std::string& command) {
    // Disabled entries never match, and commands are compared with their blanks collapsed. The
    // index counts every entry XscreensaverListPrograms returns, so it is the number written to
    // "selected".
    const std::vector<XscreensaverEntry> entries = XscreensaverListPrograms(fileText);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].enabled && Words(entries[i].command) == Words(command)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The command of an entry line ("GL: nocturo -root" runs "nocturo -root").
std::string EntryCommand(const std::string& entry) {
    // The entry is parsed as a one-entry "programs:" value; when that yields nothing, the whole
    // entry text is taken as the command.
    const std::vector<XscreensaverEntry> parsed =
        XscreensaverListPrograms("programs: " + entry + "\n");
    return parsed.empty() ? entry : parsed[0].command;
}

// Puts `entry` first in the programs list, or makes a list of it alone.
void InsertFirst(Lines* lines, const std::string& fileText, const std::string& entry) {
    const std::string cr = lines->eol == "\r\n" ? "\r" : "";
    size_t first = 0, last = 0;
    // With no list, two lines are appended: the key ending in a continuation backslash, then the
    // entry closed by the literal \n that ends an entry, with no further backslash.
    if (!XscreensaverProgramsLines(fileText, &first, &last)) {
        Append(lines, "programs:\t\t\t\t\t\t\t      \\");
        Append(lines, "\t\t\t\t" + entry + "\t\t\t    \\n");
        return;
    }
    std::string& head = lines->lines[first];
    // The value is the text after the key, without the line's '\r'.
    const size_t valueStart = XscreensaverProgramsValueStart(head);
    const bool headCr = !head.empty() && head.back() == '\r';
    const std::string value =
        head.substr(valueStart, head.size() - valueStart - (headCr ? 1u : 0u));
    const std::string trimmed = Trim(value);
    const auto at = lines->lines.begin() + static_cast<long>(first) + 1;
    if (trimmed == "\\") {
        // "programs: \" with the entries below: a line of its own on top.
        lines->lines.insert(at, "\t\t\t\t" + entry + "\t\t\t    \\n\\" + cr);
    } else if (trimmed.empty()) {
        // An empty list.
        head = head.substr(0, valueStart) + "\t\\" + (headCr ? "\r" : "");
        // The key line gains a continuation backslash, and the entry becomes the list's only line,
        // with no continuation after it.
        lines->lines.insert(at, "\t\t\t\t" + entry + "\t\t\t    \\n" + cr);
    } else {
        // The first entry stands on the key's line: it moves to the next.
        const std::string key = head.substr(0, valueStart);
        head = key + "\t\\" + (headCr ? "\r" : "");
        // The new entry continues with "\n\", and the old first value follows on its own line,
        // keeping whatever ending it already had.
        lines->lines.insert(at, {"\t\t\t\t" + entry + "\t\t\t    \\n\\" + cr,
                                 "\t\t\t\t" + trimmed + (headCr ? "\r" : "")});
    }
}

void RemoveLine(Lines* lines, long at) {
    lines->lines.erase(lines->lines.begin() + at);
}

// Puts a resource back as it was: its old value, or no line when there was none.
void RestoreResource(Lines* lines, const std::string& fileText, const std::string& name, bool had,
                     const std::string& before) {
    // The line is looked up afresh in the current lines. When it is gone nothing changes;
    // otherwise the old value is put back, or the line is dropped when there was none.
    const long at = FindResource(*lines, fileText, name);
    if (at < 0) {
        return;
    }
    if (had) {
        SetValue(&lines->lines[static_cast<size_t>(at)], before);
    } else {
        RemoveLine(lines, at);
    }
}

// The whole text must be a decimal number: "0" gives 0, while "", "1x" and out-of-range values
// fail.
bool ReadsAsInteger(const std::string& text, long* value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Why the file at `path` may not be changed, or "" when it may.
std::string Refusal(const std::string& path, bool* exists) {
    struct stat info {};
    *exists = lstat(path.c_str(), &info) == 0;
    if (!*exists) {
        return "";
    }
    if (S_ISLNK(info.st_mode)) {
        return path + " is a symbolic link; it was left as it is";
    }
    if (!S_ISREG(info.st_mode)) {
        return path + " is not a regular file; it was left as it is";
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        return path + " is read-only; it was left as it is";
    }
    return "";
}

// Runs a program found on PATH with its output dropped; its exit status, or -1.
int RunQuietly(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    std::vector<std::string> copy = words;
    for (std::string& word : copy) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Reads only a top-level line found by FindResource; false leaves value untouched.
bool XscreensaverResource(const std::string& fileText, const std::string& name,
                          std::string* value) {
    const Lines lines = Split(fileText);
    const long at = FindResource(lines, fileText, name);
    if (at < 0) {
        return false;
    }
    *value = ResourceValue(lines.lines[static_cast<size_t>(at)]);
    return true;
}

// An entry that is already present and enabled keeps its place, and "selected" takes its index,
// e.g. 3. A new one goes on top with index 0. The text is joined and split again between steps, so
// FindResource sees programs-block lines that match.
std::string XscreensaverChoose(const std::string& fileText, const std::string& entry,
                               XscreensaverChoiceUndo* undo) {
    *undo = XscreensaverChoiceUndo{};
    Lines lines = Split(fileText);
    long index = FindEntry(fileText, EntryCommand(entry));
    if (index < 0) {
        InsertFirst(&lines, fileText, entry);
        undo->addedEntry = entry;
        index = 0;
    }
    std::string grown = Join(lines);
    lines = Split(grown);
    SetResource(&lines, grown, "mode", "one", &undo->hadMode, &undo->modeBefore);
    grown = Join(lines);
    lines = Split(grown);
    SetResource(&lines, grown, "selected", std::to_string(index), &undo->hadSelected,
                &undo->selectedBefore);
    return Join(lines);
}

// Example: an entry was added on top, and later a saver at index 5 was chosen. "selected" becomes
// 4, because removing the entry moves every entry below it up by one.
std::string XscreensaverUnchoose(const std::string& fileText, const std::string& entry,
                                 const XscreensaverChoiceUndo& undo) {
    const long index = FindEntry(fileText, EntryCommand(entry));
    std::string mode, selected;
    XscreensaverResource(fileText, "mode", &mode);
    const bool hasSelected = XscreensaverResource(fileText, "selected", &selected);
    long chosen = -1;
    const bool selectionRead = hasSelected && ReadsAsInteger(selected, &chosen);
    Lines lines = Split(fileText);
    if (index >= 0 && mode == "one" && selectionRead && chosen == index) {
        RestoreResource(&lines, fileText, "mode", undo.hadMode, undo.modeBefore);
        const std::string text = Join(lines);
        lines = Split(text);
        RestoreResource(&lines, text, "selected", undo.hadSelected, undo.selectedBefore);
    } else if (!undo.addedEntry.empty() && index >= 0 && selectionRead && chosen > index) {
        // Another saver chosen further down: the list closes up above it.
        const long at = FindResource(lines, fileText, "selected");
        // hasSelected holds here, so FindResource finds the line and `at` is not -1.
        SetValue(&lines.lines[static_cast<size_t>(at)], std::to_string(chosen - 1));
    }
    std::string text = Join(lines);
    if (!undo.addedEntry.empty()) {
        text = XscreensaverRemoveEntry(text, undo.addedEntry, "");
    }
    return text;
}

// Outcomes: refused for a link, a non-regular or read-only file, or a failed read; unchanged when
// an existing file needs no edit; failed when writing fails; chosen otherwise. A missing file
// starts from empty text and is created.
XscreensaverFileChange XscreensaverChooseInFile(const std::string& path, const std::string& entry) {
    XscreensaverFileChange change;
    const std::string refusal = Refusal(path, &change.existed);
    if (!refusal.empty()) {
        change.outcome = kXscreensaverRefused;
        change.problem = refusal + ". To choose Nocturo by hand, put this entry first in its " +
                         "\"programs:\" list and set \"mode: one\" and \"selected: 0\":\n    " +
                         entry;
        return change;
    }
    if (change.existed) {
        const FileStatus read = ReadWholeFile(path.c_str(), kMaxFileBytes, &change.before, false);
        if (read.outcome != kFileOk) {
            change.outcome = kXscreensaverRefused;
            change.problem = FileProblem(read, path);
            return change;
        }
    }
    change.after = XscreensaverChoose(change.before, entry, &change.undo);
    if (change.existed && change.after == change.before) {
        change.outcome = kXscreensaverUnchanged;
        return change;
    }
    if (!XscreensaverWriteFile(path, change.after, &change.problem)) {
        change.outcome = kXscreensaverFailed;
        return change;
    }
    change.outcome = kXscreensaverChosen;
    return change;
}

// The refusal checks run again right before writing, so a file that became a link or read-only
// since it was read is left alone.
int XscreensaverWriteFile(const std::string& path, const std::string& text, std::string* problem) {
    bool exists = false;
    const std::string refusal = Refusal(path, &exists);
    if (!refusal.empty()) {
        *problem = refusal;
        return 0;
    }
    const FileStatus written = WriteFileReplacing(path.c_str(), text.data(), text.size());
    if (written.outcome != kFileOk) {
        *problem = FileProblem(written, path);
        return 0;
    }
    return 1;
}

// HOME is used first; when it is unset or empty, the password entry's folder is used. When both
// are missing the result is "/.xscreensaver".
std::string XscreensaverUserFile() {
    const char* home = std::getenv("HOME");
    std::string folder = home != nullptr ? home : "";
    if (folder.empty()) {
        const passwd* entry = getpwuid(getuid());
        folder = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
    }
    return folder + "/.xscreensaver";
}

// A program under the system xscreensaver folder runs by its bare name, e.g.
// ".../libexec/xscreensaver/nocturo" gives "GL: nocturo -root"; any other path is written as a
// shell word.
std::string XscreensaverEntryForProgram(const std::string& programPath) {
    const std::string system = "/libexec/xscreensaver/nocturo";
    if (programPath.size() >= system.size() &&
        programPath.compare(programPath.size() - system.size(), system.size(), system) == 0) {
        return "GL: nocturo -root";
    }
    return "GL: " + XscreensaverShellWord(programPath) + " -root";
}

// 0 without DISPLAY or without an answering daemon; 1 only when the restart command exits with 0.
int XscreensaverTellDaemon() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return 0;
    }
    // "-version" answers only when a daemon runs on the display.
    if (RunQuietly({"xscreensaver-command", "-version"}) != 0) {
        return 0;
    }
    return RunQuietly({"xscreensaver-command", "-restart"}) == 0 ? 1 : 0;
}
