/*
 * Makes one wlr-layer-shell surface per output, anchored to all four edges, and keeps what the
 * compositor says about it in WlLayerWindow's fields. The listeners only set fields: the
 * configured size, configured, closed, preferredScale and frameDue. The drawing side reads them:
 * it sizes its buffer with WlLayerWindowBufferSize, calls WlLayerWindowApplyScale before a commit,
 * and calls WlLayerWindowRequestFrame to arm the next frameDue. The scale is chosen in order:
 * fractional-scale's preference, then the output's mode-to-logical ratio, then its integer scale,
 * limited to a sane range.
 */
#include "platform/wl_window.h"

#include <wayland-client.h>

#include <cmath>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wl_display.h"
#include "platform/wl_layer_shell.h"
#include "platform/wl_outputs.h"
#include "viewporter-client-protocol.h"

namespace {

// fractional-scale-v1 gives the scale in 120ths.
constexpr double kFractionalScaleDenominator = 120.0;

// The configure is acknowledged at once; the new size applies to the buffer attached with the next
// commit.
void Configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
               uint32_t height) {
    auto* window = static_cast<WlLayerWindow*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    // Anchored to all four edges the size is the output's; a zero would be
    // the client's choice, which a full-output surface never has.
    if (width > 0 && height > 0) {
        window->width = static_cast<int32_t>(width);
        window->height = static_cast<int32_t>(height);
    } else if (window->output != nullptr) {
        // This fallback may still be zero if the output has not been described yet.
        window->width = window->output->logicalWidth;
        window->height = window->output->logicalHeight;
    }
    window->configured = true;
    // Marking a frame due makes the next tick draw at the new size, including the very first
    // frame.
    window->frameDue = true;
}

// Only flagged here; destroying the window is left to whoever reads closed.
void Closed(void* data, zwlr_layer_surface_v1*) {
    static_cast<WlLayerWindow*>(data)->closed = true;
}

const zwlr_layer_surface_v1_listener kLayerListener = {Configure, Closed};

void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* window = static_cast<WlLayerWindow*>(data);
    // Example: 180 gives 180 / 120 = 1.5.
    window->preferredScale = scale / kFractionalScaleDenominator;
    window->frameDue = true;
}

const wp_fractional_scale_v1_listener kFractionalListener = {PreferredScale};

// A frame callback fires once, so it is destroyed and cleared here; that lets
// WlLayerWindowRequestFrame ask for a new one.
void FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* window = static_cast<WlLayerWindow*>(data);
    wl_callback_destroy(callback);
    window->frameCallback = nullptr;
    window->frameDue = true;
}

const wl_callback_listener kFrameListener = {FrameDone};

// Tolerance 1e-3: 1.0004 counts as whole, 1.25 does not.
bool IsWhole(double scale) {
    return std::fabs(scale - std::round(scale)) < 1e-3;
}

}  // namespace

// Returns null if the layer shell, the compositor or the output is missing. Otherwise the window
// is heap-allocated and belongs to the caller until WlLayerWindowDestroy.
WlLayerWindow* WlLayerWindowCreate(WlOutput* output, WlLayer layer, uint32_t hwnd) {
    if (wlClient.layerShell == nullptr || wlClient.compositor == nullptr || output == nullptr) {
        return nullptr;
    }
    auto* window = new WlLayerWindow;
    window->hwnd = hwnd;
    window->output = output;
    window->surface = wl_compositor_create_surface(wlClient.compositor);
    // Lets code that holds only the wl_surface find its window.
    wl_surface_set_user_data(window->surface, window);
    const bool overlay = layer == WlLayer::kOverlay;
    window->layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        wlClient.layerShell, window->surface, output->output,
        overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        overlay ? "nocturo-saver" : "nocturo-background");
    zwlr_layer_surface_v1_add_listener(window->layerSurface, &kLayerListener, window);
    zwlr_layer_surface_v1_set_anchor(window->layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1: drawn under (or over) the panels too, without moving them.
    zwlr_layer_surface_v1_set_exclusive_zone(window->layerSurface, -1);
    // A size of 0,0 together with all four anchors leaves the size to the compositor, which sends
    // the output's size in the configure.
    zwlr_layer_surface_v1_set_size(window->layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        window->layerSurface, overlay ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                      : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // The viewport is optional; without it a fractional scale is rounded up to a whole buffer
    // scale.
    if (wlClient.viewporter != nullptr) {
        window->viewport = wp_viewporter_get_viewport(wlClient.viewporter, window->surface);
    }
    if (wlClient.fractionalScaleManager != nullptr) {
        window->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
            wlClient.fractionalScaleManager, window->surface);
        wp_fractional_scale_v1_add_listener(window->fractionalScale, &kFractionalListener, window);
    }
    // The first commit carries no buffer: it asks for the first configure.
    wl_surface_commit(window->surface);
    return window;
}

void WlLayerWindowDestroy(WlLayerWindow* window) {
    if (window == nullptr) {
        return;
    }
    // Every object built on the surface is destroyed before the wl_surface itself, and the frame
    // callback is destroyed so it can never call back into the deleted window.
    if (window->frameCallback != nullptr) {
        wl_callback_destroy(window->frameCallback);
    }
    if (window->fractionalScale != nullptr) {
        wp_fractional_scale_v1_destroy(window->fractionalScale);
    }
    if (window->viewport != nullptr) {
        wp_viewport_destroy(window->viewport);
    }
    if (window->layerSurface != nullptr) {
        zwlr_layer_surface_v1_destroy(window->layerSurface);
    }
    if (window->surface != nullptr) {
        wl_surface_destroy(window->surface);
    }
    delete window;
}

// Example: with no preference, a 2560 mode over 1707 logical pixels gives about 1.4997. With a
// viewport the result is {1.4997, true}. Without one it becomes output->scale, say 2, giving {2,
// false}.
WlSurfaceScale WlLayerWindowScale(const WlLayerWindow& window) {
    double factor = window.preferredScale;
    if (factor <= 0.0 && window.output != nullptr) {
        factor = WlOutputModeScale(*window.output);
        // A mode scale that is no whole number counts only where the
        // viewporter can show it; otherwise the output's integer scale.
        if (!IsWhole(factor) && window.viewport == nullptr) {
            factor = window.output->scale;
        }
    }
    // Written as !(>=) so that a NaN is also replaced by 1; the factors kept lie between 1/120 and
    // 16.
    if (!(factor >= 1.0 / kFractionalScaleDenominator) || factor > 16.0) {
        factor = 1.0;
    }
    if (IsWhole(factor)) {
        // Rounding removes small errors, e.g. 1.9996 becomes 2.
        return {std::round(factor), false};
    }
    // Reached only by a fractional preference with no viewport: 1.25 becomes 2.
    if (window.viewport == nullptr) {
        return {std::ceil(factor), false};  // the compositor scales it down
    }
    return {factor, true};
}

// Example: 1280x800 at 1.5 gives 1920x1200; lround rounds halves away from zero, so 1707 * 1.5 =
// 2560.5 gives 2561.
void WlLayerWindowBufferSize(const WlLayerWindow& window, int32_t* width, int32_t* height) {
    const WlSurfaceScale scale = WlLayerWindowScale(window);
    *width = static_cast<int32_t>(std::lround(window.width * scale.factor));
    *height = static_cast<int32_t>(std::lround(window.height * scale.factor));
}

void WlLayerWindowApplyScale(WlLayerWindow* window) {
    // The sky covers the whole surface: nothing under it needs drawing.
    if (window->opaqueWidth != window->width || window->opaqueHeight != window->height) {
        wl_region* region = wl_compositor_create_region(wlClient.compositor);
        wl_region_add(region, 0, 0, window->width, window->height);
        wl_surface_set_opaque_region(window->surface, region);
        wl_region_destroy(region);
        window->opaqueWidth = window->width;
        window->opaqueHeight = window->height;
    }
    const WlSurfaceScale scale = WlLayerWindowScale(*window);
    if (scale.fractional) {
        // Fractional: the buffer is drawn at 1:1 and the viewport scales it to the logical size,
        // so a 1920-pixel buffer shows in 1280 logical pixels.
        wl_surface_set_buffer_scale(window->surface, 1);
        wp_viewport_set_destination(window->viewport, window->width, window->height);
        return;
    }
    if (window->viewport != nullptr) {
        // -1,-1 unsets any destination left from an earlier fractional scale, so the buffer scale
        // alone maps the buffer.
        wp_viewport_set_destination(window->viewport, -1, -1);
    }
    wl_surface_set_buffer_scale(window->surface, static_cast<int32_t>(scale.factor));
}

void WlLayerWindowRequestFrame(WlLayerWindow* window) {
    // frameDue is cleared even when a callback is already pending; that pending callback sets it
    // again when it arrives.
    window->frameDue = false;
    if (window->frameCallback != nullptr) {
        return;
    }
    window->frameCallback = wl_surface_frame(window->surface);
    wl_callback_add_listener(window->frameCallback, &kFrameListener, window);
}
