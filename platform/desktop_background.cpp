/*
 * Recognises wallpaper pictures in desktop settings: the folder path followed by the pictures'
 * file-name start, in plain or file-URI form.
 */
#include "platform/desktop_background.h"

#include <glib.h>

namespace {

// The file name every wallpaper picture starts with (tools/wallpaper).
constexpr char kPictureStart[] = "/wallpaper-";

}  // namespace

bool BackgroundNamesPicture(const std::string& value, const std::string& pictureFolder) {
    // An empty folder would reduce the test to "/wallpaper-" alone, which would match anywhere.
    if (pictureFolder.empty()) {
        return false;
    }
    if (value.find(pictureFolder + kPictureStart) != std::string::npos) {
        return true;
    }
    const std::string uri = BackgroundFileUri(pictureFolder);
    return !uri.empty() && value.find(uri + kPictureStart) != std::string::npos;
}

std::string BackgroundFileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        return "";
    }
    std::string text = uri;
    g_free(uri);
    return text;
}
