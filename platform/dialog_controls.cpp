/*
 * Emulates Windows text, button, list and progress control messages on each control's
 * ControlRecord. ControlWindowProc finds the dialog and record for a handle and handles text and
 * check messages itself. It passes list messages to ListMessage and progress messages to
 * ProgressMessage, and changes to a record are reported through Updated. Sorting and matching of
 * list text go through two replaceable comparison functions, set by DialogSetTextOrder and by
 * default ASCII case-insensitive.
 */
#include <algorithm>
#include <cstring>

#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "platform/dialog_host_internal.h"

// The controls a dialog procedure talks to by message: text, check boxes,
// and the list and progress controls emulated on their records.

namespace {

// Folds only A-Z, so bytes from 0x80 up compare as they are. Returns the difference of the first
// folded bytes that differ, or 0 when both end together.
int AsciiCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') {
            ca += 'a' - 'A';
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb += 'a' - 'A';
        }
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

int (*collateSlot)(const char*, const char*) = AsciiCompareNoCase;
int (*equalSlot)(const char*, const char*) = AsciiCompareNoCase;

}  // namespace

// The first item after startAfter (wrapping round) that equals the text, or
// with `prefix` begins with it.
int Find(const ControlRecord& c, WPARAM startAfter, const char* text, bool prefix) {
    int count = static_cast<int>(c.items.size());
    if (count == 0 || text == nullptr) {
        return -1;
    }
    // A startAfter outside the list (such as -1) searches from the first item. Otherwise the
    // search starts after it and wraps: with three items and startAfter 2 it tries 0, 1, 2.
    int start = static_cast<int>(static_cast<intptr_t>(startAfter));
    start = (start < 0 || start >= count) ? 0 : start + 1;
    size_t length = std::strlen(text);
    for (int k = 0; k < count; ++k) {
        int i = (start + k) % count;
        const std::string& item = c.items[static_cast<size_t>(i)];
        // An empty prefix matches the first item tried.
        if (prefix ? item.size() >= length && equalSlot(item.substr(0, length).c_str(), text) == 0
                   : equalSlot(item.c_str(), text) == 0) {
            return i;
        }
    }
    return -1;
}

int AddItem(ControlRecord& c, const char* text, bool sortedInsert) {
    std::string item = text ? text : "";
    size_t at = c.items.size();
    if (sortedInsert && (c.style & kControlSorted)) {
        // After every item that sorts the same, so equal names keep their order.
        auto it = std::upper_bound(c.items.begin(), c.items.end(), item,
                                   [](const std::string& a, const std::string& b) {
                                       return collateSlot(a.c_str(), b.c_str()) < 0;
                                   });
        at = static_cast<size_t>(it - c.items.begin());
    }
    c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(at), item);
    // A selection at or after the new position moves down one, so the same item stays selected.
    if (c.selection >= static_cast<int>(at)) {
        ++c.selection;
    }
    return static_cast<int>(at);
}

void SetSelection(ControlRecord& c, int position) {
    if (position < 0 || position >= static_cast<int>(c.items.size())) {
        c.selection = -1;
        // A combined list's text follows its selection, so no selection clears it. A plain list
        // box's text is left alone.
        if (c.kind == kControlComboList || c.kind == kControlDropDownList) {
            c.text.clear();
        }
        return;
    }
    c.selection = position;
    if (c.kind != kControlListBox) {
        c.text = c.items[static_cast<size_t>(position)];
    }
}

namespace {

LRESULT ListMessage(DialogRecord* dialog, ControlRecord& c, UINT message, WPARAM wParam,
                    LPARAM lParam) {
    int count = static_cast<int>(c.items.size());
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    LRESULT result = CB_ERR;
    switch (message) {
        case CB_ADDSTRING:
        case LB_ADDSTRING:
            result = AddItem(c, reinterpret_cast<const char*>(lParam), true);
            break;
        case CB_INSERTSTRING:
            // Inserted where asked and never sorted: a negative position appends, and one past the
            // end is refused.
            if (index > count) {
                return CB_ERR;
            }
            if (index < 0) {
                index = count;
            }
            c.items.insert(c.items.begin() + index,
                           lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (c.selection >= index) {
                ++c.selection;
            }
            result = index;
            break;
        case CB_DELETESTRING:
        case LB_DELETESTRING:
            if (index < 0 || index >= count) {
                return CB_ERR;
            }
            c.items.erase(c.items.begin() + index);
            if (c.selection == index) {
                c.selection = -1;
            } else if (c.selection > index) {
                --c.selection;
            }
            // The reply is the number of items left.
            result = count - 1;
            break;
        case CB_RESETCONTENT:
        case LB_RESETCONTENT:
            c.items.clear();
            c.selection = -1;
            if (c.kind != kControlListBox) {
                c.text.clear();
            }
            result = 0;
            break;
        case CB_SETCURSEL:
        case LB_SETCURSEL:
            SetSelection(c, index);
            result = c.selection;
            break;
        case CB_GETCURSEL:
        case LB_GETCURSEL:
            // Queries return here, before Updated, since they change nothing.
            return c.selection;
        case CB_GETCOUNT:
        case LB_GETCOUNT:
            return count;
        case CB_GETLBTEXT:
        case LB_GETTEXT:
            if (index < 0 || index >= count || lParam == 0) {
                return CB_ERR;
            }
            {
                const std::string& item = c.items[static_cast<size_t>(index)];
                // Copies the item and its terminator into a buffer of unknown size, so the caller
                // must size it from CB_GETLBTEXTLEN plus one.
                std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
                return static_cast<LRESULT>(item.size());
            }
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= count) {
                return CB_ERR;
            }
            return static_cast<LRESULT>(c.items[static_cast<size_t>(index)].size());
        case CB_FINDSTRINGEXACT:
        case LB_FINDSTRINGEXACT:
            return Find(c, wParam, reinterpret_cast<const char*>(lParam), false);
        case CB_FINDSTRING:
            return Find(c, wParam, reinterpret_cast<const char*>(lParam), true);
        default:
            return 0;
    }
    Updated(dialog, &c);
    return result;
}

LRESULT ProgressMessage(DialogRecord* dialog, ControlRecord& c, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    int old = c.position;
    switch (message) {
        case PBM_SETRANGE: {
            // The old range is returned packed as two words. The new one comes from lParam's low
            // and high words.
            LRESULT was = MAKELPARAM(c.rangeLow, c.rangeHigh);
            c.rangeLow = LOWORD(static_cast<uintptr_t>(lParam));
            c.rangeHigh = HIWORD(static_cast<uintptr_t>(lParam));
            // max keeps the clamp valid when the high end is below the low one; the position is
            // then held at the low end.
            c.position = std::clamp(c.position, c.rangeLow, std::max(c.rangeLow, c.rangeHigh));
            Updated(dialog, &c);
            return was;
        }
        case PBM_SETPOS:
            c.position = static_cast<int>(static_cast<intptr_t>(wParam));
            break;
        case PBM_DELTAPOS:
            c.position += static_cast<int>(static_cast<intptr_t>(wParam));
            break;
        case PBM_SETSTEP: {
            int was = c.step;
            c.step = static_cast<int>(static_cast<intptr_t>(wParam));
            // The step changes nothing shown, so no update follows.
            return was;
        }
        case PBM_STEPIT:
            c.position += c.step;
            // Example: range 0-100, step 10, position 95: 105 is past the top, so it becomes 0 +
            // 105 % 100 = 5.
            if (c.position > c.rangeHigh && c.rangeHigh > c.rangeLow) {
                // Past the top the bar starts over from the bottom.
                c.position = c.rangeLow + (c.position - c.rangeLow) % (c.rangeHigh - c.rangeLow);
            }
            break;
        case PBM_GETPOS:
            return c.position;
        default:
            return 0;
    }
    // Every changing message except the range one ends here: the position is clamped, and the old
    // one is returned.
    c.position = std::clamp(c.position, c.rangeLow, std::max(c.rangeLow, c.rangeHigh));
    Updated(dialog, &c);
    return old;
}
}  // namespace

LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* dialog = DialogOfControl(hwnd);
    ControlRecord* c = DialogFindControlByHandle(hwnd);
    if (dialog == nullptr || c == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_SETTEXT: {
            c->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            // Text set by the program is not a person's change, so the modified flag clears. Edit
            // fields still get EN_CHANGE.
            c->modified = false;
            Updated(dialog, c);
            if (c->kind == kControlEdit) {
                SendCommand(dialog, c, c->id, EN_CHANGE);
            }
            return 1;
        }
        case WM_GETTEXT:
            return CopyOut(c->text, reinterpret_cast<char*>(lParam),
                           static_cast<int>(static_cast<intptr_t>(wParam)));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(c->text.size());
        case EM_GETMODIFY:
            return c->modified ? 1 : 0;
        case EM_SETMODIFY:
            c->modified = wParam != 0;
            return 0;
        case EM_LIMITTEXT:
            c->textLimit = static_cast<int>(wParam);
            return 0;
        case BM_GETCHECK:
            return c->checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Any state but BST_CHECKED, indeterminate included, leaves it unchecked.
            c->checked = wParam == BST_CHECKED;
            Updated(dialog, c);
            return 0;
        case BM_CLICK:
            // Takes the same path as a person's click, so a disabled or hidden control does
            // nothing and a check box flips before BN_CLICKED.
            PersonClicks(dialog->hwnd, c->id);
            return 0;
        default:
            break;
    }
    // List and progress messages are picked by the range of their constants. One in range that
    // neither function handles returns 0.
    if (IsList(*c) && message >= CB_ADDSTRING && message <= LB_FINDSTRINGEXACT) {
        return ListMessage(dialog, *c, message, wParam, lParam);
    }
    if (c->kind == kControlProgressBar && message >= PBM_SETRANGE && message <= PBM_GETPOS) {
        return ProgressMessage(dialog, *c, message, wParam, lParam);
    }
    return 0;
}

void DialogSetTextOrder(int (*collate)(const char*, const char*),
                        int (*equalNoCase)(const char*, const char*)) {
    // Null restores the default for that slot.
    collateSlot = collate ? collate : AsciiCompareNoCase;
    equalSlot = equalNoCase ? equalNoCase : AsciiCompareNoCase;
}
