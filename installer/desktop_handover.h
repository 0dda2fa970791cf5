#pragma once

// The hand-over of the installed saver to the desktop, for the current user:
// an entry in the programs list of ~/.xscreensaver, a .desktop file where
// desktop screen-saver settings look for savers, and the start of
// xscreensaver's settings program.

#include <cstdio>
#include <string>
#include <vector>

#include "installer/setup_steps.h"

// ~/.xscreensaver.
std::string SetupXscreensaverFile();

// $XDG_DATA_HOME/applications/screensavers/nocturo.desktop.
std::string SetupDesktopFile();

// Makes the installed saver the chosen one in ~/.xscreensaver (its entry
// first in the list, mode "one", selected on it), keeping the bytes before
// for removal, and tells a running daemon. A link or a read-only file there
// is left alone with a note on `err` (the install still counts). 1 on success.
int SetupRegisterWithXscreensaver(SetupSession* session, FILE* err);

// Writes the .desktop file for the installed saver. 1 on success.
int SetupWriteDesktopFile(SetupSession* session);

// The settings programs tried in turn: $NOCTURO_SETTINGS_PROGRAM alone when
// it is set (empty: none), else xscreensaver-settings and xscreensaver-demo.
std::vector<std::string> SetupSettingsPrograms();

// Starts the first of `programs` found on PATH, without a shell and without
// waiting for it. 1 when one was started; 0 (and nothing done) when none is
// installed.
int SetupStartSettingsProgram(const std::vector<std::string>& programs);

// Both registrations. 1 when both succeeded.
int SetupHandOver(SetupSession* session, FILE* err);
