/*
 * Message boxes and the folder chooser run as modal GTK dialogs through gtk_dialog_run and are
 * destroyed before their function returns. MessageBox turns the record's icon and button bits into
 * a GTK message type and button set. ToResponse and ToId translate between the host's IDOK,
 * IDCANCEL, IDYES and IDNO and GTK responses, for the default button on the way in and the result
 * on the way out. Texts enter through Utf8, and a chosen folder leaves through ToCodePage.
 */
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/dialog_gtk_internal.h"
#include "platform/dialog_host.h"

// Message boxes and the folder chooser.

namespace dialog_gtk {

// Only the four listed responses have a host id. Any other response, such as the window being
// closed, falls to the default.
int ToId(int response) {
    switch (response) {
        case GTK_RESPONSE_OK:
            return IDOK;
        case GTK_RESPONSE_CANCEL:
            return IDCANCEL;
        case GTK_RESPONSE_YES:
            return IDYES;
        case GTK_RESPONSE_NO:
            return IDNO;
        default:
            return 0;  // closed: the host decides what that means
    }
}

// Chooses the default button. IDOK, and any id with no case here, becomes GTK_RESPONSE_OK.
int ToResponse(int id) {
    switch (id) {
        case IDCANCEL:
            return GTK_RESPONSE_CANCEL;
        case IDYES:
            return GTK_RESPONSE_YES;
        case IDNO:
            return GTK_RESPONSE_NO;
        default:
            return GTK_RESPONSE_OK;
    }
}

int MessageBox(MessageBoxRecord* box) {
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    // Icon bits with no case here, including none at all, keep GTK_MESSAGE_OTHER, which shows no
    // icon.
    switch (box->type & MB_ICONMASK) {
        case MB_ICONWARNING:
            kind = GTK_MESSAGE_WARNING;
            break;
        case MB_ICONINFORMATION:
            kind = GTK_MESSAGE_INFO;
            break;
        case MB_ICONQUESTION:
            kind = GTK_MESSAGE_QUESTION;
            break;
        case MB_ICONERROR:
            kind = GTK_MESSAGE_ERROR;
            break;
        default:
            break;
    }
    GtkButtonsType buttons = GTK_BUTTONS_OK;
    // Button types other than OK/Cancel and Yes/No fall back to a single OK button.
    switch (box->type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = GTK_BUTTONS_OK_CANCEL;
            break;
        case MB_YESNO:
            buttons = GTK_BUTTONS_YES_NO;
            break;
        default:
            break;
    }
    GtkWindow* parent = WindowOf(box->owner);
    // The box is modal only when the owner has a window. The text is passed as a "%s" argument, so
    // a percent sign in it is shown rather than read as a format directive, and its carriage
    // returns are dropped.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, parent ? GTK_DIALOG_MODAL : GtkDialogFlags(0), kind, buttons,
                               "%s", Utf8(box->text, true).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Utf8(box->caption).c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                    ToResponse(MessageBoxDefaultButton(box->type)));
    if (box->type & MB_TOPMOST) {
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    }
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return ToId(response);
}

int ChooseFolder(HWND owner, const char* title, std::string* path) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        Utf8(title).c_str(), WindowOf(owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
    // An empty path leaves GTK's own starting folder.
    if (!path->empty()) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), Utf8(*path).c_str());
    }
    int chosen = 0;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        std::string converted;
        // A folder whose name the code page cannot hold cannot be used.
        if (name && ToCodePage(name, &converted)) {
            *path = converted;
            chosen = 1;
        }
        g_free(name);
    }
    gtk_widget_destroy(chooser);
    return chosen;
}

}  // namespace dialog_gtk
