#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dialog_template.h"
#include "platform/messages.h"

// Modal dialogs with the Windows calls that dialog procedures are written
// against: a template names the controls by id, the host makes them, sends
// WM_INITDIALOG, then one WM_COMMAND per action of the person, and returns
// the value given to EndDialog. Two back ends serve the same calls: GTK 3
// for people (platform/dialog_gtk.h) and a headless one for tests and
// scripts (platform/dialog_backend.h). All texts here are Windows-1251; only
// the GTK back end converts them, to UTF-8 and back.
//
// Dialogs, message boxes and controls belong to the thread that opened the
// first dialog. Any call below made from another thread (the installer's
// worker) runs on that thread while the caller waits, as SendMessage does on
// Windows.

// ---- Dialog calls ----------------------------------------------------------

// Runs a dialog modally and returns the value given to EndDialog, or -1 when
// no back end can show it. `owner` is a dialog of this host, an X window of
// another program (the dialog is kept above it), or 0.
INT_PTR DialogBoxParamA(const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                        LPARAM param);
// Ends the dialog once the message in hand has been answered.
int EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
// The dialog a control belongs to (the dialog itself for a dialog), or 0.
HWND GetParent(HWND control);

// The text of a dialog (its title) or of a control.
int SetWindowTextA(HWND window, const char* text);
// Copies at most size - 1 bytes and a zero; returns the bytes copied.
int GetWindowTextA(HWND window, char* buffer, int size);
int SetDlgItemTextA(HWND dialog, int id, const char* text);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

int CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
// Shows or hides a dialog or a control; returns 1 when it was visible before.
int ShowWindow(HWND window, int command);
int EnableWindow(HWND window, int enable);
int IsWindowVisible(HWND window);
// Redraws a dialog (its label fonts and texts are read again).
int InvalidateRect(HWND window, const void* rect, int erase);

// ---- Message boxes and the folder chooser ----------------------------------

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;

// A modal message box over `owner` (0: none). Returns the id of the button
// pressed (IDOK, IDCANCEL, IDYES, IDNO); closing it counts as Cancel where
// there is one, as No for Yes/No, as OK for OK alone.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Lets the person pick a folder, starting at `path` (may be empty). On a
// pick, `path` (size bytes) holds the folder's full path and 1 is returned;
// 0 when cancelled or the path does not fit.
int DialogChooseFolder(HWND owner, const char* title, char* path, size_t size);

// ---- Text order of sorted lists --------------------------------------------

// How sorted lists order their items and how the finds compare (both <0,
// 0, >0, without regard to case; the prefix find compares as many of the
// item's first bytes as the text has, one character a byte in
// Windows-1251). Byte order until set; the settings dialog sets the
// interface locale's collation.
void DialogSetTextOrder(int (*collate)(const char*, const char*),
                        int (*equalNoCase)(const char*, const char*));
