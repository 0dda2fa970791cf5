#pragma once

#include <cstdint>

// One layer surface (wlr-layer-shell) covering one output: on the
// background layer under the desktop's windows, or on the overlay layer
// above everything with the keyboard. Its size is the one the compositor's
// last configure named, in logical pixels; the buffer is that size times
// the scale.

struct wl_callback;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;
struct WlOutput;

enum class WlLayer {
    kBackground,  // the desktop's background, no keyboard
    kOverlay,     // over every window, with the keyboard to itself
};

struct WlLayerWindow {
    uint32_t hwnd = 0;           // the handle the shell and the scene know it by
    WlOutput* output = nullptr;  // null once the output is gone
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    wl_callback* frameCallback = nullptr;
    int32_t width = 0, height = 0;  // logical pixels, from the last configure
    bool configured = false;        // a configure arrived and was acknowledged
    bool closed = false;            // the compositor withdrew the surface
    // The compositor asked for a frame (its frame callback came, or a
    // configure changed the surface): the next tick draws one.
    bool frameDue = false;
    // The scale fractional-scale-v1 prefers for the surface, 0 until told.
    double preferredScale = 0.0;
    int32_t opaqueWidth = 0, opaqueHeight = 0;  // the opaque region told
};

// How a surface's buffer maps to its logical size.
struct WlSurfaceScale {
    double factor = 1.0;      // buffer pixels per logical pixel
    bool fractional = false;  // through the viewporter, else wl_surface.set_buffer_scale
};

// Makes the layer surface for an output (null when the compositor has no
// layer shell); its first configure arrives later.
WlLayerWindow* WlLayerWindowCreate(WlOutput* output, WlLayer layer, uint32_t hwnd);
// Destroys the surface and its objects; the caller released its EGL surface first.
void WlLayerWindowDestroy(WlLayerWindow* window);

// The scale the surface is drawn at: fractional-scale-v1's preference, else
// the output's mode against its logical size (fractional where the
// viewporter can show it), else the output's integer scale.
WlSurfaceScale WlLayerWindowScale(const WlLayerWindow& window);
// The buffer's size for the configured size and the scale.
void WlLayerWindowBufferSize(const WlLayerWindow& window, int32_t* width, int32_t* height);
// Tells the compositor how the next buffer maps to the surface (buffer
// scale or viewport destination) and that all of it is opaque; takes
// effect with the next commit.
void WlLayerWindowApplyScale(WlLayerWindow* window);
// Asks for a frame callback with the next commit; frameDue is set when it comes.
void WlLayerWindowRequestFrame(WlLayerWindow* window);
