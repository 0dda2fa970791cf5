/*
 * Finds the embedded PNG icons by pixel size and decodes them with libpng's simplified API. The
 * result comes either as straight RGBA or in the _NET_WM_ICON layout: width, height, then one
 * packed ARGB value per pixel.
 */
#include "resources/app_icon.h"

#include <png.h>

#include <cstring>

std::string AppIconPngFile(int side) {
    for (int i = 0; i < appIconPngCount; ++i) {
        if (appIconPngs[i].side == side) {
            // Copies the bytes from begin up to end; only the first entry with a matching side is
            // used.
            return std::string(reinterpret_cast<const char*>(appIconPngs[i].begin),
                               static_cast<size_t>(appIconPngs[i].end - appIconPngs[i].begin));
        }
    }
    return "";
}

std::vector<uint8_t> AppIconRgba(int side) {
    const std::string file = AppIconPngFile(side);
    if (file.empty()) {
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A file whose width differs from the side asked for is refused even though it decoded, so
    // each row returned holds side×4 bytes.
    if (image.width != static_cast<png_uint_32>(side) ||
        png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    return rgba;
}

std::vector<unsigned long> AppIconWindowProperty() {
    std::vector<unsigned long> property;
    for (int i = 0; i < appIconPngCount; ++i) {
        const int side = appIconPngs[i].side;
        const std::vector<uint8_t> rgba = AppIconRgba(side);
        if (rgba.empty() || side == 90) {
            continue;  // the logo's size is no window icon's
        }
        property.push_back(static_cast<unsigned long>(side));
        property.push_back(static_cast<unsigned long>(side));
        for (size_t p = 0; p < rgba.size(); p += 4) {
            // Each RGBA quadruple becomes alpha<<24 | red<<16 | green<<8 | blue, one per unsigned
            // long, as X expects for 32-bit property data.
            property.push_back(static_cast<unsigned long>(rgba[p + 3]) << 24 |
                               static_cast<unsigned long>(rgba[p]) << 16 |
                               static_cast<unsigned long>(rgba[p + 1]) << 8 | rgba[p + 2]);
        }
    }
    return property;
}
