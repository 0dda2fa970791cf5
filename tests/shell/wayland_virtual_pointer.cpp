// A pointer device for a headless compositor, which has none: it creates a
// virtual pointer (zwlr_virtual_pointer_manager_v1), so that the seat offers
// a pointer to clients, and drives it by the lines read from standard input:
// "m DX DY" moves it, "b CODE" presses and releases a button (evdev code).
// Prints "ready" once the device exists; ends at the end of its input.

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The two interfaces, written out here for the four requests used: the
// opcodes are the protocol's (motion 0, button 2, frame 4, destroy 8;
// create_virtual_pointer 0, destroy 1).
extern const wl_interface kVirtualPointer;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},   {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},       {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9,
                                      kPointerRequests,          0, nullptr};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManager = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

wl_proxy* manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, kManager.name) == 0) {
        manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kListener = {Global, GlobalRemove};

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("no Wayland display\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, nullptr);
    wl_display_roundtrip(display);
    if (manager == nullptr) {
        std::fputs("the compositor has no virtual pointers\n", stderr);
        return 1;
    }
    wl_proxy* pointer =
        wl_proxy_marshal_constructor(manager, 0, &kVirtualPointer, nullptr, nullptr);
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    uint32_t time = 0;
    char what = 0;
    while (std::scanf(" %c", &what) == 1) {
        time += 16;
        double dx = 0, dy = 0;
        unsigned button = 0;
        if (what == 'm' && std::scanf("%lf %lf", &dx, &dy) == 2) {
            wl_proxy_marshal(pointer, 0, time, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            wl_proxy_marshal(pointer, 4);
        } else if (what == 'b' && std::scanf("%u", &button) == 1) {
            for (uint32_t state : {1u, 0u}) {
                wl_proxy_marshal(pointer, 2, time, button, state);
                wl_proxy_marshal(pointer, 4);
            }
        } else {
            break;
        }
        wl_display_roundtrip(display);
    }
    wl_proxy_marshal(pointer, 8);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(manager, 1);
    wl_proxy_destroy(manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
