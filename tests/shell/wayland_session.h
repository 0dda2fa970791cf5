#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A real headless sway for the Wayland tests (or weston, for a compositor
// without the layer shell): run as `nobody` when the tests run as root (sway
// refuses root), with a private XDG_RUNTIME_DIR and HOME in a temporary
// folder, no input devices and the pixman renderer. While it
// runs, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK of this process name
// it, so that the saver, swaymsg and grim started by the tests find it.

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                    3];
    }
};

class SwaySession {
  public:
    // Why sway cannot run here (not installed), or empty.
    static std::string MissingReason();
    static bool HasWeston();
    // Starts sway with HEADLESS-1 at `resolution` ("640x480"); false, with
    // the reason in *why, when it does not come up.
    bool Start(const std::string& resolution, std::string* why);
    // Starts a compositor without the layer shell instead (weston's headless
    // back end), as GNOME is; false, with the reason, when there is none.
    bool StartWithoutLayerShell(std::string* why);
    // Ends sway (and the input helper) and removes the temporary folder.
    void Stop();
    // Ends sway alone, as a compositor that goes away; the folder stays.
    void StopCompositor();
    ~SwaySession() { Stop(); }

    // swaymsg with these words; its exit status.
    int Message(const std::vector<std::string>& words);
    // A screenshot of one output with grim, at `scale` image pixels per
    // logical pixel; false when grim fails.
    bool Screenshot(const std::string& output, double scale, Picture* out);
    // Starts the virtual input helper (the headless seat has no pointer and
    // no keyboard otherwise), driven by MovePointer, Click and Press.
    bool AddInput();
    void MovePointer(int dx, int dy);
    // Presses and releases a button (an evdev code, 0x110 the left one).
    void Click(int button);
    // Presses and releases a key (an evdev code, 57 the space bar).
    void Press(int key);

    const std::string& Folder() const { return folder_; }

  private:
    bool PrepareFolder(std::string* why);
    // The compositor's command line: as nobody when running as root, in
    // the private runtime folder and home.
    std::vector<std::string> CompositorCommand(const std::vector<std::string>& command);
    void Tell(const std::string& line);  // a line to the input helper

    std::string folder_;
    pid_t sway_ = -1;
    pid_t input_ = -1;
    int inputLines_ = -1;
};

// The saver's picture checks, on a screenshot in image pixels.
// The Moon: the longest run of non-sky pixels across the middle row and the
// middle column, in pixels, and where they sit.
struct MoonDisc {
    int across = 0, down = 0;
    double centreX = 0, centreY = 0;
};
MoonDisc FindMoon(const Picture& picture);
// The height in rows of the overlay's first line of text in the top-left
// corner (from the first row with bright pixels to the first two rows without).
int FirstLineHeight(const Picture& picture);
// Bright pixels in a box of the picture (fractions of its size).
int BrightPixels(const Picture& picture, double x0, double y0, double x1, double y1);
// Small bright spots in the sky beside the Moon (stars).
int StarSpots(const Picture& picture, const MoonDisc& moon);
