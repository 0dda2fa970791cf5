#pragma once

#include <cstdint>

// The seat's keyboard and pointer, turned into the messages a window
// procedure reads: WM_KEYDOWN, WM_LBUTTONDOWN / WM_RBUTTONDOWN /
// WM_MBUTTONDOWN and WM_MOUSEMOVE, queued for the layer surface under them.
// The pointer's position is kept in the compositor's logical space, one
// space across all outputs.

// For the registry: binds the seat (the first one offered).
void WlInputAddSeat(uint32_t globalName, uint32_t version);
// For the registry: forgets the seat if it is the one withdrawn.
void WlInputRemoveSeat(uint32_t globalName);
// Releases the seat and its devices.
void WlInputRelease();

struct WlLayerWindow;
// Forgets a surface about to be destroyed (no input is queued for it after).
void WlInputForgetWindow(const WlLayerWindow* window);

// Whether the pointer is hidden over the surfaces (the saver hides it).
void WlInputHidePointer(bool hide);
// The pointer's position in logical pixels of the whole desktop; false
// until it has entered one of the surfaces.
bool WlInputPointerPosition(int* x, int* y);
// Called the first time the pointer's position becomes known (it entered
// a surface); null for none.
void WlInputSetPointerFound(void (*found)(int x, int y));
