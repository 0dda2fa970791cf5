/*
 * Sets the KDE Plasma wallpaper by having plasmashell evaluate a script over the session bus, and
 * the lock screen picture by writing kscreenlockerrc. The lock file is written by kwriteconfig6 or
 * kwriteconfig5 when one is on PATH, and otherwise by rewriting its text with
 * PlasmaLockScreenConfig. The value replaced is kept as a record, and restoring writes it back
 * only while the file still names one of the program's pictures.
 */
#include "platform/plasma_background.h"

#include <glib.h>

#include <sstream>

#include "platform/dbus_call.h"
#include "platform/regular_file.h"

namespace {

// Matched only as a whole line, so a header with trailing spaces counts as another group;
// kwriteconfig gets the same path as four --group arguments.
constexpr char kLockGroup[] = "[Greeter][Wallpaper][org.kde.image][General]";
constexpr char kLockKey[] = "Image";
constexpr size_t kConfigMaxSize = 1u << 20;

// A JavaScript string literal.
std::string Quoted(const std::string& text) {
    // Quote and backslash get a backslash, bytes below 0x20 become \xNN (a newline is \x0a), and
    // bytes from 0x80 up pass as they are, so UTF-8 paths stay whole.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // "\x", two hex digits and the terminator need 5 bytes.
            char escape[8];
            g_snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Runs the rewrite with an empty value only to collect the current Image value; the rewritten text
// is dropped. Empty when the key is absent.
std::string ReadValue(const std::string& text) {
    std::string old;
    PlasmaLockScreenConfig(text, "", &old);
    return old;
}

// An absent file reads as empty text. The first tool found decides: when it fails, the error is
// returned with no try of the next tool or of the direct rewrite.
int WriteLockValue(const std::string& configFolder, const std::string& value, std::string* old,
                   std::string* error) {
    const std::string path = configFolder + "/kscreenlockerrc";
    std::string text;
    const FileStatus read = ReadWholeFile(path.c_str(), kConfigMaxSize, &text);
    if (read.outcome != kFileOk && read.outcome != kFileAbsent) {
        *error = FileProblem(read, path);
        return 0;
    }
    *old = ReadValue(text);
    for (const char* tool : {"kwriteconfig6", "kwriteconfig5"}) {
        gchar* found = g_find_program_in_path(tool);
        if (found == nullptr) {
            continue;
        }
        const gchar* argv[] = {found,     "--file",    path.c_str(), "--group",       "Greeter",
                               "--group", "Wallpaper", "--group",    "org.kde.image", "--group",
                               "General", "--key",     kLockKey,     value.c_str(),   nullptr};
        gint status = 0;
        GError* failure = nullptr;
        const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT,
                                      nullptr, nullptr, nullptr, nullptr, &status, &failure);
        g_free(found);
        // Only a normal exit with status 0 counts as written.
        if (ran && g_spawn_check_wait_status(status, nullptr)) {
            return 1;
        }
        *error =
            std::string(tool) + " failed" + (failure ? std::string(": ") + failure->message : "");
        g_clear_error(&failure);
        return 0;
    }
    // Reached only when neither tool is on PATH.
    const std::string changed = PlasmaLockScreenConfig(text, value, old);
    const FileStatus written = WriteFileReplacing(path.c_str(), changed.data(), changed.size());
    if (written.outcome != kFileOk) {
        *error = FileProblem(written, path);
        return 0;
    }
    return 1;
}

}  // namespace

// Screen n takes pictures[n]; a screen past the list, or negative, takes the first, so with three
// pictures screen 4 shows pictures[0].
std::string PlasmaWallpaperScript(const std::vector<BackgroundPicture>& pictures) {
    std::string script = "var pictures = [";
    for (size_t k = 0; k < pictures.size(); ++k) {
        script += (k > 0 ? ", " : "") + Quoted(BackgroundFileUri(pictures[k].path));
    }
    script +=
        "];\n"
        "desktops().forEach(function (d) {\n"
        "    var picture = d.screen >= 0 && d.screen < pictures.length ? pictures[d.screen]"
        " : pictures[0];\n"
        "    d.wallpaperPlugin = \"org.kde.image\";\n"
        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
        "    d.writeConfig(\"Image\", picture);\n"
        "    d.writeConfig(\"FillMode\", 2);\n"
        "});\n";
    return script;
}

int PlasmaSetBackground(const std::vector<BackgroundPicture>& pictures, std::string* error) {
    // The script indexes pictures[0] for extra screens, so an empty list is refused here.
    if (pictures.empty()) {
        *error = "no picture to set";
        return 0;
    }
    GDBusConnection* bus = DBusSessionBus(error);
    if (bus == nullptr) {
        return 0;
    }
    const std::string script = PlasmaWallpaperScript(pictures);
    std::string failure;
    GVariant* reply =
        DBusCall(bus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell",
                 "evaluateScript", g_variant_new("(s)", script.c_str()), nullptr, &failure);
    g_object_unref(bus);
    // Only reaching plasmashell is checked; what the script returned is not read.
    if (reply == nullptr) {
        *error = "plasmashell is not reachable (" + failure + ")";
        return 0;
    }
    g_variant_unref(reply);
    return 1;
}

int PlasmaSetLockScreen(const std::string& configFolder, const std::string& picture,
                        BackgroundSettings* previous, std::string* error) {
    std::string old;
    if (WriteLockValue(configFolder, BackgroundFileUri(picture), &old, error) != 1) {
        return 0;
    }
    // Any earlier records are replaced; the value is the raw text after "Image=", empty when there
    // was none.
    previous->assign(1, {"kscreenlockerrc", old});
    return 1;
}

int PlasmaRestoreLockScreen(const std::string& configFolder, const BackgroundSettings& previous,
                            const std::string& pictureFolder, std::string* error) {
    const std::string path = configFolder + "/kscreenlockerrc";
    std::string text;
    // A missing or unreadable file, or a picture chosen since, is left alone and counts as
    // success.
    if (ReadWholeFile(path.c_str(), kConfigMaxSize, &text).outcome != kFileOk ||
        !BackgroundNamesPicture(ReadValue(text), pictureFolder)) {
        return 1;
    }
    // Only the first kscreenlockerrc record is written back; an empty old value is written as an
    // empty Image.
    for (const BackgroundSetting& setting : previous) {
        if (setting.key == "kscreenlockerrc") {
            std::string old;
            return WriteLockValue(configFolder, setting.value, &old, error);
        }
    }
    return 1;
}

// Works line by line. In the target group the first Image line takes the new value and any later
// ones are dropped, with old set to the last one seen. A group without the key gets it before the
// next header, and a missing group is appended at the end. Every line comes out ending in a
// newline. Given the group header followed by "Image=a" and the value b, old is "a" and the line
// becomes "Image=b".
std::string PlasmaLockScreenConfig(const std::string& text, const std::string& value,
                                   std::string* old) {
    std::istringstream in(text);
    std::string out;
    std::string line;
    bool inGroup = false;
    bool groupSeen = false;
    bool written = false;
    old->clear();
    const std::string keyStart = std::string(kLockKey) + "=";
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // The key is inserted before the next header, after any blank lines in the group.
            if (inGroup && !written) {
                out += keyStart + value + "\n";
                written = true;
            }
            inGroup = line == kLockGroup;
            groupSeen = groupSeen || inGroup;
        } else if (inGroup && line.compare(0, keyStart.size(), keyStart) == 0) {
            *old = line.substr(keyStart.size());
            if (!written) {
                out += keyStart + value + "\n";
                written = true;
            }
            continue;
        }
        out += line + "\n";
    }
    if (!groupSeen) {
        // No blank separator when there is nothing, or only an empty line, above the new group.
        out += std::string(out.empty() || out == "\n" ? "" : "\n") + kLockGroup + "\n";
        inGroup = true;
    }
    if (inGroup && !written) {
        out += keyStart + value + "\n";
    }
    return out;
}
