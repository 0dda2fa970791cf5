/*
 * Holds the process's single Wayland connection in wlClient and binds each global the registry
 * announces, at the version wanted here or the lower one offered. Outputs and seats are not bound
 * here but handed to the caller's handlers. WlConnect needs two round trips: the first delivers
 * the globals, the second the first events of the objects bound while handling them.
 * WlRoundtripWithin puts a deadline on a sync round trip by driving libwayland's prepare_read and
 * read_events steps around poll.
 */
#include "platform/wl_display.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wl_layer_shell.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

// Shared with the other Wayland files; WlDisconnect resets it to all null.
WlClient wlClient;

namespace {

// The versions this client was written against; a compositor offering less
// is used at its own version.
constexpr uint32_t kCompositorVersion = 4;
constexpr uint32_t kLayerShellVersion = 4;
constexpr uint32_t kXdgOutputVersion = 3;

uint32_t Lower(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    // Binds at the lower of the two versions: a compositor offering layer shell 5 gets a version-4
    // proxy, while one offering 2 gets version 2.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, Lower(offered, wanted)));
}

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        wlClient.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                                  kCompositorVersion);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        wlClient.layerShell = Bind<zwlr_layer_shell_v1>(
            registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        wlClient.xdgOutputManager = Bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        wlClient.viewporter =
            Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        wlClient.fractionalScaleManager = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Output and seat globals are left to the handlers; with a null handler they stay unbound.
        if (wlClient.handlers.outputAdded != nullptr) {
            wlClient.handlers.outputAdded(name, version);
        }
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        if (wlClient.handlers.seatAdded != nullptr) {
            wlClient.handlers.seatAdded(name, version);
        }
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t name) {
    if (wlClient.handlers.globalRemoved != nullptr) {
        wlClient.handlers.globalRemoved(name);
    }
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// data points at a bool on WlRoundtripWithin's stack; that function destroys the callback before
// it returns.
void SyncDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kSyncListener = {SyncDone};

}  // namespace

bool WlConnect(const WlGlobalHandlers& handlers, int timeoutMs) {
    // Any earlier connection is dropped first, so a second WlConnect still leaves a single
    // connection.
    WlDisconnect();
    wlClient.display = wl_display_connect(nullptr);
    if (wlClient.display == nullptr) {
        return false;
    }
    // Handlers are stored before the listener is added, because Global reads them as soon as the
    // registry's events are dispatched.
    wlClient.handlers = handlers;
    wlClient.registry = wl_display_get_registry(wlClient.display);
    wl_registry_add_listener(wlClient.registry, &kRegistryListener, nullptr);
    // The globals, then the first events of the objects bound meanwhile
    // (the outputs' names and sizes).
    if (!WlRoundtripWithin(timeoutMs) || wlClient.compositor == nullptr ||
        !WlRoundtripWithin(timeoutMs)) {
        WlDisconnect();
        return false;
    }
    return true;
}

void WlDisconnect() {
    if (wlClient.display == nullptr) {
        wlClient = WlClient{};
        return;
    }
    if (wlClient.fractionalScaleManager != nullptr) {
        wp_fractional_scale_manager_v1_destroy(wlClient.fractionalScaleManager);
    }
    if (wlClient.viewporter != nullptr) {
        wp_viewporter_destroy(wlClient.viewporter);
    }
    if (wlClient.xdgOutputManager != nullptr) {
        zxdg_output_manager_v1_destroy(wlClient.xdgOutputManager);
    }
    if (wlClient.layerShell != nullptr) {
        // The layer shell's destroy request exists from version 3; an older proxy is only freed on
        // the client side.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wlClient.layerShell)) >= 3) {
            zwlr_layer_shell_v1_destroy(wlClient.layerShell);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(wlClient.layerShell));
        }
    }
    if (wlClient.compositor != nullptr) {
        wl_compositor_destroy(wlClient.compositor);
    }
    if (wlClient.registry != nullptr) {
        wl_registry_destroy(wlClient.registry);
    }
    // Flushed so that the destroy requests reach the compositor before the socket closes.
    wl_display_flush(wlClient.display);
    wl_display_disconnect(wlClient.display);
    wlClient = WlClient{};
}

bool WlFlush() {
    if (wlClient.display == nullptr) {
        return false;
    }
    // A full socket buffer (EAGAIN) is sent on the next flush.
    return wl_display_flush(wlClient.display) >= 0 || errno == EAGAIN;
}

bool WlDispatchPending() {
    return wlClient.display != nullptr && wl_display_dispatch_pending(wlClient.display) >= 0;
}

bool WlReadAndDispatch() {
    if (wlClient.display == nullptr) {
        return false;
    }
    // prepare_read fails while events are still queued; those must be dispatched before this
    // thread may read.
    while (wl_display_prepare_read(wlClient.display) != 0) {
        if (wl_display_dispatch_pending(wlClient.display) < 0) {
            return false;
        }
    }
    // EAGAIN means nothing had arrived, which is not an error here.
    if (wl_display_read_events(wlClient.display) < 0 && errno != EAGAIN) {
        return false;
    }
    return wl_display_dispatch_pending(wlClient.display) >= 0;
}

int WlFd() {
    return wlClient.display != nullptr ? wl_display_get_fd(wlClient.display) : -1;
}

bool WlRoundtrip() {
    return wlClient.display != nullptr && wl_display_roundtrip(wlClient.display) >= 0;
}

bool WlRoundtripWithin(int timeoutMs) {
    if (timeoutMs < 0) {
        return WlRoundtrip();
    }
    wl_display* display = wlClient.display;
    if (display == nullptr) {
        return false;
    }
    // SyncDone sets done when the compositor answers the sync request, which comes only after it
    // has handled every earlier request.
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool broken = false;
    while (!done && !broken) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                broken = true;
                break;
            }
        }
        // Dispatching the queued events may already have delivered the answer; the read intent is
        // then cancelled, since no read follows.
        if (broken || done) {
            if (!broken) {
                wl_display_cancel_read(display);
            }
            break;
        }
        // Flushed before polling so that the sync request itself is sent.
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        // If the deadline has passed, or poll timed out or failed, the read intent is cancelled
        // and done stays false.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            broken = true;
        }
    }
    // Destroyed in every case, so an answer arriving after a timeout can no longer write to done.
    wl_callback_destroy(callback);
    return done;
}
