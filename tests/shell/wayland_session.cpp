/*
 * Starts and drives a headless Wayland compositor for the tests and measures its screenshots.
 * Start and StartWithoutLayerShell spawn sway or weston in a fresh temporary folder with an
 * emptied environment, as nobody when run as root, wait for their sockets, then export
 * XDG_RUNTIME_DIR, WAYLAND_DISPLAY (and SWAYSOCK for sway) so every process spawned afterwards
 * (swaymsg, grim, the saver) reaches that compositor. Message and Screenshot run swaymsg and grim;
 * AddInput starts a helper that reads text lines from a pipe, which MovePointer, Click and Press
 * write through Tell. FindMoon, FirstLineHeight, BrightPixels and StarSpots read a PPM screenshot
 * by each pixel's distance from the sky colour. Stop undoes all of it: children, environment
 * variables and folder.
 */
#include "tests/shell/wayland_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/shell/saver_process.h"

// Passed to posix_spawnp so each child inherits this process's environment, including the
// variables Start sets with setenv.
extern char** environ;

namespace {

// The uid and gid that get the runtime and home folders when the tests run as root;
// CompositorCommand hands setpriv the same number.
constexpr uid_t kNobody = 65534;

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Runs a program (searched on PATH) with this process's environment; its
// standard error to `errorPath` when given, standard input from `input`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& errorPath = "",
            int input = -1) {
    // The pointers point into the strings of `args`, which outlive the spawn call.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // With an error file, standard output is discarded too; without one, both are inherited.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (input >= 0) {
        // The copy on descriptor 0 carries no close-on-exec flag, so the child keeps reading the
        // pipe even though AddInput made it with O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // -1 both when waiting fails and when the child ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The runtime folder's entry that starts with `prefix` and is no lock file.
std::string FindSocket(const std::string& runtime, const std::string& prefix) {
    std::string found;
    if (DIR* dir = opendir(runtime.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // A prefix test; of several matches the last one readdir returns wins, and
            // "wayland-1.lock" is passed over in favour of "wayland-1".
            if (name.rfind(prefix, 0) == 0 && name.find(".lock") == std::string::npos) {
                found = name;
            }
        }
        closedir(dir);
    }
    return found;
}

bool ReadPpm(const std::string& path, Picture* out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out->width >> out->height >> maxValue;
    // Consumes the single whitespace byte after the maximum value, so the binary data starts at
    // the next byte; e.g. "P6\n640 480\n255\n" is followed by 640*480*3 = 921600 bytes.
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || out->width <= 0 || out->height <= 0) {
        return false;
    }
    out->rgb.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 3);
    in.read(reinterpret_cast<char*>(out->rgb.data()),
            static_cast<std::streamsize>(out->rgb.size()));
    // A short file leaves the picture sized but only partly filled, and the result false.
    return static_cast<size_t>(in.gcount()) == out->rgb.size();
}

// The scene's sky is (5, 10, 30); anything well away from it is drawn on it.
bool IsSky(const unsigned char* p) {
    // Summed channel distance: (10, 15, 35) gives 5+5+5 = 15, sky; (20, 20, 40) gives 15+10+10 =
    // 35, drawn.
    return std::abs(p[0] - 5) + std::abs(p[1] - 10) + std::abs(p[2] - 30) < 30;
}

bool IsBright(const unsigned char* p) {
    return p[0] > 90 || p[1] > 90 || p[2] > 90;
}

// The longest run of non-sky pixels along a line: its length and middle.
void LongestRun(const Picture& picture, bool row, int at, int* length, double* middle) {
    // Strict `>` keeps the first of equally long runs. A run over 100..149 gives best 50, bestEnd
    // 149, middle 149 - 24.5 = 124.5.
    const int n = row ? picture.width : picture.height;
    int best = 0, bestEnd = 0, run = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char* p = row ? picture.At(i, at) : picture.At(at, i);
        run = IsSky(p) ? 0 : run + 1;
        if (run > best) {
            best = run;
            bestEnd = i;
        }
    }
    *length = best;
    *middle = bestEnd - (best - 1) / 2.0;
}

}  // namespace

// Names the first missing program; the empty string means all three are there.
std::string SwaySession::MissingReason() {
    for (const char* program : {"sway", "swaymsg", "grim"}) {
        if (!OnPath(program)) {
            return std::string(program) +
                   " is not installed (apt-get install sway grim, or scripts/setup-debian.sh)";
        }
    }
    return "";
}

bool SwaySession::HasWeston() {
    return OnPath("weston");
}

bool SwaySession::PrepareFolder(std::string* why) {
    char pattern[] = "/tmp/nocturo-sway-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        *why = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    const std::string runtime = folder_ + "/run", home = folder_ + "/home";
    mkdir(runtime.c_str(), 0700);
    mkdir(home.c_str(), 0700);
    // Opening the top folder to others lets the compositor, as nobody, reach its run and home
    // folders below it.
    if (geteuid() == 0) {
        // The compositor runs as nobody; the folder must let it in.
        chmod(folder_.c_str(), 0755);
        if (chown(runtime.c_str(), kNobody, kNobody) != 0 ||
            chown(home.c_str(), kNobody, kNobody) != 0) {
            *why = "cannot hand the runtime folder to nobody";
            return false;
        }
    }
    return true;
}

std::vector<std::string> SwaySession::CompositorCommand(const std::vector<std::string>& command) {
    std::vector<std::string> args;
    // Order matters: setpriv drops to nobody, then env -i clears the environment, so the
    // compositor sees only PATH, HOME, XDG_RUNTIME_DIR and what `command` itself adds.
    if (geteuid() == 0) {
        args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const std::vector<std::string> environment = {"env", "-i", "PATH=/usr/bin:/bin",
                                                  "HOME=" + folder_ + "/home",
                                                  "XDG_RUNTIME_DIR=" + folder_ + "/run"};
    args.insert(args.end(), environment.begin(), environment.end());
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

bool SwaySession::StartWithoutLayerShell(std::string* why) {
    if (!PrepareFolder(why)) {
        return false;
    }
    sway_ = Spawn(CompositorCommand({"weston", "--backend=headless-backend.so",
                                     "--socket=wayland-nocturo", "--no-config"}),
                  folder_ + "/weston.log");
    const std::string runtime = folder_ + "/run";
    const long deadline = NowMs() + 10000;
    // A failed spawn (-1) skips the wait and reports the missing socket.
    while (sway_ > 0 && NowMs() < deadline) {
        if (access((runtime + "/wayland-nocturo").c_str(), F_OK) == 0) {
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("WAYLAND_DISPLAY", "wayland-nocturo", 1);
            return true;
        }
        SleepMs(20);
    }
    *why = "weston made no socket; see " + folder_ + "/weston.log";
    return false;
}

bool SwaySession::Start(const std::string& resolution, std::string* why) {
    if (!PrepareFolder(why)) {
        return false;
    }
    const std::string runtime = folder_ + "/run";
    const std::string config = folder_ + "/config";
    {
        // The inner scope closes the stream, flushing the config before it is made readable and
        // sway reads it.
        std::ofstream out(config);
        out << "output HEADLESS-1 resolution " << resolution << " position 0 0\n"
            << "default_border none\n";
    }
    // Readable by others so the compositor, running as nobody, can load it.
    chmod(config.c_str(), 0644);
    const std::vector<std::string> args =
        CompositorCommand({"env", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                           "WLR_LIBINPUT_NO_DEVICES=1", "sway", "-c", config});
    sway_ = Spawn(args, folder_ + "/sway.log");
    if (sway_ < 0) {
        *why = "cannot start sway";
        return false;
    }
    const long deadline = NowMs() + 10000;
    std::string socket, ipc;
    while (NowMs() < deadline) {
        // Sway makes its compositor socket (the first free wayland-N), then its IPC socket.
        ipc = FindSocket(runtime, "sway-ipc.");
        if (!ipc.empty()) {
            ipc = runtime + "/" + ipc;
            socket = FindSocket(runtime, "wayland-");
            break;
        }
        // Reaps a sway that exited early instead of waiting out the deadline.
        if (waitpid(sway_, nullptr, WNOHANG) == sway_) {
            sway_ = -1;
            *why = "sway ended at once; see " + folder_ + "/sway.log";
            return false;
        }
        SleepMs(20);
    }
    // Also reached when the deadline passes with no IPC socket, since `socket` is only filled once
    // one appears.
    if (socket.empty()) {
        *why = "sway made no socket in time";
        return false;
    }
    // Process-wide: every later Spawn and StartSaver connects to this sway until Stop unsets
    // these.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    setenv("SWAYSOCK", ipc.c_str(), 1);
    // Ready once it answers on its IPC socket.
    while (NowMs() < deadline) {
        if (Message({"-t", "get_version"}) == 0) {
            return true;
        }
        SleepMs(20);
    }
    *why = "sway does not answer on its socket";
    return false;
}

void SwaySession::StopCompositor() {
    // Closing the write end gives the helper end of file; it is then waited for without a signal.
    if (inputLines_ >= 0) {
        close(inputLines_);
        inputLines_ = -1;
    }
    if (input_ > 0) {
        WaitExit(input_);
        input_ = -1;
    }
    if (sway_ > 0) {
        kill(sway_, SIGTERM);
        WaitExit(sway_);
        // -1 marks the child as gone, so Stop after StopCompositor (as in CompositorGone) does not
        // signal or wait again.
        sway_ = -1;
    }
}

void SwaySession::Stop() {
    StopCompositor();
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SWAYSOCK");
    unsetenv("XDG_RUNTIME_DIR");
    if (!folder_.empty()) {
        // Run as a tool so files the compositor made as nobody go too.
        RunTool({"rm", "-rf", folder_});
        folder_.clear();
    }
}

int SwaySession::Message(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"swaymsg"};
    args.insert(args.end(), words.begin(), words.end());
    const pid_t pid = Spawn(args, "/dev/null");
    // swaymsg's exit status, or -1 if it could not be started or ended by a signal.
    return pid > 0 ? WaitExit(pid) : -1;
}

bool SwaySession::Screenshot(const std::string& output, double scale, Picture* out) {
    const std::string path = folder_ + "/shot.ppm";
    char scaleText[32];
    // "%g" gives "1", "2" or "1.5"; grim scales the capture, so a 640x480 logical output at 1.5
    // yields a 960-pixel-wide picture.
    std::snprintf(scaleText, sizeof scaleText, "%g", scale);
    const pid_t pid =
        Spawn({"grim", "-t", "ppm", "-s", scaleText, "-o", output, path}, "/dev/null");
    if (pid <= 0 || WaitExit(pid) != 0) {
        return false;
    }
    // NOCTURO_KEEP_SHOTS=FOLDER keeps the last screenshot of each output and scale.
    if (const char* keep = std::getenv("NOCTURO_KEEP_SHOTS")) {
        // The copy is named like HEADLESS-1-1.5.ppm.
        RunTool({"cp", path, std::string(keep) + "/" + output + "-" + scaleText + ".ppm"});
    }
    return ReadPpm(path, out);
}

bool SwaySession::AddInput() {
    // A write to a dead helper then fails with EPIPE in Tell instead of killing the test program.
    signal(SIGPIPE, SIG_IGN);  // a helper that died fails the test, not the test program
    int fds[2];
    // Close-on-exec keeps the write end out of every child, so closing inputLines_ really gives
    // the helper end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    input_ =
        Spawn({NOCTURO_BINARY_DIR "/bin/wayland_virtual_input"}, folder_ + "/input.log", fds[0]);
    close(fds[0]);
    inputLines_ = fds[1];
    if (input_ < 0) {
        return false;
    }
    // The seat offers a pointer and a keyboard once the devices exist.
    SleepMs(300);
    // Zero from WNOHANG means the helper is still running after the fixed pause.
    return waitpid(input_, nullptr, WNOHANG) == 0;
}

void SwaySession::MovePointer(int dx, int dy) {
    // The helper's line format: "m dx dy", "b button", "k key".
    Tell("m " + std::to_string(dx) + " " + std::to_string(dy) + "\n");
}

void SwaySession::Click(int button) {
    Tell("b " + std::to_string(button) + "\n");
}

void SwaySession::Press(int key) {
    Tell("k " + std::to_string(key) + "\n");
}

void SwaySession::Tell(const std::string& line) {
    // After one failed write the pipe is closed and later calls do nothing.
    if (inputLines_ >= 0 && write(inputLines_, line.data(), line.size()) < 0) {
        close(inputLines_);
        inputLines_ = -1;
    }
}

MoonDisc FindMoon(const Picture& picture) {
    MoonDisc moon;
    // The row through the middle gives width and centreX, the middle column gives height and
    // centreY.
    LongestRun(picture, true, picture.height / 2, &moon.across, &moon.centreX);
    LongestRun(picture, false, picture.width / 2, &moon.down, &moon.centreY);
    return moon;
}

int FirstLineHeight(const Picture& picture) {
    // A row of text has a few bright pixels in the corner; a star's ray at
    // most a line one or two rows high, which is passed over.
    const int right = picture.width / 5, bottom = picture.height / 5;
    int first = -1, last = -1;
    for (int y = 0; y < bottom; ++y) {
        int bright = 0;
        for (int x = 0; x < right; ++x) {
            bright += IsBright(picture.At(x, y)) ? 1 : 0;
        }
        // A row counts when at least 4 of its pixels in the top-left fifth are bright.
        if (bright >= 4) {
            if (first < 0) {
                first = y;
            }
            last = y;
        } else if (first >= 0 && y - last >= 2) {
            if (last - first + 1 >= 4) {
                return last - first + 1;
            }
            first = -1;  // too thin for a line of text
        }
    }
    return 0;
}

int BrightPixels(const Picture& picture, double x0, double y0, double x1, double y1) {
    int count = 0;
    // Bounds are fractions of the size: 0.65..1 across and 0..0.1 down on 640x480 cover columns
    // 416..639 and rows 0..47.
    for (int y = static_cast<int>(y0 * picture.height); y < static_cast<int>(y1 * picture.height);
         ++y) {
        for (int x = static_cast<int>(x0 * picture.width); x < static_cast<int>(x1 * picture.width);
             ++x) {
            count += IsBright(picture.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

int StarSpots(const Picture& picture, const MoonDisc& moon) {
    // Bright pixels whose left and upper neighbours are sky start a spot;
    // the band between the overlay's corners, outside the Moon's disc.
    const double radius = std::max(moon.across, moon.down) / 2.0 + 4;
    int spots = 0;
    for (int y = picture.height / 6; y < picture.height * 5 / 6; ++y) {
        for (int x = 1; x < picture.width; ++x) {
            if (std::hypot(x - moon.centreX, y - moon.centreY) < radius) {
                continue;
            }
            // Requiring sky to the left and above counts each spot once, at its top-left pixel.
            if (IsBright(picture.At(x, y)) && IsSky(picture.At(x - 1, y)) &&
                IsSky(picture.At(x, y - 1))) {
                ++spots;
            }
        }
    }
    return spots;
}
