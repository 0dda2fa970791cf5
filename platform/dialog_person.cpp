/*
 * Turns what a person does into record changes and the WM_COMMAND notifications a dialog procedure
 * expects. Calls on one control find it through Usable, so a missing, disabled or hidden control
 * makes them return 0. Otherwise they change the record, tell the back end through Updated, and
 * send the notification code for the control's kind. Return and Escape pick their button
 * themselves and fall back to IDOK or IDCANCEL with no control.
 */
#include <algorithm>

#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "platform/dialog_host_internal.h"

// What a person does, as the GTK back end, a script or a test reports it:
// each call changes the records and tells the procedure as Windows would.

namespace {

ControlRecord* Usable(HWND dialog, int id) {
    ControlRecord* c = DialogFindControl(dialog, id);
    return c && c->enabled && c->visible ? c : nullptr;
}

}  // namespace

int PersonTypes(HWND dialog, int id, const char* text) {
    ControlRecord* c = Usable(dialog, id);
    if (c == nullptr || !HasEditField(*c)) {
        return 0;
    }
    std::string typed = text ? text : "";
    // A textLimit of 0 means no limit; with a limit of 5, "abcdefg" is stored as "abcde".
    if (c->textLimit > 0 && static_cast<int>(typed.size()) > c->textLimit) {
        typed.resize(static_cast<size_t>(c->textLimit));
    }
    c->text = typed;
    // Typing marks the text as modified; picking from a list clears the flag again.
    c->modified = true;
    DialogRecord* d = DialogFind(dialog);
    Updated(d, c);
    SendCommand(d, c, id, c->kind == kControlEdit ? EN_CHANGE : CBN_EDITCHANGE);
    return 1;
}

int PersonClicks(HWND dialog, int id) {
    ControlRecord* c = Usable(dialog, id);
    if (c == nullptr || (c->kind != kControlButton && c->kind != kControlCheckBox)) {
        return 0;
    }
    DialogRecord* d = DialogFind(dialog);
    if (c->kind == kControlCheckBox) {
        // A check box flips before BN_CLICKED, so the procedure reads the new state.
        c->checked = !c->checked;
        Updated(d, c);
    }
    SendCommand(d, c, id, BN_CLICKED);
    return 1;
}

int PersonPicks(HWND dialog, int id, int position) {
    ControlRecord* c = Usable(dialog, id);
    if (c == nullptr || !IsList(*c) || position < 0 ||
        position >= static_cast<int>(c->items.size())) {
        return 0;
    }
    SetSelection(*c, position);
    c->modified = false;
    DialogRecord* d = DialogFind(dialog);
    Updated(d, c);
    SendCommand(d, c, id, c->kind == kControlListBox ? LBN_SELCHANGE : CBN_SELCHANGE);
    return 1;
}

int PersonMovesSelection(HWND dialog, int id, int delta) {
    ControlRecord* c = Usable(dialog, id);
    if (c == nullptr || !IsList(*c) || c->items.empty()) {
        return 0;
    }
    int last = static_cast<int>(c->items.size()) - 1;
    // With no selection, the first item is picked whatever delta is; otherwise the move is
    // clamped. For example, 3 items with selection 2 and delta +1 stays at 2 and sends nothing.
    int position = c->selection < 0 ? 0 : std::clamp(c->selection + delta, 0, last);
    return position == c->selection ? 1 : PersonPicks(dialog, id, position);
}

int PersonPressesReturn(HWND dialog, int focusId) {
    DialogRecord* d = DialogFind(dialog);
    if (d == nullptr) {
        return 0;
    }
    // A focused, usable push button is clicked itself; otherwise the default button answers.
    if (focusId != 0) {
        ControlRecord* focused = Usable(dialog, focusId);
        if (focused && focused->kind == kControlButton) {
            return PersonClicks(dialog, focusId);
        }
    }
    for (ControlRecord& c : d->controls) {
        // The first default button decides: if it is hidden or disabled, this returns 0 without
        // falling back to IDOK. It is notified directly, without going through PersonClicks.
        if (c.kind == kControlButton && (c.style & kControlDefault)) {
            if (!c.enabled || !c.visible) {
                return 0;
            }
            SendCommand(d, &c, c.id, BN_CLICKED);
            return 1;
        }
    }
    // With no default button, IDOK is sent with no control handle.
    SendCommand(d, nullptr, IDOK, BN_CLICKED);
    return 1;
}

int PersonPressesEscape(HWND dialog) {
    DialogRecord* d = DialogFind(dialog);
    if (d == nullptr) {
        return 0;
    }
    // Sent even when no control has IDCANCEL (lParam 0), and whatever that control's state.
    ControlRecord* cancel = DialogFindControl(dialog, IDCANCEL);
    SendCommand(d, cancel, IDCANCEL, BN_CLICKED);
    return 1;
}
