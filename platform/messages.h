#pragma once

#include <cstdint>

#include "platform/message_types.h"
#include "platform/thread_calls.h"

// The one message queue of the process: posted messages (first in, first
// out), sent messages (handled at once, re-entrantly), input and paint that
// a message source (the X11 layer, or a test) feeds in, and timers. The
// names, numbers and delivery order are the Windows ones the saver was
// written against; there is exactly one thread, so nothing here locks.

// Where input comes from. The X11 layer installs one; tests install fakes.
struct MessageSource {
    // Moves whatever input has arrived into the queue, without waiting.
    void (*poll)() = nullptr;
    // Waits at most timeoutMs (-1: without limit) for input, then polls.
    void (*wait)(int timeoutMs) = nullptr;
    // The native half of DestroyWindow (the queue has already sent WM_DESTROY).
    void (*destroyWindow)(HWND) = nullptr;
    // The native half of a WM_SETTEXT that reaches DefWindowProcA.
    void (*setWindowText)(HWND, const char*) = nullptr;
};

void MessageSetSource(const MessageSource* source);
// Forgets every window, message, timer and the quit request (tests).
void MessageReset();

// Window procedures by window. A message for a window without one is dropped.
void MessageSetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC MessageGetWindowProc(HWND hwnd);

// For message sources: input in arrival order, after everything posted.
void MessageQueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// For message sources: the window needs painting; one WM_PAINT however often asked.
void MessageQueuePaint(HWND hwnd);

int PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Waits for the next message: posted, then the quit request, then input, then
// paint, then a due timer. Returns 0 for WM_QUIT, 1 otherwise, and -1 when
// nothing could ever arrive (no source, no timer, nothing queued).
int GetMessageA(MSG* msg);
// The same order restricted to one window (0: any) and a message range
// (0, 0: all); returns 1 when a message was found.
int PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
int TranslateMessage(const MSG* msg);
// Calls the window procedure, or the timer procedure of a WM_TIMER that has one.
LRESULT DispatchMessageA(const MSG* msg);

// Default processing: WM_CLOSE destroys the window, WM_SETTEXT sets its title,
// everything else returns 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_DESTROY, forgets the window and its timers, then destroys the native window.
int DestroyWindow(HWND hwnd);
