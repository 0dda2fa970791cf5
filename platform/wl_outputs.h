#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The compositor's outputs (monitors): each one's name, place and size in
// the compositor's logical space (xdg-output), its integer scale and its
// mode in pixels. Outputs are added and removed while running.

struct wl_output;
struct zxdg_output_v1;

struct WlOutput {
    uint32_t globalName = 0;  // the registry's name of the wl_output global
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;      // "HEADLESS-1", "DP-2"; empty when the compositor gives none
    int32_t x = 0, y = 0;  // logical position (wl_output's geometry without xdg-output)
    int32_t logicalWidth = 0, logicalHeight = 0;
    int32_t modeWidth = 0, modeHeight = 0;  // the current mode, in pixels
    int32_t transform = 0;                  // wl_output.transform
    int32_t scale = 1;                      // wl_output.scale
    bool ready = false;                     // everything above has been told
};

// Called when an output has been described completely for the first time,
// and after every later change.
using WlOutputHandler = void (*)(WlOutput* output);

// The handlers for outputs ready or changed and for outputs about to be
// removed (the record is freed after the call).
void WlOutputsSetHandlers(WlOutputHandler changed, WlOutputHandler removing);
// For the registry: binds a wl_output global and its xdg-output.
void WlOutputAdd(uint32_t globalName, uint32_t version);
// For the registry: removes the output with that global name, if any.
void WlOutputRemove(uint32_t globalName);
// Gives every output an xdg-output once the manager is bound (the registry
// may list outputs before it).
void WlOutputsBindLogical();
// Removes every output (at the end of a run).
void WlOutputsClear();
// Every output known now, in the order the registry named them.
std::vector<WlOutput*> WlOutputsAll();
// The output of a wl_output object, or null.
WlOutput* WlOutputFind(const wl_output* output);

// The scale from logical to device pixels as the output's mode shows it
// (mode width / logical width, 1.5 for a 1920-pixel mode shown as 1280
// logical pixels), or the integer scale when the sizes are not known.
double WlOutputModeScale(const WlOutput& output);
