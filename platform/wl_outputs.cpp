/*
 * Keeps one record per wl_output global and fills it from wl_output events and, where the
 * xdg-output manager is bound, from xdg-output's logical position and size. The registry drives
 * WlOutputAdd and WlOutputRemove. The listeners write into the WlOutput passed as their data
 * pointer, and Done decides when a record is complete, marks it ready and calls the changed
 * handler. Removal calls the removing handler while the record is still intact, then releases the
 * protocol objects and frees the record.
 */
#include "platform/wl_outputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/wl_display.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// Records live on the heap behind unique_ptr, so the raw pointers given to the listeners and
// handlers stay valid while the vector grows, until WlOutputRemove erases them.
std::vector<std::unique_ptr<WlOutput>> outputs;
WlOutputHandler changedHandler = nullptr;
WlOutputHandler removingHandler = nullptr;

// wl_output.done and, from xdg-output version 3 on, nothing of its own: the
// record is complete when the compositor says it is done and the logical
// size is known (or no xdg-output manager exists to tell it).
void Done(WlOutput* out) {
    // Example without xdg-output: a 3840x2160 mode, scale 2 and transform 1 (rotated) give a
    // logical width of 2160/2 = 1080 and a height of 3840/2 = 1920.
    if (out->logicalWidth <= 0 || out->logicalHeight <= 0) {
        if (out->xdgOutput != nullptr) {
            // Once the logical size has arrived it stays set, so every later done event skips this
            // block and goes straight to the handler.
            return;  // the logical size follows
        }
        // Without xdg-output: the mode in scaled pixels.
        const int32_t s = std::max(out->scale, 1);
        const bool turned = (out->transform & 1) != 0;
        out->logicalWidth = (turned ? out->modeHeight : out->modeWidth) / s;
        out->logicalHeight = (turned ? out->modeWidth : out->modeHeight) / s;
        // An unknown mode (0), or one smaller than the scale, divides to zero: the record stays
        // not ready.
        if (out->logicalWidth <= 0 || out->logicalHeight <= 0) {
            return;
        }
    }
    // The handler runs on every complete done, not only the first, which is how later changes
    // reach it.
    out->ready = true;
    if (changedHandler != nullptr) {
        changedHandler(out);
    }
}

void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
              const char*, int32_t transform) {
    auto* out = static_cast<WlOutput*>(data);
    // Transform is always stored, because Done and WlOutputModeScale swap width and height for odd
    // (quarter-turned) values.
    out->transform = transform;
    // The position in the compositor's space; xdg-output's logical one
    // takes its place where the compositor offers it.
    if (out->xdgOutput == nullptr) {
        out->x = x;
        out->y = y;
    }
}

void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // The compositor may list several modes; only the current one is kept.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        auto* out = static_cast<WlOutput*>(data);
        out->modeWidth = width;
        out->modeHeight = height;
    }
}

void OutputDone(void* data, wl_output*) {
    Done(static_cast<WlOutput*>(data));
}

void Scale(void* data, wl_output*, int32_t factor) {
    // Clamped to at least 1, so the divisions in Done never divide by zero.
    static_cast<WlOutput*>(data)->scale = std::max(factor, 1);
}

void Name(void* data, wl_output*, const char* name) {
    auto* out = static_cast<WlOutput*>(data);
    // Only the first wl_output name is kept, but XdgName overwrites it unconditionally, so
    // xdg-output's name wins whichever arrives first.
    if (out->name.empty() && name != nullptr) {
        out->name = name;
    }
}

void Description(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {Geometry, Mode, OutputDone, Scale, Name, Description};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* out = static_cast<WlOutput*>(data);
    out->x = x;
    out->y = y;
}

void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* out = static_cast<WlOutput*>(data);
    out->logicalWidth = width;
    out->logicalHeight = height;
}

void XdgDone(void* data, zxdg_output_v1* xdg) {
    // From version 3 on wl_output.done closes the description.
    if (zxdg_output_v1_get_version(xdg) < 3) {
        Done(static_cast<WlOutput*>(data));
    }
}

void XdgName(void* data, zxdg_output_v1*, const char* name) {
    if (name != nullptr) {
        static_cast<WlOutput*>(data)->name = name;
    }
}

void XdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {LogicalPosition, LogicalSize, XdgDone, XdgName,
                                                    XdgDescription};

// The xdg-output goes before the wl_output it describes; wl_output.release exists only from
// version 3, and older objects are just destroyed on the client side.
void Release(WlOutput* out) {
    if (out->xdgOutput != nullptr) {
        zxdg_output_v1_destroy(out->xdgOutput);
    }
    if (out->output != nullptr) {
        if (wl_output_get_version(out->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(out->output);
        } else {
            wl_output_destroy(out->output);
        }
    }
}

void BindLogical(WlOutput* out) {
    // The null check makes a second call harmless, since WlOutputsBindLogical may run over outputs
    // already given one in WlOutputAdd.
    if (wlClient.xdgOutputManager != nullptr && out->xdgOutput == nullptr) {
        out->xdgOutput =
            zxdg_output_manager_v1_get_xdg_output(wlClient.xdgOutputManager, out->output);
        zxdg_output_v1_add_listener(out->xdgOutput, &kXdgOutputListener, out);
    }
}

}  // namespace

void WlOutputsSetHandlers(WlOutputHandler changed, WlOutputHandler removing) {
    changedHandler = changed;
    removingHandler = removing;
}

void WlOutputAdd(uint32_t globalName, uint32_t version) {
    auto out = std::make_unique<WlOutput>();
    out->globalName = globalName;
    out->output = static_cast<wl_output*>(wl_registry_bind(
        wlClient.registry, globalName, &wl_output_interface, std::min(version, 4u)));
    wl_output_add_listener(out->output, &kOutputListener, out.get());
    // Does nothing if the manager is not bound yet; WlOutputsBindLogical catches up later.
    BindLogical(out.get());
    outputs.push_back(std::move(out));
}

void WlOutputRemove(uint32_t globalName) {
    auto found = std::find_if(outputs.begin(), outputs.end(),
                              [&](const auto& o) { return o->globalName == globalName; });
    if (found == outputs.end()) {
        return;
    }
    if (removingHandler != nullptr) {
        removingHandler(found->get());
    }
    Release(found->get());
    outputs.erase(found);
}

void WlOutputsBindLogical() {
    for (const auto& o : outputs) {
        BindLogical(o.get());
    }
}

void WlOutputsClear() {
    // Each call erases the last record by its name, so the loop ends and the removing handler runs
    // for every output.
    while (!outputs.empty()) {
        WlOutputRemove(outputs.back()->globalName);
    }
}

std::vector<WlOutput*> WlOutputsAll() {
    std::vector<WlOutput*> all;
    for (const auto& o : outputs) {
        all.push_back(o.get());
    }
    return all;
}

WlOutput* WlOutputFind(const wl_output* output) {
    for (const auto& o : outputs) {
        if (o->output == output) {
            return o.get();
        }
    }
    return nullptr;
}

// Example: transform 1, a 2560x1440 mode and a logical width of 960 use the 1440 side: 1440 / 960
// = 1.5. When either size is still zero, the integer scale is returned instead.
double WlOutputModeScale(const WlOutput& output) {
    const bool turned = (output.transform & 1) != 0;
    const int32_t across = turned ? output.modeHeight : output.modeWidth;
    if (across > 0 && output.logicalWidth > 0) {
        return static_cast<double>(across) / output.logicalWidth;
    }
    return output.scale;
}
