/*
 * Test helpers that start the saver binary and other tools as child processes, reap them against
 * polling deadlines, and inspect the X windows the saver draws into. Spawn builds argv and a
 * merged environment for both StartSaver (fixed path, no PATH search, optional stderr file) and
 * RunTool (PATH search, blocking wait). A SaverProcess carries the pid, raw status and ended flag
 * that WaitSaver, ExitCode and KillSaver share. ExitCode gives a code only after one of the other
 * two has reaped the child. The X helpers poll: first for a child window with a given class, then
 * until its pixels show sky in the corners and content centred on the middle lines.
 */
#include "tests/shell/saver_process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// Each env entry "NAME=value" replaces any inherited variable of that name, and an entry ending in
// '=' only removes it. For example, env {"HOME="} drops HOME and adds nothing. Returns -1 when the
// spawn call fails.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, bool search, const std::string& errorPath = "") {
    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : env) {
            // The name keeps its '=', so "PATH=x" matches an inherited "PATH=..." but not
            // "PATHEXT=...".
            std::string name = change.substr(0, change.find('=') + 1);
            replaced = replaced || entry.rfind(name, 0) == 0;
        }
        if (!replaced) {
            envs.push_back(entry);
        }
    }
    for (const std::string& change : env) {
        // Entries ending in '=' are removal requests, so they are not passed on.
        if (change.back() != '=') {
            envs.push_back(change);
        }
    }
    // argv and envp hold pointers into program, args and envs, so those strings must stay alive
    // until the spawn call returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envs) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorPath.empty()) {
        // Only the child's fd 2 is redirected, truncating the file with mode 0600; the test's own
        // stderr is left alone.
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = -1;
    int rc = search
                 ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The posix_spawn functions return an error number rather than setting errno, so only zero
    // means a child exists.
    return rc == 0 ? pid : -1;
}

}  // namespace

void SleepMs(int ms) {
    // Splits milliseconds into whole seconds and nanoseconds, e.g. 1500 becomes {1, 500000000}.
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

long NowMs() {
    timespec ts{};
    // A monotonic clock keeps deadlines unaffected by wall-clock changes.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

SaverProcess StartSaver(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& errorPath) {
    SaverProcess saver;
    saver.pid = Spawn(NOCTURO_BINARY_DIR "/bin/Nocturo.scr", args, env, false, errorPath);
    return saver;
}

bool WaitSaver(SaverProcess* saver, int timeoutMs) {
    if (saver->ended) {
        return true;
    }
    // The do-while checks at least once, even with a zero timeout, and then polls every 5 ms.
    long deadline = NowMs() + timeoutMs;
    do {
        pid_t got = waitpid(saver->pid, &saver->status, WNOHANG);
        if (got == saver->pid) {
            // Recording the reap lets later calls return at once instead of waiting on a pid that
            // is already gone.
            saver->ended = true;
            return true;
        }
        SleepMs(5);
    } while (NowMs() < deadline);
    return false;
}

int ExitCode(const SaverProcess& saver) {
    // Gives -1 while the child is not yet reaped or when a signal ended it.
    return saver.ended && WIFEXITED(saver.status) ? WEXITSTATUS(saver.status) : -1;
}

void KillSaver(SaverProcess* saver) {
    // The pid check skips a failed spawn, whose pid is -1. The ended flag makes a second call do
    // nothing.
    if (saver->pid > 0 && !saver->ended) {
        kill(saver->pid, SIGKILL);
        // The blocking wait reaps the killed child so no zombie is left behind.
        waitpid(saver->pid, &saver->status, 0);
        saver->ended = true;
    }
}

int RunTool(const std::vector<std::string>& args) {
    // args[0] is the program, looked up through PATH, and must exist; the child inherits the
    // environment unchanged.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    pid_t pid = Spawn(args[0], rest, {}, true);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Window FindChildWithClass(Display* dpy, Window parent, const char* className) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    // Only direct children are scanned, and the first match wins; the result is 0 if none matches.
    if (XQueryTree(dpy, parent, &root, &up, &children, &n)) {
        // The class the saver gave the window: its own property (the test
        // window shows the desktop another class), else WM_CLASS.
        const Atom internal = XInternAtom(dpy, "_NOCTURO_WINDOW_CLASS", False);
        for (unsigned i = 0; i < n && found == 0; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // If a child has the private property, its WM_CLASS is not consulted, even when the
            // property does not match.
            if (XGetWindowProperty(dpy, children[i], internal, 0, 256, False, XA_STRING, &type,
                                   &format, &count, &after, &data) == Success &&
                data != nullptr) {
                // count is the number of 8-bit items, so the string is built with that length
                // instead of relying on a terminator.
                if (std::string(reinterpret_cast<char*>(data), count) == className) {
                    found = children[i];
                }
                XFree(data);
                continue;
            }
            XClassHint hint{};
            if (XGetClassHint(dpy, children[i], &hint)) {
                if (hint.res_class != nullptr && std::strcmp(hint.res_class, className) == 0) {
                    found = children[i];
                }
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    return found;
}

Window WaitChildWithClass(Display* dpy, Window parent, const char* className, int timeoutMs) {
    long deadline = NowMs() + timeoutMs;
    do {
        Window w = FindChildWithClass(dpy, parent, className);
        if (w != 0) {
            return w;
        }
        SleepMs(10);
    } while (NowMs() < deadline);
    return 0;
}

bool ReadPixel(Display* dpy, Window window, int x, int y, Rgb* out) {
    XWindowAttributes a;
    // XGetImage needs a viewable window, so an unmapped one is rejected before the call.
    if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(dpy, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    unsigned long p = XGetPixel(image, 0, 0);
    // The shifts assume 8-bit channels at bits 16, 8 and 0, as with masks 0xff0000, 0xff00 and
    // 0xff.
    out->r = static_cast<int>((p & image->red_mask) >> 16);
    out->g = static_cast<int>((p & image->green_mask) >> 8);
    out->b = static_cast<int>(p & image->blue_mask);
    XDestroyImage(image);
    return true;
}

bool IsSky(const Rgb& c) {
    // Sky is within ±1 per channel of (5, 10, 30).
    return std::abs(c.r - 5) <= 1 && std::abs(c.g - 10) <= 1 && std::abs(c.b - 30) <= 1;
}

namespace {

Rgb PixelOf(XImage* image, int x, int y) {
    unsigned long p = XGetPixel(image, x, y);
    return Rgb{static_cast<int>((p & image->red_mask) >> 16),
               static_cast<int>((p & image->green_mask) >> 8),
               static_cast<int>(p & image->blue_mask)};
}

// The middle of the longest run of non-sky pixels along a line.
int MiddleOfLongestRun(XImage* image, int length, bool alongRow, int at) {
    // Letting i reach length, which counts as sky, closes a run that touches the far edge. Strict
    // > keeps the first of equal runs. For sky, x, x, x, sky, best is 3 starting at 1, so the
    // result is 2; with no non-sky pixel it is -1.
    int best = 0, bestStart = 0, run = 0;
    for (int i = 0; i <= length; ++i) {
        bool other = i < length && !IsSky(alongRow ? PixelOf(image, i, at) : PixelOf(image, at, i));
        if (other) {
            ++run;
        } else {
            if (run > best) {
                best = run;
                bestStart = i - run;
            }
            run = 0;
        }
    }
    return best == 0 ? -1 : bestStart + best / 2;
}

}  // namespace

bool SceneFillsWindow(Display* dpy, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable || a.width < 32 ||
        a.height < 32) {
        return false;
    }
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    int sky = 0, samples = 0;
    // Each corner patch is 1/16 of the window per side, and every second pixel is sampled. The
    // 32-pixel minimum keeps each patch at least 2 pixels across.
    int patchW = a.width / 16, patchH = a.height / 16;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner picks the right edge and bit 1 the bottom edge.
        int x0 = corner & 1 ? a.width - patchW : 0;
        int y0 = corner & 2 ? a.height - patchH : 0;
        for (int y = y0; y < y0 + patchH; y += 2) {
            for (int x = x0; x < x0 + patchW; x += 2) {
                sky += IsSky(PixelOf(image, x, y));
                ++samples;
            }
        }
    }
    int midX = MiddleOfLongestRun(image, a.width, true, a.height / 2);
    int midY = MiddleOfLongestRun(image, a.height, false, a.width / 2);
    XDestroyImage(image);
    // At least 70% of corner samples must be sky, and the longest non-sky runs along the middle
    // row and column must be centred within 5%. At width 640, midX must lie within 32 of 320; a -1
    // result fails.
    return samples > 0 && sky * 10 >= samples * 7 && std::abs(midX - a.width / 2) <= a.width / 20 &&
           std::abs(midY - a.height / 2) <= a.height / 20;
}

bool WaitSceneFillsWindow(Display* dpy, Window window, int timeoutMs) {
    long deadline = NowMs() + timeoutMs;
    do {
        if (SceneFillsWindow(dpy, window)) {
            return true;
        }
        SleepMs(50);
    } while (NowMs() < deadline);
    return false;
}

// Blocks until the window is mapped.
Window MakeTestWindow(Display* dpy, Window parent, int width, int height, long eventMask) {
    int screen = DefaultScreen(dpy);
    Window w = XCreateSimpleWindow(dpy, parent, 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, BlackPixel(dpy, screen),
                                   WhitePixel(dpy, screen));
    // StructureNotifyMask is added only to see MapNotify, then dropped so the caller receives just
    // eventMask. XSync makes the server apply the restored mask before returning.
    XSelectInput(dpy, w, eventMask | StructureNotifyMask);
    XMapWindow(dpy, w);
    XEvent e;
    do {
        XWindowEvent(dpy, w, StructureNotifyMask, &e);
    } while (e.type != MapNotify);
    XSelectInput(dpy, w, eventMask);
    XSync(dpy, False);
    return w;
}
