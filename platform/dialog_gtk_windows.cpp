/*
 * Builds a GTK window for each dialog record, runs its modal loop on the GLib main context and
 * tears the window down again. Open creates the view and lays out the controls on grids. WindowOf
 * finds a host dialog's window so a child dialog can sit above it, and BeTransientForForeign does
 * the same for an X window of another program. RunModal iterates the main context until the record
 * is ended, and Close destroys the window and drains pending events. Open must come before
 * RunModal, which reads the view Open stores in the record without checking it.
 */
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/dialog_gtk_internal.h"
#include "platform/dialog_host.h"

// Dialog windows and their modal loop.

namespace dialog_gtk {

// Returns null both for handles that are not open dialogs of this host and for dialogs without a
// view, and then the new window gets no parent.
GtkWindow* WindowOf(HWND owner) {
    DialogRecord* d = DialogFind(owner);
    if (d && ViewOf(d)) {
        return GTK_WINDOW(ViewOf(d)->window);
    }
    return nullptr;
}

// Keeps a dialog above a window of another program.
void BeTransientForForeign(GtkWidget* window, HWND owner) {
    // Only an X window id gets past this line. Zero, a live dialog of this host and any handle
    // with the top bit set (the host's dialog range) all return at once.
    if (owner == 0 || DialogFind(owner) || (owner & 0x80000000u)) {
        return;
    }
    GdkDisplay* display = gtk_widget_get_display(window);
    if (!GDK_IS_X11_DISPLAY(display) ||
        owner == GDK_WINDOW_XID(gdk_screen_get_root_window(gtk_widget_get_screen(window)))) {
        return;  // the desktop itself owns nothing
    }
    // Wraps the foreign X id as a GdkWindow; this reference is released once the transient hint is
    // set.
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, owner);
    if (foreign == nullptr) {
        return;  // gone or never was: an unowned dialog
    }
    // Realizing first gives the widget the GdkWindow that gdk_window_set_transient_for needs.
    gtk_widget_realize(window);
    gdk_window_set_transient_for(gtk_widget_get_window(window), foreign);
    g_object_unref(foreign);
}

void Open(DialogRecord* d) {
    auto* view = new DialogView;
    d->view = view;
    // There is one view slot per control record, at the same index, and the passes below fill
    // them.
    view->controls.resize(d->controls.size());
    view->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    Tag(view->window, d->hwnd, 0);
    gtk_window_set_resizable(GTK_WINDOW(view->window), FALSE);
    gtk_window_set_position(GTK_WINDOW(view->window), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_type_hint(GTK_WINDOW(view->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (GtkWindow* parent = WindowOf(d->owner)) {
        gtk_window_set_transient_for(GTK_WINDOW(view->window), parent);
        gtk_window_set_modal(GTK_WINDOW(view->window), TRUE);
    }
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_container_add(GTK_CONTAINER(view->window), grid);
    // Group boxes first, so that the controls inside find their grids.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < d->controls.size(); ++i) {
            ControlRecord& c = d->controls[i];
            // Pass 0 takes only group boxes and pass 1 takes everything else.
            if ((c.kind == kControlGroupBox) != (pass == 0)) {
                continue;
            }
            ControlView& v = view->controls[i];
            v.widget = MakeWidget(d, v, c);
            const DialogControl& t = *c.source;
            GtkWidget* into = grid;
            // Takes the grid of a control whose id equals parent. The scan does not stop at the
            // first match, so with duplicate ids the last one with a grid wins; if no match has a
            // grid, the control goes on the dialog's grid.
            if (t.parent != 0) {
                for (size_t k = 0; k < d->controls.size(); ++k) {
                    if (d->controls[k].id == t.parent && view->controls[k].grid) {
                        into = view->controls[k].grid;
                    }
                }
            }
            gtk_widget_set_hexpand(v.widget, (c.style & kControlFill) != 0);
            gtk_widget_set_vexpand(v.widget, (c.style & kControlTall) != 0);
            // Push buttons that are neither Fill nor Flat stretch across their cell horizontally.
            if (c.kind == kControlButton && !(c.style & (kControlFill | kControlFlat))) {
                gtk_widget_set_halign(v.widget, GTK_ALIGN_FILL);
            }
            gtk_grid_attach(GTK_GRID(into), v.widget, t.column, t.row, t.columnSpan, t.rowSpan);
            gtk_widget_show_all(v.widget);
            if (c.style & kControlDefault) {
                gtk_window_set_default(GTK_WINDOW(view->window), v.widget);
            }
        }
    }
    gtk_widget_show(grid);
    g_signal_connect(view->window, "key-press-event", G_CALLBACK(OnWindowKey), nullptr);
    g_signal_connect(view->window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    // syncing stays raised while the title and every control's record are first copied into the
    // widgets, and drops back afterwards.
    ++view->syncing;
    gtk_window_set_title(GTK_WINDOW(view->window), Utf8(d->title).c_str());
    for (ControlRecord& c : d->controls) {
        ShowControl(d, &c);
    }
    --view->syncing;
}

void RunModal(DialogRecord* d) {
    DialogView* view = ViewOf(d);
    BeTransientForForeign(view->window, d->owner);
    // A dialog hidden before this point (for example during WM_INITDIALOG) runs its loop with no
    // window on screen.
    if (d->visible) {
        gtk_widget_show(view->window);
        gtk_window_present(GTK_WINDOW(view->window));
    }
    // No control has the focus unless the person moves it there; the
    // first widget that can take it gets it, as a dialog's first tab stop.
    while (!d->ended) {
        // Blocks until some event arrives; the loop ends once a handler sets ended through
        // EndDialog or GiveUp.
        g_main_context_iteration(nullptr, TRUE);
    }
}

void Close(DialogRecord* d) {
    DialogView* view = ViewOf(d);
    if (view == nullptr) {
        return;
    }
    // Destroying the toplevel also destroys the grid and every control widget inside it.
    gtk_widget_destroy(view->window);
    delete view;
    d->view = nullptr;
    // Let the window manager see the window go before anything else opens.
    while (g_main_context_pending(nullptr)) {
        // Non-blocking: the loop stops as soon as no event is pending.
        g_main_context_iteration(nullptr, FALSE);
    }
}

}  // namespace dialog_gtk
