/*
 * Keeps a record for each open dialog and implements the Windows-style calls on those records.
 * Each change is handed to the active back end, which is headless unless DialogSetBackend chose
 * another. DialogBoxParamA builds the record from the template, gives the dialog and each control
 * a handle with a window procedure, then runs open, WM_INITDIALOG, the back end's modal loop and
 * close in that order before taking everything down. Most calls run through OnQueue on the thread
 * that owns the dialogs, and DialogPump and DialogWait process the messages and thread calls
 * waiting there. Shown message boxes are kept with their answers until DialogTakeMessageBoxes
 * collects them.
 */
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "platform/dialog_host_internal.h"
#include "platform/timers.h"

// The host's records of open dialogs and the calls that work on them. The
// records are the truth for both back ends: every Get call reads them, every
// Set call changes them and then tells the back end.

namespace {

// Dialog handles have the top bit set, which no X11 window id has; a
// control's handle is its dialog's plus its position in the template + 1.
constexpr HWND kDialogHandleBase = 0x80000000u;
// With a stride of 0x1000 and at most 0xFFF controls, every control handle (dialog + index + 1, up
// to dialog + 0xFFF) stays below the next dialog's handle, so masking off the low 12 bits gives
// the dialog back.
constexpr HWND kDialogHandleStride = 0x1000u;
constexpr int kMostControls = 0xFFF;

// Kept in opening order, so the last entry is the innermost modal dialog. Each record lives inside
// its DialogBoxParamA call and is removed from this list before that call returns.
std::vector<DialogRecord*> openDialogs;
// MessageBoxA adds to this list and DialogTakeMessageBoxes empties it.
std::vector<MessageBoxRecord> shownBoxes;
HWND nextDialogHandle = kDialogHandleBase;
const DialogBackend* backendSlot = nullptr;

const DialogBackend* Backend() {
    return backendSlot ? backendSlot : DialogHeadlessBackend();
}

// Title messages are answered from the record without reaching the dialog procedure, and all other
// messages go to the procedure. A handle that is not open gets 0.
LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* dialog = DialogFind(hwnd);
    if (dialog == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_SETTEXT:
            // A null text sets an empty title.
            dialog->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            Updated(dialog, nullptr);
            return 1;
        case WM_GETTEXT:
            return CopyOut(dialog->title, reinterpret_cast<char*>(lParam),
                           static_cast<int>(static_cast<intptr_t>(wParam)));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(dialog->title.size());
        default:
            break;
    }
    INT_PTR answered = dialog->proc ? dialog->proc(hwnd, message, wParam, lParam) : 0;
    // Only when the procedure returned 0 for WM_CLOSE and the dialog is still running.
    if (message == WM_CLOSE && answered == 0 && !dialog->ended) {
        // As the default dialog procedure: the close request is Cancel.
        SendCommand(dialog, nullptr, IDCANCEL, BN_CLICKED);
    }
    return answered;
}

// Tells whether id is one of the buttons a box of this type shows; MessageBoxA replaces any other
// answer.
bool IsButtonOf(UINT type, int id) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return id == IDOK || id == IDCANCEL;
        case MB_YESNO:
            return id == IDYES || id == IDNO;
        default:
            return id == IDOK;
    }
}
}  // namespace

// Shared with the host's other files.

void Updated(DialogRecord* dialog, ControlRecord* control) {
    const DialogBackend* b = Backend();
    if (b->update) {
        b->update(dialog, control);
    }
}

DialogRecord* DialogOfControl(HWND control) {
    // Clears the low 12 bits: control 0x80001003 gives dialog 0x80001000, and a dialog handle
    // gives itself.
    HWND base = control & ~(kDialogHandleStride - 1);
    return DialogFind(base);
}

bool IsList(const ControlRecord& c) {
    return c.kind == kControlDropDownList || c.kind == kControlComboList ||
           c.kind == kControlListBox;
}

bool HasEditField(const ControlRecord& c) {
    return c.kind == kControlEdit || c.kind == kControlComboList;
}

int CopyOut(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // Example: "Hello" into 4 bytes copies "Hel", writes the zero at index 3 and returns 3.
    int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

void SendCommand(DialogRecord* dialog, const ControlRecord* control, int id, int code) {
    SendMessageA(dialog->hwnd, WM_COMMAND, MAKEWPARAM(id, code),
                 static_cast<LPARAM>(control ? control->hwnd : 0));
}

void GiveUp() {
    for (DialogRecord* d : openDialogs) {
        // Dialogs that have already ended keep their own result.
        if (!d->ended) {
            d->ended = true;
            d->result = IDCANCEL;
        }
    }
}

// ---- Records ---------------------------------------------------------------

DialogRecord* DialogFind(HWND dialog) {
    for (DialogRecord* d : openDialogs) {
        if (d->hwnd == dialog) {
            return d;
        }
    }
    return nullptr;
}

ControlRecord* DialogFindControl(HWND dialog, int id) {
    DialogRecord* d = DialogFind(dialog);
    if (d == nullptr) {
        return nullptr;
    }
    for (ControlRecord& c : d->controls) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

ControlRecord* DialogFindControlByHandle(HWND control) {
    DialogRecord* d = DialogOfControl(control);
    // A dialog's own handle is not a control. The index is the handle's offset past the dialog
    // minus 1, checked against the control count.
    if (d == nullptr || control == d->hwnd) {
        return nullptr;
    }
    size_t index = static_cast<size_t>(control - d->hwnd - 1);
    return index < d->controls.size() ? &d->controls[index] : nullptr;
}

const std::vector<DialogRecord*>& DialogOpenDialogs() {
    return openDialogs;
}

std::vector<MessageBoxRecord> DialogTakeMessageBoxes() {
    return OnQueue([] {
        std::vector<MessageBoxRecord> boxes;
        // Swapping leaves the list empty for the boxes that follow.
        boxes.swap(shownBoxes);
        return boxes;
    });
}

void DialogSetBackend(const DialogBackend* backend) {
    backendSlot = backend;
}

int MessageBoxDefaultButton(UINT type) {
    // Only MB_DEFBUTTON2 picks the second button; MB_OK has no second button, so it always gives
    // IDOK.
    bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return second ? IDCANCEL : IDOK;
        case MB_YESNO:
            return second ? IDNO : IDYES;
        default:
            return IDOK;
    }
}

// ---- The loop --------------------------------------------------------------

int DialogPump() {
    // Runs the calls other threads have queued before any message is dispatched.
    MessageRunThreadCalls();
    // Enough rounds for every waiting message; a timer that comes due again
    // at once waits for the next pump.
    for (int round = 0; round < 1000; ++round) {
        bool any = false;
        // A fresh snapshot each round, because dispatching can open or end a nested dialog and
        // change openDialogs; DialogFind skips any handle that has gone meanwhile.
        std::vector<HWND> handles;
        for (DialogRecord* d : openDialogs) {
            handles.push_back(d->hwnd);
        }
        for (HWND h : handles) {
            MSG msg;
            // One message per dialog per round, so no dialog starves the others.
            if (DialogFind(h) && PeekMessageA(&msg, h, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
                any = true;
            }
        }
        // A round that ran any thread call also counts as busy.
        any = MessageRunThreadCalls() > 0 || any;
        if (!any) {
            break;
        }
    }
    // The delay until the next timer is due; DialogWait treats a negative value as no timer.
    return TimerNextDueIn(GetTickCount());
}

void DialogWait(int timeoutMs) {
    uint32_t start = GetTickCount();
    for (;;) {
        int next = DialogPump();
        // Only the innermost dialog counts: once it has ended, the caller's modal loop can go on.
        if (openDialogs.empty() || openDialogs.back()->ended) {
            return;
        }
        int left = timeoutMs - static_cast<int>(GetTickCount() - start);
        if (left <= 0) {
            return;
        }
        // Waits for a thread call for at most the nearer of the next timer and the time left. With
        // 500 ms given, 200 gone and a timer due in 100, it waits 100.
        MessageWaitThreadCall(next >= 0 ? std::min(next, left) : left);
    }
}

// ---- Dialog calls ----------------------------------------------------------

INT_PTR DialogBoxParamA(const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                        LPARAM param) {
    // Claims the queue thread before OnQueue checks which thread it is on.
    MessageClaimQueueThread();
    return OnQueue([=]() -> INT_PTR {
        // Returns -1 for a missing template or for more controls than fit in one handle stride.
        if (dialogTemplate == nullptr || dialogTemplate->controlCount > kMostControls) {
            return -1;
        }
        auto dialog = std::make_unique<DialogRecord>();
        dialog->hwnd = nextDialogHandle;
        // If the addition wraps past the top of HWND's range, numbering starts again at the base.
        nextDialogHandle += kDialogHandleStride;
        if (nextDialogHandle < kDialogHandleBase) {
            nextDialogHandle = kDialogHandleBase;
        }
        dialog->owner = owner;
        dialog->dialogTemplate = dialogTemplate;
        dialog->proc = proc;
        dialog->title = dialogTemplate->title ? dialogTemplate->title : "";
        for (int i = 0; i < dialogTemplate->controlCount; ++i) {
            const DialogControl& t = dialogTemplate->controls[i];
            ControlRecord c;
            c.hwnd = dialog->hwnd + static_cast<HWND>(i) + 1;
            c.id = t.id;
            c.kind = t.kind;
            c.style = t.style;
            c.text = t.text ? t.text : "";
            c.visible = (t.style & kControlHidden) == 0;
            // Points into the template, so the template must outlive the dialog.
            c.source = &t;
            dialog->controls.push_back(c);
        }
        DialogRecord* d = dialog.get();
        // Registered before the window procedures and WM_INITDIALOG, so DialogFind already knows
        // the handle when the procedure calls back.
        openDialogs.push_back(d);
        MessageSetWindowProc(d->hwnd, DialogWindowProc);
        for (const ControlRecord& c : d->controls) {
            MessageSetWindowProc(c.hwnd, ControlWindowProc);
        }
        const DialogBackend* b = Backend();
        if (b->open) {
            b->open(d);
        }
        // The procedure may call EndDialog here; the modal loop is then skipped, but close still
        // runs.
        SendMessageA(d->hwnd, WM_INITDIALOG, 0, param);
        if (!d->ended) {
            b->runModal(d);
        }
        if (b->close) {
            b->close(d);
        }
        // Window procedures and timers are removed first, then the record leaves openDialogs. The
        // result is read just before the unique_ptr frees the record.
        for (const ControlRecord& c : d->controls) {
            MessageSetWindowProc(c.hwnd, nullptr);
        }
        MessageSetWindowProc(d->hwnd, nullptr);
        TimerKillWindow(d->hwnd);
        openDialogs.erase(std::find(openDialogs.begin(), openDialogs.end(), d));
        return d->result;
    });
}

// Only marks the record ended; the modal loop notices after the message in hand returns. Returns 0
// for a handle that is not an open dialog.
int EndDialog(HWND dialog, INT_PTR result) {
    return OnQueue([=] {
        DialogRecord* d = DialogFind(dialog);
        if (d == nullptr) {
            return 0;
        }
        d->ended = true;
        d->result = result;
        return 1;
    });
}

HWND GetDlgItem(HWND dialog, int id) {
    return OnQueue([=] {
        ControlRecord* c = DialogFindControl(dialog, id);
        return c ? c->hwnd : HWND{0};
    });
}

int GetDlgCtrlID(HWND control) {
    return OnQueue([=] {
        ControlRecord* c = DialogFindControlByHandle(control);
        return c ? c->id : 0;
    });
}

HWND GetParent(HWND control) {
    return OnQueue([=] {
        // A dialog handle masks to itself, so a dialog's parent is the dialog.
        DialogRecord* d = DialogOfControl(control);
        return d ? d->hwnd : HWND{0};
    });
}

int SetWindowTextA(HWND window, const char* text) {
    return static_cast<int>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextA(HWND window, char* buffer, int size) {
    // Empties the buffer first, so an empty string remains even if no procedure writes to it.
    if (buffer && size > 0) {
        buffer[0] = 0;
    }
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int SetDlgItemTextA(HWND dialog, int id, const char* text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : 0;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == 0) {
        if (buffer && size > 0) {
            buffer[0] = 0;
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

int CheckDlgButton(HWND dialog, int id, UINT check) {
    // Returns 1 only when the control exists and BM_SETCHECK answered 0.
    return SendDlgItemMessageA(dialog, id, BM_SETCHECK, check, 0) == 0 &&
                   GetDlgItem(dialog, id) != 0
               ? 1
               : 0;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

int ShowWindow(HWND window, int command) {
    return OnQueue([=] {
        // Every command but SW_HIDE shows the window, SW_SHOW and SW_SHOWNORMAL alike.
        bool show = command != SW_HIDE;
        if (DialogRecord* d = DialogFind(window)) {
            bool was = d->visible;
            d->visible = show;
            Updated(d, nullptr);
            return was ? 1 : 0;
        }
        if (ControlRecord* c = DialogFindControlByHandle(window)) {
            bool was = c->visible;
            c->visible = show;
            Updated(DialogOfControl(window), c);
            return was ? 1 : 0;
        }
        return 0;
    });
}

int EnableWindow(HWND window, int enable) {
    return OnQueue([=] {
        // Only controls are handled; a dialog handle returns 0. Returns 1 when the control was
        // disabled before.
        ControlRecord* c = DialogFindControlByHandle(window);
        if (c == nullptr) {
            return 0;
        }
        bool wasDisabled = !c->enabled;
        c->enabled = enable != 0;
        Updated(DialogOfControl(window), c);
        return wasDisabled ? 1 : 0;
    });
}

int IsWindowVisible(HWND window) {
    return OnQueue([=] {
        if (DialogRecord* d = DialogFind(window)) {
            return d->visible ? 1 : 0;
        }
        ControlRecord* c = DialogFindControlByHandle(window);
        // A control counts as visible only while its dialog is visible too.
        return c && c->visible && DialogOfControl(window)->visible ? 1 : 0;
    });
}

int InvalidateRect(HWND window, const void*, int) {
    return OnQueue([=] {
        DialogRecord* d = DialogFind(window);
        if (d == nullptr) {
            d = DialogOfControl(window);
        }
        if (d == nullptr) {
            return 0;
        }
        // A control's handle redraws its whole dialog.
        Updated(d, nullptr);
        return 1;
    });
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    MessageClaimQueueThread();
    return OnQueue([=] {
        MessageBoxRecord box;
        box.owner = owner;
        box.text = text ? text : "";
        box.caption = caption ? caption : "";
        box.type = type;
        int answer = Backend()->messageBox(&box);
        // An answer that is not a button of this type, such as IDYES for MB_OKCANCEL, becomes the
        // closing answer.
        if (!IsButtonOf(type, answer)) {
            // Closing the box: Cancel, No, or OK alone.
            UINT kind = type & MB_TYPEMASK;
            answer = kind == MB_OKCANCEL ? IDCANCEL : kind == MB_YESNO ? IDNO : IDOK;
        }
        box.answer = answer;
        // Kept with its final answer for DialogTakeMessageBoxes.
        shownBoxes.push_back(box);
        return answer;
    });
}

int DialogChooseFolder(HWND owner, const char* title, char* path, size_t size) {
    return OnQueue([=] {
        // The back end starts from the caller's path and writes into this copy, so path is
        // unchanged on cancel or when the pick does not fit.
        std::string chosen = path ? path : "";
        if (!Backend()->chooseFolder(owner, title ? title : "", &chosen)) {
            return 0;
        }
        // size counts the terminating zero: a 10-byte path needs size 11 or more.
        if (path == nullptr || chosen.size() + 1 > size) {
            return 0;
        }
        std::memcpy(path, chosen.c_str(), chosen.size() + 1);
        return 1;
    });
}
