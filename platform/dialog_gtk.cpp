#include "platform/dialog_gtk.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/dialog_backend.h"
#include "platform/dialog_gtk_internal.h"
#include "platform/dialog_host.h"
#include "platform/timers.h"

// Dialog records shown as GTK widgets: the shared helpers, GTK's main loop
// pump and the back end's table. Texts are converted from Windows-1251 to
// UTF-8 here and nowhere else; what a person does comes back as the
// host's Person* calls, just as a script's actions do.

namespace dialog_gtk {

DialogView* ViewOf(DialogRecord* d) {
    return static_cast<DialogView*>(d->view);
}

std::string Utf8(const std::string& cp1251, bool dropCarriageReturns) {
    std::string out = Cp1251ToUtf8(cp1251.c_str());
    if (dropCarriageReturns) {
        std::erase(out, '\r');
    }
    return out;
}

std::string FromUtf8(const char* utf8) {
    std::string out;
    Cp1251FromUtf8(utf8 ? utf8 : "", &out);
    return out;
}

bool ToCodePage(const char* utf8, std::string* cp1251) {
    return Cp1251FromUtf8(utf8, cp1251) != 0;
}

// The handle of the dialog a widget belongs to travels as its "dialog" data,
// the control id as "control".
HWND DialogOf(gpointer widget) {
    return static_cast<HWND>(
        GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), "nocturo-dialog")));
}
int IdOf(gpointer widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "nocturo-control"));
}
void Tag(GtkWidget* widget, HWND dialog, int id) {
    g_object_set_data(G_OBJECT(widget), "nocturo-dialog", GUINT_TO_POINTER(dialog));
    g_object_set_data(G_OBJECT(widget), "nocturo-control", GINT_TO_POINTER(id));
}

bool Syncing(gpointer widget) {
    DialogRecord* d = DialogFind(DialogOf(widget));
    return d == nullptr || ViewOf(d) == nullptr || ViewOf(d)->syncing > 0;
}

}  // namespace dialog_gtk

namespace {

using namespace dialog_gtk;

// Ready only when something waits: a due timer, a call from another thread
// or a message posted to a dialog; otherwise GTK sleeps and draws.
gboolean PumpCheck(GSource*) {
    if (TimerNextDueIn(GetTickCount()) == 0 || MessageWaitThreadCall(0)) {
        return TRUE;
    }
    for (DialogRecord* d : DialogOpenDialogs()) {
        MSG msg;
        if (PeekMessageA(&msg, d->hwnd, 0, 0, PM_NOREMOVE)) {
            return TRUE;
        }
    }
    return FALSE;
}

// Delivers the project's timers, posted messages and calls from other
// threads from GTK's main loop.
gboolean PumpPrepare(GSource* source, gint* timeout) {
    *timeout = TimerNextDueIn(GetTickCount());
    return *timeout == 0 || PumpCheck(source);
}
gboolean PumpDispatch(GSource*, GSourceFunc, gpointer) {
    DialogPump();
    return G_SOURCE_CONTINUE;
}
GSourceFuncs pumpFuncs = {PumpPrepare, PumpCheck, PumpDispatch, nullptr, nullptr, nullptr};

void Wake() {
    g_main_context_wakeup(nullptr);
}

const DialogBackend gtkBackend = {Open, RunModal, Close, Update, MessageBox, ChooseFolder};

}  // namespace

int DialogUseGtk() {
    static bool ready = false;
    if (!ready) {
        if (!gtk_init_check(nullptr, nullptr)) {
            return 0;
        }
        GSource* pump = g_source_new(&pumpFuncs, sizeof(GSource));
        g_source_attach(pump, nullptr);
        g_source_unref(pump);
        ready = true;
    }
    MessageClaimQueueThread();
    MessageSetThreadCallWake(Wake);
    DialogSetBackend(&gtkBackend);
    return 1;
}
