#pragma once

#include <string>

#include "platform/dialog_host.h"

// The About box (template 102): the title, the project's copyright line and
// a link to the project's read-me. The project has no mail address: the
// mail link stays hidden. Links open with xdg-open, started without a
// shell; a failure to open is ignored.

constexpr int kIdAboutText = 1025;
constexpr int kIdAboutWebLink = 1023;
constexpr int kIdAboutMailLink = 1024;

const DialogTemplate* AboutBoxTemplate();

INT_PTR AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the box modally, owned by `owner`.
INT_PTR AboutBoxRun(HWND owner);

// What the web link opens, found when it is clicked (a file:// address):
//   1. the installed documentation folder, share/doc/nocturo beside the
//      system data folder (settings/data_files.h): README.md, readme.txt;
//   2. the user's installed folder: readme.txt in the folder of the city
//      files the settings name, then in the user's data folder;
//   3. the build tree the program runs from: the README.md of the source
//      tree that the nearest CMakeCache.txt above the program names.
// "" when there is none. No path of the build machine is compiled in.
std::string AboutReadmeAddress();

// Opens an address with the desktop's opener (xdg-open) without waiting
// and without a shell. Tests replace it.
extern void (*aboutOpenSlot)(const std::string& address);
void AboutOpenWithDesktop(const std::string& address);
