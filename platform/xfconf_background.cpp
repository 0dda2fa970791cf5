/*
 * Points XFCE's desktop wallpaper at given pictures through xfconf's D-Bus interface, and later
 * puts the earlier values back. XfconfSetBackground reads every last-image property under
 * /backdrop with ReadImages and records them as GVariant text in `previous`. For each property it
 * then picks a picture by the monitor name MonitorOf extracts, and writes the image style and the
 * picture's path with SetProperty. XfconfRestoreBackground reads the properties again and acts
 * only where the current value still names a picture in the given folder: it writes back the
 * recorded text, or resets a property recorded with an empty value. Both open a session bus
 * connection per call and release it before returning.
 */
#include "platform/xfconf_background.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dbus_call.h"

namespace {

constexpr char kService[] = "org.xfce.Xfconf";
constexpr char kPath[] = "/org/xfce/Xfconf";
constexpr char kInterface[] = "org.xfce.Xfconf";
constexpr char kChannel[] = "xfce4-desktop";
constexpr char kBase[] = "/backdrop/screen0/";
constexpr char kImageKey[] = "/last-image";
constexpr char kStyleKey[] = "/image-style";
constexpr int kStyleZoomed = 5;

// The monitor part of a property ("monitorHDMI-1/workspace0/last-image" ->
// "HDMI-1"), or "" when it is not a last-image property.
std::string MonitorOf(const std::string& property) {
    // Three checks come before any parsing: the property starts with kBase, is long enough to hold
    // kImageKey, and ends with it. The length check keeps the tail compare from starting before
    // the string.
    if (property.compare(0, std::strlen(kBase), kBase) != 0 ||
        property.size() < std::strlen(kImageKey) ||
        property.compare(property.size() - std::strlen(kImageKey), std::string::npos, kImageKey) !=
            0) {
        return "";
    }
    // For "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", rest is
    // "monitorHDMI-1/workspace0/last-image" and slash is 13, so the name returned is rest[7, 13) =
    // "HDMI-1".
    const std::string rest = property.substr(std::strlen(kBase));
    const size_t slash = rest.find('/');
    // A property with no workspace segment, such as "monitorX/last-image", fails the "/workspace"
    // compare. A numbered name such as "monitor0" gives "0", which PictureFor maps by index. An
    // empty name between "monitor" and the slash also comes back as "", so that property counts as
    // not a last-image one.
    if (rest.compare(0, 7, "monitor") != 0 || slash == std::string::npos ||
        rest.compare(slash, 10, "/workspace") != 0) {
        return "";
    }
    return rest.substr(7, slash - 7);
}

// The picture for a monitor as xfconf names it: by output name, or by
// number in the older numbered scheme; the first picture otherwise.
const BackgroundPicture& PictureFor(const std::vector<BackgroundPicture>& pictures,
                                    const std::string& monitor) {
    // Output names win: a picture whose non-empty monitor field matches exactly is returned first,
    // so a picture without a monitor name is reached only by index or by the fallback.
    for (const BackgroundPicture& picture : pictures) {
        if (!picture.monitor.empty() && picture.monitor == monitor) {
            return picture;
        }
    }
    // Only all-digit names take the index path: with three pictures, "2" returns pictures[2] and
    // "5" falls through to front(), which needs a non-empty vector.
    if (!monitor.empty() &&
        std::all_of(monitor.begin(), monitor.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const size_t index = static_cast<size_t>(std::strtoul(monitor.c_str(), nullptr, 10));
        if (index < pictures.size()) {
            return pictures[index];
        }
    }
    return pictures.front();
}

// Writes one property of the xfce4-desktop channel, with the value packed into the (ssv) tuple.
// The reply carries nothing used and is released. Returns false, with `error` set by DBusCall,
// when the call fails.
bool SetProperty(GDBusConnection* bus, const std::string& property, GVariant* value,
                 std::string* error) {
    GVariant* reply =
        DBusCall(bus, kService, kPath, kInterface, "SetProperty",
                 g_variant_new("(ssv)", kChannel, property.c_str(), value), nullptr, error);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The channel's last-image properties and their values as GVariant text.
bool ReadImages(GDBusConnection* bus, BackgroundSettings* images, std::string* error) {
    // The failure text is kept apart from `error`, so the expected not-found answers can be passed
    // over without leaving a message behind.
    std::string failure;
    GVariant* reply =
        DBusCall(bus, kService, kPath, kInterface, "GetAllProperties",
                 g_variant_new("(ss)", kChannel, "/backdrop"), G_VARIANT_TYPE("(a{sv})"), &failure);
    if (reply == nullptr) {
        // A channel with nothing under the path answers with an error too.
        if (failure.find("does not exist") != std::string::npos ||
            failure.find("not found") != std::string::npos) {
            return true;
        }
        *error = failure;
        return false;
    }
    GVariantIter* all = nullptr;
    g_variant_get(reply, "(a{sv})", &all);
    const gchar* property = nullptr;
    GVariant* value = nullptr;
    // "{&sv}" borrows the key from the reply but hands out a reference to each value, which is why
    // every value is unreffed whether or not it is kept.
    while (g_variant_iter_next(all, "{&sv}", &property, &value)) {
        if (!MonitorOf(property).empty()) {
            // Values are kept as GVariant text with type annotations, so restore can parse them
            // back with g_variant_parse.
            gchar* text = g_variant_print(value, TRUE);
            images->push_back({property, text});
            g_free(text);
        }
        g_variant_unref(value);
    }
    g_variant_iter_free(all);
    g_variant_unref(reply);
    return true;
}

}  // namespace

int XfconfSetBackground(const std::vector<BackgroundPicture>& pictures,
                        BackgroundSettings* previous, std::string* error) {
    // PictureFor relies on at least one picture, so an empty vector stops here.
    if (pictures.empty()) {
        *error = "no picture to set";
        return 0;
    }
    GDBusConnection* bus = DBusSessionBus(error);
    if (bus == nullptr) {
        return 0;
    }
    BackgroundSettings images;
    // A failed read leaves `ok` false, which skips the writing loop below, but `previous` is still
    // assigned from whatever `images` ends up holding.
    bool ok = ReadImages(bus, &images, error);
    std::vector<std::string> properties;
    for (const BackgroundSetting& image : images) {
        properties.push_back(image.key);
    }
    if (properties.empty()) {
        // A desktop that never had a wallpaper set: workspace 0 of each monitor.
        for (size_t k = 0; k < pictures.size(); ++k) {
            // A picture without an output name is addressed by its position, so the unnamed
            // picture at index 1 becomes "monitor1".
            const std::string monitor =
                pictures[k].monitor.empty() ? std::to_string(k) : pictures[k].monitor;
            // For example "/backdrop/screen0/monitorHDMI-1/workspace0/last-image".
            properties.push_back(std::string(kBase) + "monitor" + monitor + "/workspace0" +
                                 kImageKey);
            // Not there before: taken away again on restore.
            images.push_back({properties.back(), ""});
        }
    }
    // `previous` is overwritten, not appended to, and it includes the made-up entries with their
    // empty values.
    previous->assign(images.begin(), images.end());
    // The loop stops at the first failed write: earlier properties stay changed and later ones
    // stay untouched. For each workspace folder the style is written before the image.
    for (size_t k = 0; ok && k < properties.size(); ++k) {
        const std::string& property = properties[k];
        const BackgroundPicture& picture = PictureFor(pictures, MonitorOf(property));
        // Strips "/last-image" so the style key lands beside it, as ".../workspace0/image-style".
        const std::string folder = property.substr(0, property.size() - std::strlen(kImageKey));
        ok = SetProperty(bus, folder + kStyleKey, g_variant_new_int32(kStyleZoomed), error) &&
             SetProperty(bus, property, g_variant_new_string(picture.path.c_str()), error);
    }
    g_object_unref(bus);
    return ok ? 1 : 0;
}

int XfconfRestoreBackground(const BackgroundSettings& previous, const std::string& pictureFolder,
                            std::string* error) {
    GDBusConnection* bus = DBusSessionBus(error);
    if (bus == nullptr) {
        return 0;
    }
    BackgroundSettings now;
    // Current values are read first, so each recorded key can be compared with what the channel
    // holds now.
    bool ok = ReadImages(bus, &now, error);
    for (size_t k = 0; ok && k < previous.size(); ++k) {
        const BackgroundSetting& setting = previous[k];
        const auto current = std::find_if(now.begin(), now.end(), [&](const BackgroundSetting& s) {
            return s.key == setting.key;
        });
        // A key no longer present is left alone, and so is one whose current value
        // BackgroundNamesPicture does not match against `pictureFolder`.
        if (current == now.end() || !BackgroundNamesPicture(current->value, pictureFolder)) {
            continue;  // changed since by the person: theirs stays
        }
        // An empty recorded value marks a property that XfconfSetBackground created, so it is
        // reset with ResetProperty instead of set.
        if (setting.value.empty()) {
            GVariant* reply = DBusCall(bus, kService, kPath, kInterface, "ResetProperty",
                                       g_variant_new("(ssb)", kChannel, setting.key.c_str(), FALSE),
                                       nullptr, error);
            ok = reply != nullptr;
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
            continue;
        }
        // The text is parsed as a string type, so only string values are put back; text that does
        // not parse is passed over and leaves `ok` as it was.
        GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, setting.value.c_str(), nullptr,
                                          nullptr, nullptr);
        if (value != nullptr) {
            ok = SetProperty(bus, setting.key, value, error);
        }
    }
    g_object_unref(bus);
    return ok ? 1 : 0;
}
