#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/dialog_gtk_internal.h"
#include "platform/dialog_host.h"

// What the person does in the widgets, reported as the host's Person* calls.

namespace dialog_gtk {

void OnClicked(GtkButton* button, gpointer) {
    if (Syncing(button)) {
        return;
    }
    HWND dialog = DialogOf(button);
    int id = IdOf(button);
    if (GTK_IS_CHECK_BUTTON(button)) {
        // GTK has flipped the box already; the host flips its record.
        if (ControlRecord* c = DialogFindControl(dialog, id)) {
            c->checked = !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
        }
    }
    PersonClicks(dialog, id);
}

void OnEntryChanged(GtkEditable* entry, gpointer) {
    if (Syncing(entry)) {
        return;
    }
    PersonTypes(DialogOf(entry), IdOf(entry),
                FromUtf8(gtk_entry_get_text(GTK_ENTRY(entry))).c_str());
}

// Refuses typed text that Windows-1251 cannot hold.
void OnInsertText(GtkEditable* editable, gchar* text, gint length, gint*, gpointer) {
    std::string piece(text, length < 0 ? std::string(text).size() : static_cast<size_t>(length));
    std::string converted;
    if (!ToCodePage(piece.c_str(), &converted)) {
        gtk_widget_error_bell(GTK_WIDGET(editable));
        g_signal_stop_emission_by_name(editable, "insert-text");
    }
}

void OnComboChanged(GtkComboBox* combo, gpointer) {
    if (Syncing(combo)) {
        return;
    }
    int active = gtk_combo_box_get_active(combo);
    if (active >= 0) {
        PersonPicks(DialogOf(combo), IdOf(combo), active);
    }
}

void OnTreeSelectionChanged(GtkTreeSelection* selection, gpointer tree) {
    if (Syncing(tree)) {
        return;
    }
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) {
        return;
    }
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int position = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    ControlRecord* c = DialogFindControl(DialogOf(tree), IdOf(tree));
    if (c && c->selection == position) {
        return;
    }
    PersonPicks(DialogOf(tree), IdOf(tree), position);
}

// Up and Down in a combined list's edit field move the list's selection.
gboolean OnComboEntryKey(GtkWidget* entry, GdkEventKey* event, gpointer) {
    int delta = 0;
    switch (event->keyval) {
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            delta = -1;
            break;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            delta = 1;
            break;
        case GDK_KEY_Page_Up:
            delta = -10;
            break;
        case GDK_KEY_Page_Down:
            delta = 10;
            break;
        default:
            return FALSE;
    }
    PersonMovesSelection(DialogOf(entry), IdOf(entry), delta);
    return TRUE;
}

// Return is OK wherever the focus stands, except on a push button, which it
// presses; Escape is Cancel.
gboolean OnWindowKey(GtkWidget* window, GdkEventKey* event, gpointer) {
    HWND dialog = DialogOf(window);
    guint mods = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (event->keyval == GDK_KEY_Escape && mods == 0) {
        PersonPressesEscape(dialog);
        return TRUE;
    }
    if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) && mods == 0) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus) &&
            !GTK_IS_COMBO_BOX(gtk_widget_get_parent(focus))) {
            return FALSE;  // GTK presses the focused push button
        }
        PersonPressesReturn(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer) {
    PersonPressesEscape(DialogOf(window));
    return TRUE;  // the dialog procedure decides
}

}  // namespace dialog_gtk
