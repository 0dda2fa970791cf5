#include "platform/gsettings_background.h"

#include <gio/gio.h>

#include <memory>

#include "platform/dbus_call.h"

namespace {

struct SchemaKeys {
    const char* schema;
    const char* pictureKeys[2];  // the picture's keys; the second may be absent from older schemas
    bool uri;                    // the keys hold file URIs, not paths
};

SchemaKeys KeysOf(GSettingsDesktop desktop) {
    switch (desktop) {
        case kGSettingsCinnamon:
            return {"org.cinnamon.desktop.background", {"picture-uri", nullptr}, true};
        case kGSettingsMate:
            return {"org.mate.background", {"picture-filename", nullptr}, false};
        case kGSettingsGnome:
        default:
            return {"org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true};
    }
}

constexpr char kOptionsKey[] = "picture-options";

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};

// The schema, or null with the reason: g_settings_new aborts the process on
// a schema that is not installed, so it is looked up first.
GSettingsSchema* LookUpSchema(const char* name, std::string* error) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, name, TRUE) : nullptr;
    if (schema == nullptr) {
        *error = std::string("the settings schema ") + name + " is not installed";
    }
    return schema;
}

// dconf writes go to its service over the session bus; without one they are
// lost with only a warning, and a service that does not answer would hold
// g_settings_sync for the bus's own long timeout. So the service is asked
// first, with the program's short one (the bus starts it when needed).
bool DconfReachable(std::string* error) {
    GDBusConnection* bus = DBusSessionBus(error);
    if (bus == nullptr) {
        return false;
    }
    std::string failure;
    GVariant* reply = DBusCall(bus, "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user",
                               "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, &failure);
    g_object_unref(bus);
    if (reply == nullptr) {
        *error = "the settings service dconf does not answer (" + failure + ")";
        return false;
    }
    g_variant_unref(reply);
    return true;
}

std::string ValueText(GSettings* settings, const char* key) {
    GVariant* value = g_settings_get_value(settings, key);
    gchar* text = g_variant_print(value, TRUE);
    std::string result = text;
    g_free(text);
    g_variant_unref(value);
    return result;
}

bool SetString(GSettings* settings, const char* key, const std::string& value, std::string* error) {
    if (!g_settings_set_string(settings, key, value.c_str())) {
        *error = std::string("the key ") + key + " cannot be written";
        return false;
    }
    return true;
}

// Writes pending changes through, and finds whether they were taken: a
// backend that keeps them only in memory (no dconf) is named as a failure.
bool WriteThrough(GSettings* settings, std::string* error) {
    g_settings_sync();
    GSettingsBackend* backend = nullptr;
    g_object_get(settings, "backend", &backend, nullptr);
    const char* type = backend != nullptr ? G_OBJECT_TYPE_NAME(backend) : "";
    const bool memory =
        g_str_equal(type, "GMemorySettingsBackend") || g_str_equal(type, "GNullSettingsBackend");
    if (backend != nullptr) {
        g_object_unref(backend);
    }
    if (memory) {
        *error = "no settings store (dconf is not installed)";
        return false;
    }
    return true;
}

// The desktop's settings, once the bus and the schema are known to be there.
struct Opened {
    std::unique_ptr<GSettingsSchema, SchemaUnref> schema;
    std::unique_ptr<GSettings, Unref> settings;
};

bool Open(const SchemaKeys& keys, Opened* opened, std::string* error) {
    if (!DconfReachable(error)) {
        return false;
    }
    opened->schema.reset(LookUpSchema(keys.schema, error));
    if (!opened->schema) {
        return false;
    }
    opened->settings.reset(g_settings_new_full(opened->schema.get(), nullptr, nullptr));
    return true;
}

}  // namespace

int GSettingsSetBackground(GSettingsDesktop desktop, const std::string& picture,
                           BackgroundSettings* previous, std::string* error) {
    const SchemaKeys keys = KeysOf(desktop);
    Opened opened;
    if (!Open(keys, &opened, error)) {
        return 0;
    }
    GSettingsSchema* schema = opened.schema.get();
    GSettings* settings = opened.settings.get();
    const std::string value = keys.uri ? BackgroundFileUri(picture) : picture;
    previous->clear();
    for (const char* key : keys.pictureKeys) {
        if (key == nullptr || !g_settings_schema_has_key(schema, key)) {
            continue;
        }
        previous->push_back({key, ValueText(settings, key)});
        if (!SetString(settings, key, value, error)) {
            return 0;
        }
    }
    if (g_settings_schema_has_key(schema, kOptionsKey)) {
        previous->push_back({kOptionsKey, ValueText(settings, kOptionsKey), true});
        // The picture is drawn for the largest monitor: zoomed, it fills the
        // others without bars.
        if (!SetString(settings, kOptionsKey, "zoom", error)) {
            return 0;
        }
    }
    return WriteThrough(settings, error) ? 1 : 0;
}

int GSettingsRestoreBackground(GSettingsDesktop desktop, const BackgroundSettings& previous,
                               const std::string& pictureFolder, std::string* error) {
    const SchemaKeys keys = KeysOf(desktop);
    Opened opened;
    if (!Open(keys, &opened, error)) {
        return 0;
    }
    GSettingsSchema* schema = opened.schema.get();
    GSettings* settings = opened.settings.get();
    if (!BackgroundNamesPicture(ValueText(settings, keys.pictureKeys[0]), pictureFolder)) {
        return 1;  // the person chose another picture since: theirs stays
    }
    for (const BackgroundSetting& setting : previous) {
        if (!g_settings_schema_has_key(schema, setting.key.c_str())) {
            continue;
        }
        GVariant* value =
            g_variant_parse(nullptr, setting.value.c_str(), nullptr, nullptr, nullptr);
        if (value == nullptr) {
            continue;  // a record edited by hand: that key keeps its value
        }
        g_variant_ref_sink(value);
        if (!g_settings_set_value(settings, setting.key.c_str(), value)) {
            g_settings_reset(settings, setting.key.c_str());
        }
        g_variant_unref(value);
    }
    return WriteThrough(settings, error) ? 1 : 0;
}
