/*
 * Implements the shell's window services as plain functions over the global FakePlatform `fake`.
 * Each function either returns a field the test set, stores what it was given, or appends a line
 * to fake.calls so tests can check which calls happened and in what order. ResetFakePlatform must
 * run first in each test: it restores every field's default, installs the fake message source and
 * kFakeServices, and clears the queue and the shell's state. Window creation delivers WM_CREATE
 * synchronously, and DispatchPending drains the posted queue but leaves WM_TIMER to the test.
 */
#include "tests/shell/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/messages.h"
#include "shell/glscrnsv.h"

FakePlatform fake;

namespace {

void Note(const std::string& s) {
    fake.calls.push_back(s);
}

HWND CreateWindow(const WindowCreate* c) {
    fake.lastCreate = *c;
    Note("create");
    if (fake.failCreate) {
        return 0;
    }
    // An adopted window reuses the parent's handle; any other window takes the next number, so
    // with the header's default the first window is 100 and the next is 101.
    HWND hwnd = c->kind == kWindowAdopted ? c->parent : fake.nextWindow++;
    // Recorded so IsWindow and GetClientSize accept the new window.
    fake.existing.push_back(hwnd);
    // The proc is registered before WM_CREATE is sent so that the message below reaches c->proc.
    MessageSetWindowProc(hwnd, c->proc);
    CREATESTRUCTA create;
    create.lpCreateParams = c->createParam;
    create.hwndParent = c->parent;
    create.cx = c->width;
    create.cy = c->height;
    // The CREATESTRUCTA lives on this stack frame, so the proc may use the pointer only during
    // this synchronous send.
    SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    return hwnd;
}
void ShowWindow(HWND hwnd) {
    Note("show");
    SendMessageA(hwnd, WM_SHOWWINDOW, 1, 0);
}
void SetForeground(HWND hwnd) {
    Note("foreground " + std::to_string(hwnd));
}
HWND GetForeground() {
    return fake.foreground;
}
int IsWindow(HWND hwnd) {
    // Known windows are those CreateWindow made plus any handles a test pushes into fake.existing,
    // such as a preview parent.
    return std::find(fake.existing.begin(), fake.existing.end(), hwnd) != fake.existing.end();
}
HWND FindWindow(const char* cls, const char* title) {
    // Only the exact class and title pair finds otherSaver; any other pair gets 0.
    return std::strcmp(cls, "ScreenSaverClass") == 0 && std::strcmp(title, "Screen Saver") == 0
               ? fake.otherSaver
               : 0;
}
HWND GetParent(HWND) {
    return fake.parentOf;
}
int GetClientSize(HWND hwnd, int* w, int* h) {
    // An unknown window fails and leaves *w and *h untouched.
    if (!IsWindow(hwnd)) {
        return 0;
    }
    *w = fake.parentWidth;
    *h = fake.parentHeight;
    return 1;
}
HWND FakeRootWindow() {
    return fake.rootWindow;
}

int ScreenWidth() {
    return fake.screenWidth;
}
int ScreenHeight() {
    return fake.screenHeight;
}
void GetCursor(int* x, int* y) {
    *x = fake.cursorX;
    *y = fake.cursorY;
}
void HideCursor() {
    ++fake.cursorHidden;
}
DeviceContext GetDC(HWND hwnd) {
    // The device context is the window handle itself, so the fake tracks no separate DC.
    return hwnd;
}
void ReleaseDC(HWND, DeviceContext) {
    Note("releaseDC");
}
int Depth(DeviceContext) {
    return fake.colourDepth;
}
int Describe(DeviceContext, int index, PixelFormatDescription* out) {
    int n = static_cast<int>(fake.formats.size());
    // Indexes are 1-based: index 1 is formats[0]. Out of range returns 0 without writing *out.
    // Otherwise the call returns the format count, so after ResetFakePlatform, Describe(dc, 1, &d)
    // returns 1.
    if (index < 1 || index > n) {
        return 0;
    }
    *out = fake.formats[static_cast<size_t>(index - 1)];
    return n;
}
int Choose(DeviceContext, const PixelFormatDescription* request) {
    Note("choose flags=" + std::to_string(request->dwFlags) + " colour=" +
         std::to_string(request->cColorBits) + " depth=" + std::to_string(request->cDepthBits));
    // The answer is systemChoice whatever was requested, so tests control the format the system
    // picks.
    return fake.systemChoice;
}
int SetFormat(DeviceContext, int index) {
    Note("setFormat " + std::to_string(index));
    // The attempt is noted even when it fails, and fake.setFormat keeps its earlier value.
    if (fake.failSetFormat) {
        return 0;
    }
    fake.setFormat = index;
    return 1;
}
GlContext CreateContext(DeviceContext) {
    Note("createContext");
    // Every successful context gets the fixed handle 77.
    return fake.failContext ? 0 : 77;
}
int MakeCurrent(DeviceContext, GlContext context) {
    Note("makeCurrent " + std::to_string(context));
    fake.current = context;
    return 1;
}
void DeleteContext(GlContext) {
    Note("deleteContext");
}
void Swap(DeviceContext) {
    ++fake.swaps;
}
void SwapParts(DeviceContext, const PresentBox* boxes, int count) {
    Note("parts " + std::to_string(count));
    // Only the last batch is kept.
    fake.partsShown.assign(boxes, boxes + count);
}
int PutImages(DeviceContext, const PresentImage* images, int count) {
    // Images are recorded only when there are some and takesImages is nonzero; the return value is
    // takesImages in every case.
    if (count > 0 && fake.takesImages != 0) {
        Note("images " + std::to_string(count));
        fake.imagesShown.assign(images, images + count);
    }
    return fake.takesImages;
}
void Viewport(int w, int h) {
    fake.viewportWidth = w;
    fake.viewportHeight = h;
}
int GetPriority() {
    return fake.priority;
}
void SetPriority(int nice) {
    fake.priority = nice;
}

int GetMonitors(MonitorRect* out, int capacity) {
    // The copy is clipped to capacity; with no monitors set the answer is 0.
    const int n = std::min(static_cast<int>(fake.monitors.size()), capacity);
    std::copy(fake.monitors.begin(), fake.monitors.begin() + n, out);
    return n;
}
int ScreenDpi() {
    return fake.dpi;
}

void SourceDestroy(HWND hwnd) {
    Note("destroy " + std::to_string(hwnd));
}
void SourceSetText(HWND, const char* text) {
    Note(std::string("title ") + text);
}
const MessageSource kFakeSource = {nullptr, nullptr, SourceDestroy, SourceSetText};

}  // namespace

// Aggregate initialisation is positional, so this order must match the WindowServices fields; one
// entry is left null.
const WindowServices kFakeServices = {
    CreateWindow,  ShowWindow,     SetForeground, GetForeground, IsWindow,  FindWindow,
    GetParent,     GetClientSize,  ScreenWidth,   ScreenHeight,  GetCursor, HideCursor,
    GetDC,         ReleaseDC,      Depth,         Describe,      Choose,    SetFormat,
    CreateContext, MakeCurrent,    DeleteContext, Swap,          Viewport,  GetPriority,
    SetPriority,   FakeRootWindow, GetMonitors,   ScreenDpi,     nullptr,   SwapParts,
    PutImages,
};

void ResetFakePlatform() {
    fake = FakePlatform{};
    // One good format: double-buffered RGBA of the device's depth with a depth buffer.
    fake.formats.push_back(PixelFormatDescription{
        PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 24, 24});
    MessageSetSource(&kFakeSource);
    MessageReset();
    SaverResetForTests();
    shellServices = &kFakeServices;
}

int DispatchPending() {
    int n = 0;
    MSG msg;
    // Messages posted while dispatching are picked up by the same loop, so it returns only once
    // the queue is empty.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER) {
            // Timers are the tests' to drive.
            continue;
        }
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}
