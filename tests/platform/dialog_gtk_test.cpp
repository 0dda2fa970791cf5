#include "platform/dialog_gtk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "platform/timers.h"
#include "tests/support/x_display.h"

// The GTK back end on the test display: what a person types and presses in
// the widgets reaches the dialog procedure as the headless host delivers it
// (the field first in the grid has the focus; Return there is OK).

namespace {

constexpr int kField = 10, kList = 11;

const DialogControl kControls[] = {
    {kField, kControlEdit, "", 0, 0, 1, 1, 0, 0, 10},
    {kList, kControlComboList, "", 1, 0, 1, 1, kControlSorted, 0, 20, 5},
    {IDOK, kControlButton, "OK", 2, 0, 1, 1, kControlDefault},
};
const DialogTemplate kTemplate = {1, "GTK test", kControls, 3};

std::vector<std::string> typed;  // the field's text at each EN_CHANGE a person made
int timerTicks = 0;
std::thread typist;

INT_PTR Proc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (const char* name : {"b", "a", "c"}) {
            SendDlgItemMessageA(d, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        SetTimer(d, 1, 50, nullptr);
        // The person types into the focused field and presses Return there,
        // once the window is shown and has the keyboard; the test waits for
        // the person after the dialog ends.
        typist = std::thread([] {
            EXPECT_EQ(std::system("xdotool search --sync --onlyvisible --name '^GTK test$' "
                                  "windowfocus --sync %1 && xdotool type --delay 50 'Oslo' && "
                                  "xdotool key Return"),
                      0);
        });
        return 0;
    }
    if (message == WM_TIMER) {
        ++timerTicks;
    }
    if (message == WM_COMMAND) {
        int id = LOWORD(wParam);
        if (id == kField && HIWORD(wParam) == EN_CHANGE &&
            SendDlgItemMessageA(d, kField, EM_GETMODIFY, 0, 0)) {
            char text[32];
            GetDlgItemTextA(d, kField, text, sizeof text);
            typed.push_back(text);
        }
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(d, id == IDOK ? 5 : 6);
        }
        return 1;
    }
    return 0;
}

TEST(DialogGtkTest, TypingAndReturnReachTheProcedureWithTimersRunning) {
    // Held while GTK opens the display too.
    Display* testDisplay = nullptr;
    OPEN_X_DISPLAY_OR_SKIP(testDisplay);
    // The keys typed must reach the dialog, not a client that holds them.
    ASSERT_TRUE(WaitForFreeInput(testDisplay, 5000));
    ASSERT_EQ(DialogUseGtk(), 1) << "GTK cannot use the X display " << XDisplayName(nullptr);
    EXPECT_EQ(DialogBoxParamA(&kTemplate, 0, Proc, 0), 5);
    typist.join();
    EXPECT_EQ(typed, (std::vector<std::string>{"O", "Os", "Osl", "Oslo"}));
    // The dialog's timer ran while GTK waited (how often depends on the
    // typing's pace, so only that it ran is asserted).
    EXPECT_GT(timerTicks, 0);
    DialogSetBackend(nullptr);
    XCloseDisplay(testDisplay);
}

// A person's answer to a GTK message box: the window is waited for (never a
// fixed sleep), given the keyboard, and the keys pressed in it.
struct BoxCase {
    const char* label;
    UINT type;
    const char* keys;  // what the person presses once the box has the keyboard
    int answer;
};

int AnswerBox(const BoxCase& c) {
    std::thread person([&c] {
        const std::string command =
            "xdotool search --sync --onlyvisible --name '^Box test$' windowfocus --sync %1 "
            "key --delay 100 " +
            std::string(c.keys);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    });
    const int answer = MessageBoxA(0, "Are you sure?", "Box test", c.type);
    person.join();
    return answer;
}

TEST(DialogGtkTest, MessageBoxAnswersAreTheButtonsPressedAndReturnTakesTheDefault) {
    Display* testDisplay = nullptr;
    OPEN_X_DISPLAY_OR_SKIP(testDisplay);
    ASSERT_TRUE(WaitForFreeInput(testDisplay, 5000));
    ASSERT_EQ(DialogUseGtk(), 1) << "GTK cannot use the X display " << XDisplayName(nullptr);
    const BoxCase cases[] = {
        {"OK alone, Return", MB_OK | MB_ICONINFORMATION, "Return", IDOK},
        {"OK and Cancel, Return takes OK", MB_OKCANCEL, "Return", IDOK},
        {"OK and Cancel, Return takes the second default", MB_OKCANCEL | MB_DEFBUTTON2, "Return",
         IDCANCEL},
        {"OK and Cancel, Escape", MB_OKCANCEL | MB_ICONWARNING, "Escape", IDCANCEL},
        {"Yes and No, Return takes Yes", MB_YESNO | MB_ICONQUESTION, "Return", IDYES},
        {"Yes and No, Return takes the second default", MB_YESNO | MB_DEFBUTTON2, "Return", IDNO},
        {"Yes and No, Alt+N", MB_YESNO, "alt+n", IDNO},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AnswerBox(c), c.answer);
    }
    DialogSetBackend(nullptr);
    XCloseDisplay(testDisplay);
}

}  // namespace
