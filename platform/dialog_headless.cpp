/*
 * Serves dialogs with no widgets at all: the records alone hold the state, and a HeadlessPerson
 * set through HeadlessSetPerson stands in for the person. HeadlessRunModal alternates pumping
 * messages with asking the person's act callback for one step. Message boxes and the folder
 * chooser go to its answer and chooseFolder callbacks, and each call falls back to a default when
 * there is no callback.
 */
#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "platform/dialog_host_internal.h"

// The headless back end: no widgets, the records alone; a scripted person
// (HeadlessSetPerson) acts and answers, or every dialog is cancelled.

namespace {

// Stored as given and never freed here; null removes the person.
const HeadlessPerson* personSlot = nullptr;

void HeadlessRunModal(DialogRecord* dialog) {
    while (!dialog->ended) {
        DialogPump();
        if (dialog->ended) {
            break;
        }
        // No person, no act callback, or act returning false ends every open dialog with IDCANCEL,
        // not only this one, so the loop exits at its next check.
        if (personSlot == nullptr || personSlot->act == nullptr ||
            !personSlot->act(dialog->hwnd, personSlot->context)) {
            GiveUp();
        }
    }
}

int HeadlessMessageBox(MessageBoxRecord* box) {
    if (personSlot && personSlot->answer) {
        return personSlot->answer(*box, personSlot->context);
    }
    // Without a person, the answer is the button that MB_DEFMASK marks as default.
    return MessageBoxDefaultButton(box->type);
}

int HeadlessChooseFolder(HWND, const char* title, std::string* path) {
    if (personSlot && personSlot->chooseFolder) {
        return personSlot->chooseFolder(title, path, personSlot->context);
    }
    // Zero counts as cancelled.
    return 0;
}

// No open, update or close hooks, since there is nothing to draw.
const DialogBackend headlessBackend = {
    nullptr, HeadlessRunModal, nullptr, nullptr, HeadlessMessageBox, HeadlessChooseFolder,
};

}  // namespace

const DialogBackend* DialogHeadlessBackend() {
    return &headlessBackend;
}

void HeadlessSetPerson(const HeadlessPerson* person) {
    personSlot = person;
}
