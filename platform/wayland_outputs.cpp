#include "platform/wayland_outputs.h"

#include "platform/wl_display.h"
#include "platform/wl_outputs.h"

namespace {

// The compositor gets this long to answer each round trip.
constexpr int kTimeoutMs = 3000;

}  // namespace

std::vector<BackgroundPicture> WaylandListOutputs(std::string* error) {
    std::vector<BackgroundPicture> list;
    // The Wayland back end's own connection and output records: the outputs
    // are bound (with xdg-output where offered) as the saver binds them.
    WlGlobalHandlers handlers;
    handlers.outputAdded = WlOutputAdd;
    handlers.globalRemoved = WlOutputRemove;
    WlOutputsSetHandlers(nullptr, nullptr);
    if (!WlConnect(handlers, kTimeoutMs)) {
        *error = "cannot connect to the Wayland compositor (is WAYLAND_DISPLAY set?)";
        return list;
    }
    // Outputs named before the xdg-output manager get their logical records
    // now; one more answer brings those records' events.
    WlOutputsBindLogical();
    if (!WlRoundtripWithin(kTimeoutMs)) {
        *error = "the Wayland compositor did not answer";
    } else {
        for (const WlOutput* output : WlOutputsAll()) {
            // The picture in the output's pixels: its current mode, turned
            // as the output is turned.
            const bool turned = (output->transform & 1) != 0;
            BackgroundPicture picture;
            picture.monitor = output->name;
            picture.x = output->x;
            picture.y = output->y;
            picture.width = turned ? output->modeHeight : output->modeWidth;
            picture.height = turned ? output->modeWidth : output->modeHeight;
            if (picture.width > 0 && picture.height > 0) {
                list.push_back(picture);
            }
        }
    }
    WlOutputsClear();
    WlDisconnect();
    return list;
}
