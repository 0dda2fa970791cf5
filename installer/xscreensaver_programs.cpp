/*
 * Reads and edits the programs resource of an xscreensaver user file as plain text. The text is
 * split at '\n' into lines that keep any '\r'. The resource's block runs from its key line through
 * its backslash continuations, and each line is cut into entries at the two-character "\n"
 * separators, which ParseEntry then splits into flag, visual, name and command. Edits touch only
 * lines of that block and rejoin the lines, restoring whether the text ended in a newline.
 */
#include "installer/xscreensaver_programs.h"

#include <cstring>

namespace {

// Splits at '\n' only, so a CRLF line keeps its '\r'. A trailing newline adds no empty last line,
// and empty text gives no lines: "a\n" gives only "a". JoinLines puts that newline back from its
// flag.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Joins lines again; `finalNewline` when the original text ended in one.
std::string JoinLines(const std::vector<std::string>& lines, bool finalNewline) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || finalNewline) {
            text += '\n';
        }
    }
    return text;
}

std::string Trim(const std::string& text) {
    return XscreensaverTrim(text);
}

// A trailing '\r' is skipped first, so a CRLF line ending in a backslash still continues.
bool ContinuesOnNextLine(const std::string& line) {
    std::string end = line;
    while (!end.empty() && end.back() == '\r') {
        end.pop_back();
    }
    return !end.empty() && end.back() == '\\';
}

// Where the value begins when the line starts the programs resource
// ("programs:", "*programs:" or "XScreenSaver.programs:"), else npos.
size_t ProgramsValueStart(const std::string& line) {
    // The key is everything before the first colon of the trimmed line, so "programs :" with a
    // blank before the colon does not match. The index returned is in the untrimmed line, and
    // trimming removes no colon, so both find the same one.
    const std::string trimmed = Trim(line);
    const size_t colon = trimmed.find(':');
    if (colon == std::string::npos) {
        return std::string::npos;
    }
    const std::string key = trimmed.substr(0, colon);
    if (key != "programs" && key != "*programs" && key != "XScreenSaver.programs" &&
        key != "XScreenSaver*programs") {
        return std::string::npos;
    }
    return line.find(':') + 1;
}

struct ProgramsBlock {
    size_t first = 0;  // line index of "programs:"
    size_t last = 0;   // line index of its last continued line
    bool found = false;
};

// Only the first line that starts the resource counts. A backslash on the text's last line ends
// the block there.
ProgramsBlock FindBlock(const std::vector<std::string>& lines) {
    ProgramsBlock block;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (ProgramsValueStart(lines[i]) != std::string::npos) {
            block.first = i;
            block.last = i;
            while (block.last + 1 < lines.size() && ContinuesOnNextLine(lines[block.last])) {
                ++block.last;
            }
            block.found = true;
            return block;
        }
    }
    return block;
}

// The entries of one line of the block (the key and the continuation cut off).
std::vector<std::string> LineEntries(const std::string& line, bool firstLine) {
    // Example: the first line "programs: GL: a \n\" loses its key and continuation, leaving " GL:
    // a \n". That splits into "GL: a" and an empty piece, which is dropped.
    std::string value = line;
    if (firstLine) {
        value = value.substr(ProgramsValueStart(value));
    }
    while (!value.empty() && (value.back() == '\r')) {
        value.pop_back();
    }
    if (!value.empty() && value.back() == '\\') {
        value.pop_back();
    }
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = value.find("\\n", start);
        const std::string piece =
            Trim(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!piece.empty()) {
            entries.push_back(piece);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    return entries;
}

XscreensaverEntry ParseEntry(const std::string& text) {
    XscreensaverEntry entry;
    entry.text = text;
    // Example: "- GL: \"Name\" prog -root" loses '-' (disabled), then "GL:", then the quoted name,
    // leaving the command "prog -root". An unclosed quote or a lone visual leaves an empty
    // command.
    std::string rest = Trim(text);
    if (!rest.empty() && rest[0] == '-') {
        entry.enabled = false;
        rest = Trim(rest.substr(1));
    }
    // A visual name: one word ending in ':' ("GL:", "default-n:").
    const size_t blank = rest.find_first_of(" \t");
    const std::string first = rest.substr(0, blank);
    if (!first.empty() && first.back() == ':' && first.find('"') == std::string::npos) {
        rest = blank == std::string::npos ? "" : Trim(rest.substr(blank));
    }
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        rest = close == std::string::npos ? "" : Trim(rest.substr(close + 1));
    }
    entry.command = rest;
    return entry;
}

}  // namespace

std::string XscreensaverTrim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string XscreensaverShellWord(const std::string& path) {
    // Paths of only these characters stay bare. Any other gets single quotes, each inner quote
    // written as '\'' (close, escaped quote, reopen): "/a b/it's" becomes '/a b/it'\''s'.
    if (path.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
        std::string::npos) {
        return path;
    }
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string XscreensaverProgramName(const std::string& command) {
    std::string word;
    const std::string text = Trim(command);
    // A quoted first word runs to the matching quote, or to the end when unclosed, so blanks
    // inside it stay: "'/opt/x y/saver' -root" gives "saver".
    if (!text.empty() && (text[0] == '\'' || text[0] == '"')) {
        const size_t close = text.find(text[0], 1);
        word = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        word = text.substr(0, text.find_first_of(" \t"));
    }
    const size_t slash = word.find_last_of('/');
    return slash == std::string::npos ? word : word.substr(slash + 1);
}

std::vector<XscreensaverEntry> XscreensaverListPrograms(const std::string& fileText) {
    std::vector<XscreensaverEntry> entries;
    const std::vector<std::string> lines = SplitLines(fileText);
    const ProgramsBlock block = FindBlock(lines);
    if (!block.found) {
        return entries;
    }
    for (size_t i = block.first; i <= block.last; ++i) {
        for (const std::string& text : LineEntries(lines[i], i == block.first)) {
            entries.push_back(ParseEntry(text));
        }
    }
    return entries;
}

bool XscreensaverProgramsLines(const std::string& fileText, size_t* first, size_t* last) {
    // first and last are written even when there is no block; only the return value tells.
    const ProgramsBlock block = FindBlock(SplitLines(fileText));
    *first = block.first;
    *last = block.last;
    return block.found;
}

size_t XscreensaverProgramsValueStart(const std::string& line) {
    return ProgramsValueStart(line);
}

std::string XscreensaverEntryFor(const std::string& saverPath) {
    return "GL: \"Nocturo 3D\" " + XscreensaverShellWord(saverPath) + " s";
}

std::string XscreensaverRemoveEntry(const std::string& fileText, const std::string& entry,
                                    const std::string& replaced) {
    // Entries from LineEntries are already trimmed. Only the first match in the block is touched.
    const bool finalNewline = !fileText.empty() && fileText.back() == '\n';
    std::vector<std::string> lines = SplitLines(fileText);
    const ProgramsBlock block = FindBlock(lines);
    if (!block.found) {
        return fileText;
    }
    const std::string wanted = Trim(entry);
    for (size_t i = block.first; i <= block.last; ++i) {
        const std::vector<std::string> entries = LineEntries(lines[i], i == block.first);
        for (const std::string& text : entries) {
            if (text != wanted) {
                continue;
            }
            // With a replacement, the entry's text is swapped in place, and the separators and
            // continuation around it stay.
            if (!replaced.empty()) {
                lines[i].replace(lines[i].rfind(text), text.size(), replaced);
                return JoinLines(lines, finalNewline);
            }
            // The first line is never removed whole, since it holds the key.
            if (entries.size() > 1 || i == block.first) {
                // Shares its line with others: take out only the entry.
                std::string& line = lines[i];
                const size_t at = line.rfind(text);
                size_t end = at + text.size();
                // Blanks after the entry and one following "\n" go with it. On "  GL: a \n\",
                // erasing from 2 to 10 leaves "  \".
                end = line.find_first_not_of(" \t", end);
                if (end != std::string::npos && line.compare(end, 2, "\\n") == 0) {
                    end += 2;
                } else if (end == std::string::npos) {
                    end = line.size();
                }
                line.erase(at, end - at);
                return JoinLines(lines, finalNewline);
            }
            // A line holding only this entry is removed whole. When it was the block's last line,
            // the line before loses its continuation backslash, or the resource would swallow the
            // next line. i is past the first line here, so lines[i - 1] exists.
            const bool wasLast = i == block.last;
            lines.erase(lines.begin() + static_cast<long>(i));
            if (wasLast) {
                std::string& previous = lines[i - 1];
                if (!previous.empty() && previous.back() == '\\') {
                    previous.pop_back();
                    // Blanks are trimmed only on a key line left with no value, so "programs: \"
                    // becomes "programs:".
                    while (!previous.empty() &&
                           (previous.back() == '\t' || previous.back() == ' ') &&
                           ProgramsValueStart(previous) != std::string::npos &&
                           Trim(previous.substr(ProgramsValueStart(previous))).empty()) {
                        previous.pop_back();
                    }
                }
            }
            return JoinLines(lines, finalNewline);
        }
    }
    return fileText;
}
