/*
 * Wraps GIO's blocking D-Bus calls so that a failure comes back as null with one readable line in
 * the caller's string, and the GError is freed here.
 */
#include "platform/dbus_call.h"

GDBusConnection* DBusSessionBus(std::string* error) {
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (bus == nullptr) {
        *error = std::string("no session bus (") +
                 (failure != nullptr ? failure->message : "unknown reason") + ")";
        g_clear_error(&failure);
    }
    return bus;
}

GVariant* DBusCall(GDBusConnection* bus, const char* service, const char* path,
                   const char* interface, const char* method, GVariant* parameters,
                   const GVariantType* replyType, std::string* error) {
    GError* failure = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, service, path, interface, method, parameters, replyType,
                                    G_DBUS_CALL_FLAGS_NONE, kDBusCallTimeoutMs, nullptr, &failure);
    if (reply == nullptr) {
        if (failure != nullptr) {
            // Takes the remote error's D-Bus name off the message, so the line shows only its
            // text.
            g_dbus_error_strip_remote_error(failure);
        }
        *error = std::string(method) +
                 " failed: " + (failure != nullptr ? failure->message : "no reply");
        g_clear_error(&failure);
    }
    return reply;
}
