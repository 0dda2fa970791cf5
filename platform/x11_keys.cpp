/*
 * Maps X key presses onto Windows-style key messages. VirtualKey turns a keysym into a virtual-key
 * code. TranslateKey uses that code to queue one key-down message per press and then, for keys
 * that are not system keys, a WM_CHAR for each usable character the keyboard layout produced.
 */
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/x11_window_internal.h"

// Key presses as the Windows key messages: virtual-key codes and characters.

namespace x11_internal {

WPARAM VirtualKey(KeySym sym) {
    // Lower and upper case give the same code: XK_c and XK_C both return 'C'.
    if (sym >= XK_a && sym <= XK_z) {
        return 'A' + (sym - XK_a);
    }
    if (sym >= XK_A && sym <= XK_Z) {
        return 'A' + (sym - XK_A);
    }
    if (sym >= XK_0 && sym <= XK_9) {
        return '0' + (sym - XK_0);
    }
    // The function keys run in the same order on both sides, so XK_F5 returns VK_F1 + 4.
    if (sym >= XK_F1 && sym <= XK_F24) {
        return VK_F1 + (sym - XK_F1);
    }
    switch (sym) {
        case XK_Escape:
            return VK_ESCAPE;
        case XK_Return:
        case XK_KP_Enter:
            return VK_RETURN;
        case XK_BackSpace:
            return VK_BACK;
        case XK_Tab:
            return VK_TAB;
        case XK_space:
            return VK_SPACE;
        case XK_Shift_L:
        case XK_Shift_R:
            return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R:
            return VK_CONTROL;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
        case XK_ISO_Level3_Shift:
            return VK_MENU;
        // The arrow keys return their codes as plain numbers.
        case XK_Left:
            return 0x25;
        case XK_Up:
            return 0x26;
        case XK_Right:
            return 0x27;
        case XK_Down:
            return 0x28;
        default:
            return 0xFF;  // a key without a code of its own still counts as a key
    }
}

void TranslateKey(HWND hwnd, XKeyEvent* event) {
    char text[16];
    KeySym sym = NoSymbol;
    // n is the count of bytes written into text; sym gets the keysym even when no text results.
    int n = XLookupString(event, text, sizeof text, &sym, nullptr);
    WPARAM vk = VirtualKey(sym);
    // Alt alone, or any key with Alt held, is a system key.
    bool system = vk == VK_MENU || (event->state & Mod1Mask) != 0 || sym == XK_F10;
    MessageQueueInput(hwnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1);
    if (!system) {
        for (int i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // Bytes from 0x20 up pass, as do carriage return, backspace, tab and escape; other
            // control bytes, such as the 0x03 of Ctrl+C, queue no WM_CHAR.
            if (c >= 0x20 || c == '\r' || c == '\b' || c == '\t' || c == 0x1B) {
                MessageQueueInput(hwnd, WM_CHAR, c, 1);
            }
        }
    }
}

}  // namespace x11_internal
