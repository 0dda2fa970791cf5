/*
 * Builds GTK widgets from control records and copies later record changes into them. MakeWidget
 * picks one widget per control kind. It tags the interactive widgets with the dialog handle and
 * control id and connects their signal handlers. ShowControl copies text, check state, items,
 * selection, progress, and the enabled and visible flags from a record to its widget. Update does
 * this inside the view's syncing count so the handlers ignore the resulting signals, and it defers
 * list kinds to a single high-priority idle call. ControlView remembers the items and selection
 * last shown, so an unchanged list is not rebuilt.
 */
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/dialog_gtk_internal.h"
#include "platform/dialog_host.h"

// Making the widgets from the control records and showing later changes.

namespace dialog_gtk {

// The pixel width of n average characters of a widget's font.
int CharsWide(GtkWidget* widget, int n) {
    // Pango gives the approximate width in Pango units, and multiplying before dividing by
    // PANGO_SCALE (1024) keeps the fraction. For example, 7168 units for 20 characters gives
    // 7168*20/1024 = 140 pixels.
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    int width = pango_font_metrics_get_approximate_char_width(metrics) * n / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    return width;
}

GtkWidget* MakeTree(ControlView& v, const DialogControl& t, HWND dialog) {
    // The store has a single string column. The tree view takes its own reference, so the unref
    // below leaves the tree as the store's owner, and v.store is valid as long as the tree is.
    v.store = gtk_list_store_new(1, G_TYPE_STRING);
    v.tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(v.store));
    g_object_unref(v.store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(v.tree), FALSE);
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(v.tree), FALSE);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(v.tree), -1, "",
                                                gtk_cell_renderer_text_new(), "text", 0, nullptr);
    Tag(v.tree, dialog, t.id);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(v.tree));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    // The tree is passed as user data because a selection is not a tagged widget;
    // OnTreeSelectionChanged reads the dialog and id from the tree.
    g_signal_connect(selection, "changed", G_CALLBACK(OnTreeSelectionChanged), v.tree);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), v.tree);
    // The height is 22 pixels per row, so the default of 8 rows gives 176 pixels. A width of -1
    // lets GTK choose when the template gives none.
    int rows = t.heightRows > 0 ? t.heightRows : 8;
    gtk_widget_set_size_request(scrolled, t.widthChars > 0 ? CharsWide(v.tree, t.widthChars) : -1,
                                rows * 22);
    return scrolled;
}

GtkWidget* MakeEntry(ControlView& v, const DialogControl& t, HWND dialog) {
    v.entry = gtk_entry_new();
    Tag(v.entry, dialog, t.id);
    if (t.widthChars > 0) {
        gtk_entry_set_width_chars(GTK_ENTRY(v.entry), t.widthChars);
    }
    // Return in the field activates the window's default widget.
    gtk_entry_set_activates_default(GTK_ENTRY(v.entry), TRUE);
    // insert-text runs before the text enters the field, so OnInsertText can refuse it. changed
    // runs after and reports the whole text.
    g_signal_connect(v.entry, "insert-text", G_CALLBACK(OnInsertText), nullptr);
    g_signal_connect(v.entry, "changed", G_CALLBACK(OnEntryChanged), nullptr);
    return v.entry;
}

GtkWidget* MakeWidget(DialogRecord* d, ControlView& v, const ControlRecord& c) {
    // The template is reached through c.source, which must not be null here.
    const DialogControl& t = *c.source;
    switch (c.kind) {
        case kControlLabel: {
            GtkWidget* label = gtk_label_new("");
            gtk_label_set_xalign(GTK_LABEL(label), (c.style & kControlCentered) ? 0.5f : 0.0f);
            if (c.style & kControlWrap) {
                gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
                gtk_label_set_justify(GTK_LABEL(label), (c.style & kControlCentered)
                                                            ? GTK_JUSTIFY_CENTER
                                                            : GTK_JUSTIFY_LEFT);
            }
            if (t.font) {
                PangoAttrList* attributes = pango_attr_list_new();
                PangoFontDescription* font = pango_font_description_from_string(t.font);
                pango_attr_list_insert(attributes, pango_attr_font_desc_new(font));
                pango_font_description_free(font);
                gtk_label_set_attributes(GTK_LABEL(label), attributes);
                pango_attr_list_unref(attributes);
            }
            return label;
        }
        // The frame holds its own grid, kept in v.grid, with 6-pixel spacing and an 8-pixel
        // border.
        case kControlGroupBox: {
            GtkWidget* frame = gtk_frame_new("");
            v.grid = gtk_grid_new();
            gtk_grid_set_row_spacing(GTK_GRID(v.grid), 6);
            gtk_grid_set_column_spacing(GTK_GRID(v.grid), 6);
            gtk_container_set_border_width(GTK_CONTAINER(v.grid), 8);
            gtk_container_add(GTK_CONTAINER(frame), v.grid);
            return frame;
        }
        case kControlButton: {
            // Labels start empty. ShowControl fills in the text from the record later.
            GtkWidget* button = gtk_button_new_with_label("");
            Tag(button, d->hwnd, c.id);
            if (c.style & (kControlFlat | kControlLink)) {
                gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
            }
            if (c.style & kControlDefault) {
                // This only lets the button become the window's default widget. It does not make
                // it the default.
                gtk_widget_set_can_default(button, TRUE);
            }
            g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), nullptr);
            return button;
        }
        case kControlCheckBox: {
            GtkWidget* check = gtk_check_button_new_with_label("");
            Tag(check, d->hwnd, c.id);
            // A check button reports through clicked as well. OnClicked tells it apart with
            // GTK_IS_CHECK_BUTTON and updates the record's checked flag.
            g_signal_connect(check, "clicked", G_CALLBACK(OnClicked), nullptr);
            return check;
        }
        case kControlEdit:
            return MakeEntry(v, t, d->hwnd);
        case kControlDropDownList: {
            GtkWidget* combo = gtk_combo_box_text_new();
            Tag(combo, d->hwnd, c.id);
            g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), nullptr);
            return combo;
        }
        case kControlComboList: {
            // A combined list is an edit field stacked above a list in a vertical box. v.entry and
            // v.tree both point into this box, and the list takes any extra height.
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
            gtk_box_pack_start(GTK_BOX(box), MakeEntry(v, t, d->hwnd), FALSE, FALSE, 0);
            // Arrow and page keys in the field go to OnComboEntryKey, which moves the list's
            // selection instead of the text cursor.
            g_signal_connect(v.entry, "key-press-event", G_CALLBACK(OnComboEntryKey), nullptr);
            GtkWidget* list = MakeTree(v, t, d->hwnd);
            // The edit field keeps the keyboard, as in a Windows combined list.
            gtk_widget_set_can_focus(v.tree, FALSE);
            gtk_box_pack_start(GTK_BOX(box), list, TRUE, TRUE, 0);
            return box;
        }
        case kControlListBox:
            return MakeTree(v, t, d->hwnd);
        case kControlProgressBar: {
            GtkWidget* bar = gtk_progress_bar_new();
            if (t.widthChars > 0) {
                gtk_widget_set_size_request(bar, CharsWide(bar, t.widthChars), -1);
            }
            return bar;
        }
        case kControlPicture: {
            GtkWidget* image = gtk_image_new();
            // The image bytes are decoded by a pixbuf loader. If the write or the close fails, the
            // picture stays empty.
            if (t.image && t.imageSize > 0) {
                GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
                if (gdk_pixbuf_loader_write(loader, t.image, t.imageSize, nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr)) {
                    gtk_image_set_from_pixbuf(GTK_IMAGE(image),
                                              gdk_pixbuf_loader_get_pixbuf(loader));
                } else {
                    // The loader is still closed after a failed write, so it is finished before it
                    // is released.
                    gdk_pixbuf_loader_close(loader, nullptr);
                }
                g_object_unref(loader);
            }
            return image;
        }
        case kControlIcon:
            // For an icon, the record's text is used as an icon-theme name.
            return gtk_image_new_from_icon_name(c.text.c_str(), GTK_ICON_SIZE_DIALOG);
    }
    // A kind value with no case above gets an empty label.
    return gtk_label_new("");
}

void ShowItems(ControlView& v, const ControlRecord& c) {
    if (c.kind == kControlDropDownList) {
        GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(v.widget);
        // The items are rebuilt only when they differ from those last shown. The selection is set
        // every time, and -1 leaves no item active.
        if (v.shownItems != c.items) {
            gtk_combo_box_text_remove_all(combo);
            for (const std::string& item : c.items) {
                gtk_combo_box_text_append_text(combo, Utf8(item).c_str());
            }
            v.shownItems = c.items;
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), c.selection);
        return;
    }
    // Clearing the store drops the tree's selection. Resetting shownSelection to -2, the value a
    // new view starts with, makes the check below apply any selection of -1 or above again.
    if (v.shownItems != c.items) {
        gtk_list_store_clear(v.store);
        for (const std::string& item : c.items) {
            gtk_list_store_insert_with_values(v.store, nullptr, -1, 0, Utf8(item).c_str(), -1);
        }
        v.shownItems = c.items;
        v.shownSelection = -2;
    }
    if (v.shownSelection == c.selection) {
        return;
    }
    v.shownSelection = c.selection;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(v.tree));
    // A negative selection clears the list's selection.
    if (c.selection < 0) {
        gtk_tree_selection_unselect_all(selection);
        return;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(c.selection, -1);
    gtk_tree_selection_select_path(selection, path);
    // Scrolling needs a realized tree. The row is centred vertically, and the column is not
    // scrolled.
    if (gtk_widget_get_realized(v.tree)) {
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(v.tree), path, nullptr, TRUE, 0.5f, 0.0f);
    }
    gtk_tree_path_free(path);
}

void ShowControl(DialogRecord* d, ControlRecord* c) {
    DialogView* view = ViewOf(d);
    // A control's view sits at the same index in view->controls as its record in d->controls. This
    // requires c to point into d->controls and the two vectors to stay parallel.
    ControlView& v = view->controls[static_cast<size_t>(c - d->controls.data())];
    GtkWidget* w = v.widget;
    switch (c->kind) {
        case kControlLabel:
            // Carriage returns are dropped from label text.
            gtk_label_set_text(GTK_LABEL(w), Utf8(c->text, true).c_str());
            break;
        case kControlGroupBox:
            gtk_frame_set_label(GTK_FRAME(w), Utf8(c->text).c_str());
            break;
        case kControlButton:
            if (c->style & kControlLink) {
                // A link button shows its text escaped for markup and wrapped in an underlined,
                // coloured span on the button's own child label.
                gchar* escaped = g_markup_escape_text(Utf8(c->text).c_str(), -1);
                std::string markup =
                    std::string("<span foreground=\"#1a5fb4\"><u>") + escaped + "</u></span>";
                g_free(escaped);
                GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
                gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
            } else {
                gtk_button_set_label(GTK_BUTTON(w), Utf8(c->text).c_str());
            }
            break;
        case kControlCheckBox:
            gtk_button_set_label(GTK_BUTTON(w), Utf8(c->text).c_str());
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c->checked);
            break;
        case kControlEdit:
        case kControlComboList: {
            std::string text = Utf8(c->text);
            // The comparison is made in UTF-8, and the field, with its cursor, is left alone when
            // the text already matches.
            if (text != gtk_entry_get_text(GTK_ENTRY(v.entry))) {
                gtk_entry_set_text(GTK_ENTRY(v.entry), text.c_str());
            }
            // A limit of 0 or less leaves the field's current maximum length in place.
            if (c->textLimit > 0) {
                gtk_entry_set_max_length(GTK_ENTRY(v.entry), c->textLimit);
            }
            if (c->kind == kControlComboList) {
                ShowItems(v, *c);
            }
            break;
        }
        case kControlDropDownList:
        case kControlListBox:
            ShowItems(v, *c);
            break;
        case kControlProgressBar: {
            // For example, a range of 0 to 200 with position 50 gives a fraction of 0.25. An empty
            // or inverted range shows 0.
            int span = c->rangeHigh - c->rangeLow;
            gtk_progress_bar_set_fraction(
                GTK_PROGRESS_BAR(w), span > 0 ? double(c->position - c->rangeLow) / span : 0.0);
            break;
        }
        case kControlPicture:
        case kControlIcon:
            break;
    }
    // These flags apply to v.widget, so for a combined list or a list box they cover the whole box
    // or scrolled window.
    gtk_widget_set_sensitive(w, c->enabled);
    gtk_widget_set_visible(w, c->visible);
}

// Shows the lists whose records changed, all at once: a program that fills
// a list item by item does not rebuild the widget for every item. The
// high priority shows them before the next input is handled.
gboolean ShowPendingLists(gpointer handle) {
    // The handle travels as an integer, and a dialog that is gone, or has no view, ends the call.
    DialogRecord* d = DialogFind(static_cast<HWND>(GPOINTER_TO_UINT(handle)));
    DialogView* view = d ? ViewOf(d) : nullptr;
    if (view == nullptr) {
        return G_SOURCE_REMOVE;
    }
    // The flag is cleared before showing, so an Update made during the loop queues a fresh call.
    // The swap empties the pending list before it is walked.
    view->idleQueued = false;
    std::vector<ControlRecord*> lists;
    lists.swap(view->pendingLists);
    // The syncing count makes the signals raised by the changes below be ignored.
    ++view->syncing;
    for (ControlRecord* c : lists) {
        ShowControl(d, c);
    }
    --view->syncing;
    return G_SOURCE_REMOVE;
}

void Update(DialogRecord* d, ControlRecord* c) {
    DialogView* view = ViewOf(d);
    if (view == nullptr) {
        return;
    }
    // List kinds are shown later in one batch. A record already waiting is not added twice, and
    // only one idle call is queued at a time.
    if (c && (c->kind == kControlComboList || c->kind == kControlListBox ||
              c->kind == kControlDropDownList)) {
        if (std::find(view->pendingLists.begin(), view->pendingLists.end(), c) ==
            view->pendingLists.end()) {
            view->pendingLists.push_back(c);
        }
        if (!view->idleQueued) {
            view->idleQueued = true;
            // The idle call carries the handle rather than the record pointer, so a dialog closed
            // before it runs is simply not found.
            g_idle_add_full(G_PRIORITY_HIGH, ShowPendingLists, GUINT_TO_POINTER(d->hwnd), nullptr);
        }
        return;
    }
    ++view->syncing;
    if (c) {
        ShowControl(d, c);
    } else {
        // With no control given, the whole dialog is shown: the title, every control, then the
        // window's visibility.
        gtk_window_set_title(GTK_WINDOW(view->window), Utf8(d->title).c_str());
        for (ControlRecord& each : d->controls) {
            ShowControl(d, &each);
        }
        // The window is shown only when it is hidden, and hidden whenever the record says it is
        // not visible.
        if (d->visible && !gtk_widget_get_visible(view->window)) {
            gtk_widget_show(view->window);
        } else if (!d->visible) {
            gtk_widget_hide(view->window);
        }
    }
    --view->syncing;
}

}  // namespace dialog_gtk
