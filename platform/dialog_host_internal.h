#pragma once

#include <string>

#include "platform/dialog_backend.h"
#include "platform/messages.h"
#include "platform/thread_calls.h"

// Shared by the dialog host's files (records and calls, controls, the
// headless back end, what a person does); not for use outside them.

// Tells the back end that a record changed (control null: the dialog).
void Updated(DialogRecord* dialog, ControlRecord* control);
DialogRecord* DialogOfControl(HWND control);
bool IsList(const ControlRecord& c);
bool HasEditField(const ControlRecord& c);
// Copies text into a caller's buffer of `size` bytes, always terminated.
int CopyOut(const std::string& text, char* buffer, int size);
void SendCommand(DialogRecord* dialog, const ControlRecord* control, int id, int code);
// The first item after startAfter (wrapping round) that equals the text, or
// with `prefix` begins with it; -1 when none does.
int Find(const ControlRecord& c, WPARAM startAfter, const char* text, bool prefix);
int AddItem(ControlRecord& c, const char* text, bool sortedInsert);
void SetSelection(ControlRecord& c, int position);
// The window procedure of every control.
LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Ends every open dialog with Cancel.
void GiveUp();

// Runs f on the thread that owns the dialogs, waiting for it there.
template <class F>
auto OnQueue(F f) -> decltype(f()) {
    if (MessageOnQueueThread()) {
        return f();
    }
    using R = decltype(f());
    struct Box {
        F* f;
        R result;
    } box{&f, R{}};
    MessageRunOnQueueThread(
        [](void* p) {
            auto* b = static_cast<Box*>(p);
            b->result = (*b->f)();
        },
        &box);
    return box.result;
}
