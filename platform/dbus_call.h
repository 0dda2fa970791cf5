#pragma once

// Method calls on the session bus that never wait longer than a few seconds.

#include <gio/gio.h>

#include <string>

// The time a desktop's service has to answer one call.
constexpr int kDBusCallTimeoutMs = 3000;

// The session bus, or null with the reason in `error`.
GDBusConnection* DBusSessionBus(std::string* error);

// Calls a method and returns its reply (to be unreffed), or null with the
// failure as one line in `error`. `parameters` is consumed when floating.
GVariant* DBusCall(GDBusConnection* bus, const char* service, const char* path,
                   const char* interface, const char* method, GVariant* parameters,
                   const GVariantType* replyType, std::string* error);
