#include "platform/wayland_outputs.h"

#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

constexpr int kTimeoutMs = 3000;
constexpr uint32_t kOutputVersion = 4;  // the first with the output's name

struct Output {
    wl_output* proxy = nullptr;
    BackgroundPicture picture;
    int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

struct Registry {
    std::vector<std::unique_ptr<Output>> outputs;
};

void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                const char*, const char*, int32_t transform) {
    Output* output = static_cast<Output*>(data);
    output->picture.x = x;
    output->picture.y = y;
    output->transform = transform;
}

void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        Output* output = static_cast<Output*>(data);
        output->picture.width = width;
        output->picture.height = height;
    }
}

void OnDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t) {}
void OnName(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->picture.monitor = name != nullptr ? name : "";
}
void OnDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone,
                                            OnScale,    OnName, OnDescription};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    if (std::strcmp(interface, wl_output_interface.name) != 0) {
        return;
    }
    auto output = std::make_unique<Output>();
    output->proxy = static_cast<wl_output*>(wl_registry_bind(
        registry, name, &wl_output_interface, version < kOutputVersion ? version : kOutputVersion));
    wl_output_add_listener(output->proxy, &kOutputListener, output.get());
    static_cast<Registry*>(data)->outputs.push_back(std::move(output));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnSyncDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kSyncListener = {OnSyncDone};

// wl_display_roundtrip with a deadline: false when the compositor does not
// answer in time or the connection fails.
bool Roundtrip(wl_display* display) {
    bool done = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kSyncListener, &done);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (!done) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                break;
            }
        }
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            break;
        }
    }
    if (!done) {
        wl_callback_destroy(callback);
    }
    return done;
}

}  // namespace

std::vector<BackgroundPicture> WaylandListOutputs(std::string* error) {
    std::vector<BackgroundPicture> list;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        *error = "cannot connect to the Wayland compositor (is WAYLAND_DISPLAY set?)";
        return list;
    }
    Registry registry;
    wl_registry* globals = wl_display_get_registry(display);
    wl_registry_add_listener(globals, &kRegistryListener, &registry);
    // The first answer names the outputs, the second brings their events.
    if (!Roundtrip(display) || !Roundtrip(display)) {
        *error = "the Wayland compositor did not answer";
    } else {
        for (const auto& output : registry.outputs) {
            BackgroundPicture picture = output->picture;
            if (output->transform == WL_OUTPUT_TRANSFORM_90 ||
                output->transform == WL_OUTPUT_TRANSFORM_270 ||
                output->transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 ||
                output->transform == WL_OUTPUT_TRANSFORM_FLIPPED_270) {
                std::swap(picture.width, picture.height);
            }
            if (picture.width > 0 && picture.height > 0) {
                list.push_back(picture);
            }
        }
    }
    for (const auto& output : registry.outputs) {
        if (wl_output_get_version(output->proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output->proxy);
        } else {
            wl_output_destroy(output->proxy);
        }
    }
    wl_registry_destroy(globals);
    wl_display_disconnect(display);
    return list;
}
