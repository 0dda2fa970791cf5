#pragma once

// The programs list of xscreensaver's per-user file (~/.xscreensaver), edited
// as text so that every other line stays exactly as it was.
//
// The list is the resource "programs:", continued over lines that end in a
// backslash; its entries are separated by "\n" (backslash and n), usually
// one per line: [-] [VISUAL:] ["Name"] command. A leading '-' marks an entry
// that is kept but not run.

#include <string>
#include <vector>

struct XscreensaverEntry {
    std::string text;     // the entry as written, without "\n" and continuation
    std::string command;  // the command, without '-', visual and name
    bool enabled = true;
};

// The entries of the programs list of a file's text, in order (what
// "xscreensaver-command -select N" counts from 1). Empty when there is none.
std::vector<XscreensaverEntry> XscreensaverListPrograms(const std::string& fileText);

// The entry line the installer adds for a saver at `saverPath`:
//   GL: "Nocturo 3D" '/home/me/.local/bin/Nocturo.scr' s
// (the path quoted for the shell only when it needs it).
std::string XscreensaverEntryFor(const std::string& saverPath);

// Text without its leading and trailing blanks (spaces, tabs, '\r').
std::string XscreensaverTrim(const std::string& text);

// A path as one shell word (quoted only when it needs it).
std::string XscreensaverShellWord(const std::string& path);

// The program name of an entry's command: the base name of its first word.
std::string XscreensaverProgramName(const std::string& command);

// Takes out the line holding `entry` (and puts `replaced` back in its place
// when it is not empty). Every other line stays as it was.
std::string XscreensaverRemoveEntry(const std::string& fileText, const std::string& entry,
                                    const std::string& replaced);

// Where the programs resource stands in the text: the index of its first
// and last line (lines split at '\n'). False when there is none.
bool XscreensaverProgramsLines(const std::string& fileText, size_t* first, size_t* last);

// Where the value of a "programs:" line begins (after the colon), or npos
// when the line does not start the programs resource.
size_t XscreensaverProgramsValueStart(const std::string& line);
