#pragma once

// Making one saver the chosen one in xscreensaver's per-user file
// (~/.xscreensaver): its entry at the top of the programs list when it is
// not listed yet, "mode: one" and "selected:" naming it. Every other byte
// of the file stays as it was; lines keep their own ends (LF or CRLF).

#include <string>

// What choosing changed, so that it can be taken back: the entry added (or
// empty when it was listed already) and the mode and selection before, each
// "" when the file had none.
struct XscreensaverChoiceUndo {
    std::string addedEntry;
    bool hadMode = false;
    std::string modeBefore;
    bool hadSelected = false;
    std::string selectedBefore;
};

// The text with `entry` chosen. An enabled entry whose command equals the
// entry's (blanks aside) is the one chosen and nothing is added; otherwise
// `entry` goes first in the list. A file without a programs list gets one
// holding only `entry` (xscreensaver then runs it; the system's list is not
// copied in). The mode and selection lines are changed where they stand, or
// added at the end. `undo` receives what was there before.
std::string XscreensaverChoose(const std::string& fileText, const std::string& entry,
                               XscreensaverChoiceUndo* undo);

// Takes a choice back from a file that changed since: the entry added is
// removed, and the mode and selection return to what they were when they
// still point at that entry (a selection further down the list moves up
// with the list).
std::string XscreensaverUnchoose(const std::string& fileText, const std::string& entry,
                                 const XscreensaverChoiceUndo& undo);

// The value of a top-level resource ("mode", "selected") of the file, and
// whether there is one.
bool XscreensaverResource(const std::string& fileText, const std::string& name, std::string* value);

// The result of choosing in the file itself.
enum XscreensaverFileOutcome {
    kXscreensaverChosen,     // written (or made)
    kXscreensaverUnchanged,  // chosen already: nothing written
    kXscreensaverRefused,    // a link, read-only, not a regular file, unreadable
    kXscreensaverFailed,     // the write failed; the file holds what it held
};

struct XscreensaverFileChange {
    XscreensaverFileOutcome outcome = kXscreensaverFailed;
    bool existed = false;
    std::string before;  // the bytes before (when it existed)
    std::string after;   // the bytes written
    XscreensaverChoiceUndo undo;
    std::string problem;  // one line for a person when refused or failed
};

// Chooses `entry` in the file at `path`. A symbolic link there (to a
// dotfiles folder, or dangling) is never followed nor replaced, and a file
// without write permission for its owner is left alone: both are refused
// with the lines to add by hand in `problem`. The file is replaced
// atomically and keeps its mode; a new one gets 0666 less the umask.
XscreensaverFileChange XscreensaverChooseInFile(const std::string& path, const std::string& entry);

// Writes `text` to `path` atomically under the same rules (no link followed
// or replaced, a read-only file left alone). 1 on success; else `problem`.
int XscreensaverWriteFile(const std::string& path, const std::string& text, std::string* problem);

// ~/.xscreensaver ($HOME, or the password database's home when unset).
std::string XscreensaverUserFile();

// The entry that runs the saver at `programPath` (its real path) full
// screen: "GL: nocturo -root" for the system install's
// .../libexec/xscreensaver/nocturo (the name its description in
// xscreensaver's settings goes with), else the path itself with -root.
std::string XscreensaverEntryForProgram(const std::string& programPath);

// Tells a running xscreensaver daemon on this display to read its file
// again (xscreensaver-command -restart), when one runs. 1 when one was told.
int XscreensaverTellDaemon();
