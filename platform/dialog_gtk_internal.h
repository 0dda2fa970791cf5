#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"

// Shared by the GTK back end's files (helpers and the pump, signals, widgets,
// windows and the modal loop, message boxes); not for use outside them.

namespace dialog_gtk {

struct ControlView {
    GtkWidget* widget = nullptr;  // what is attached to the grid
    GtkWidget* entry = nullptr;   // edit fields and the edit field of a combined list
    GtkWidget* tree = nullptr;    // the list of a combined list or list box
    GtkWidget* grid = nullptr;    // a group box's own grid
    GtkListStore* store = nullptr;
    std::vector<std::string> shownItems;
    int shownSelection = -2;
};

struct DialogView {
    GtkWidget* window = nullptr;
    std::vector<ControlView> controls;
    int syncing = 0;  // >0 while the program changes widgets: their signals are not a person's
    std::vector<ControlRecord*> pendingLists;  // lists to show once the program is done
    bool idleQueued = false;
};

// Helpers (dialog_gtk.cpp).
DialogView* ViewOf(DialogRecord* d);
std::string Utf8(const std::string& cp1251, bool dropCarriageReturns = false);
std::string FromUtf8(const char* utf8);
// False when the code page cannot hold the text.
bool ToCodePage(const char* utf8, std::string* cp1251);
HWND DialogOf(gpointer widget);
int IdOf(gpointer widget);
void Tag(GtkWidget* widget, HWND dialog, int id);
bool Syncing(gpointer widget);

// What the person does (dialog_gtk_signals.cpp).
void OnClicked(GtkButton* button, gpointer);
void OnEntryChanged(GtkEditable* entry, gpointer);
void OnInsertText(GtkEditable* editable, gchar* text, gint length, gint*, gpointer);
void OnComboChanged(GtkComboBox* combo, gpointer);
void OnTreeSelectionChanged(GtkTreeSelection* selection, gpointer tree);
gboolean OnComboEntryKey(GtkWidget* entry, GdkEventKey* event, gpointer);
gboolean OnWindowKey(GtkWidget* window, GdkEventKey* event, gpointer);
gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer);

// Making and updating the widgets (dialog_gtk_widgets.cpp).
int CharsWide(GtkWidget* widget, int n);
GtkWidget* MakeTree(ControlView& v, const DialogControl& t, HWND dialog);
GtkWidget* MakeEntry(ControlView& v, const DialogControl& t, HWND dialog);
GtkWidget* MakeWidget(DialogRecord* d, ControlView& v, const ControlRecord& c);
void ShowItems(ControlView& v, const ControlRecord& c);
void ShowControl(DialogRecord* d, ControlRecord* c);
gboolean ShowPendingLists(gpointer handle);
void Update(DialogRecord* d, ControlRecord* c);

// Windows and the modal loop (dialog_gtk_windows.cpp).
GtkWindow* WindowOf(HWND owner);
void BeTransientForForeign(GtkWidget* window, HWND owner);
void Open(DialogRecord* d);
void RunModal(DialogRecord* d);
void Close(DialogRecord* d);

// Message boxes and the folder chooser (dialog_gtk_boxes.cpp).
int ToId(int response);
int ToResponse(int id);
int MessageBox(MessageBoxRecord* box);
int ChooseFolder(HWND owner, const char* title, std::string* path);

}  // namespace dialog_gtk
