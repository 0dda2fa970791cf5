#pragma once

#include <cstdint>

// The connection to the Wayland compositor and the globals the saver binds
// once: the compositor, the layer shell, xdg-output, the viewporter and the
// fractional-scale manager. Outputs and seats come and go while running;
// their globals are handed to the handlers the caller registers.

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

struct WlGlobalHandlers {
    void (*outputAdded)(uint32_t name, uint32_t version) = nullptr;
    void (*seatAdded)(uint32_t name, uint32_t version) = nullptr;
    // Any global withdrawn (an output unplugged, a seat gone).
    void (*globalRemoved)(uint32_t name) = nullptr;
};

struct WlClient {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
    WlGlobalHandlers handlers;
};

// The process's one connection (empty before WlConnect and after WlDisconnect).
extern WlClient wlClient;

// Connects to the compositor WAYLAND_DISPLAY names and binds the globals;
// false when there is none to connect to or it lacks wl_compositor. With a
// timeout (milliseconds), also false when the compositor does not answer in
// that time; without one (-1) it waits for the answer.
bool WlConnect(const WlGlobalHandlers& handlers, int timeoutMs = -1);
// Destroys the bound globals and closes the connection.
void WlDisconnect();

// Sends what is buffered; false once the connection is broken.
bool WlFlush();
// Handles the events already read; false once the connection is broken.
bool WlDispatchPending();
// Reads what has arrived on the connection without waiting and handles it.
bool WlReadAndDispatch();
// The connection's file descriptor, to wait on with poll.
int WlFd();
// Waits until the compositor has handled every request sent so far and
// its answers are handled; false once the connection is broken.
bool WlRoundtrip();
// The same within a time (milliseconds; -1 waits as long as it takes):
// false also when the compositor has not answered by then.
bool WlRoundtripWithin(int timeoutMs);
