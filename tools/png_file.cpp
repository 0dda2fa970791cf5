/*
 * Writes and reads PNG files through libpng's simplified png_image interface. Both writers check
 * that the RGBA buffer matches the size. WritePngFile then drops the alpha channel. Each encodes
 * the whole image in memory and hands the bytes to WriteFileReplacing. The reader loads the whole
 * file up to a size cap, refuses pictures larger than 16384 pixels on a side, and decodes into
 * RGBA.
 */
#include "tools/png_file.h"

#include <png.h>

#include <cstring>

#include "platform/regular_file.h"

namespace {

// The largest PNG read back (the tests' reference pictures are far smaller).
constexpr size_t kPngMaxFileSize = 256u << 20;

int WritePng(const std::string& path, int32_t width, int32_t height,
             const std::vector<uint8_t>& pixels, png_uint_32 format) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // Made in memory and then written beside the path and renamed into
    // place: a failed write leaves what was there (libpng's own file writer
    // removes the path when it fails, even a device node).
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the encoded size; the second call encodes into
    // a buffer of exactly that size, and the image is freed on every path.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return 0;
    }
    std::vector<uint8_t> file(size);
    const int made =
        png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
    png_image_free(&image);
    if (made == 0) {
        return 0;
    }
    return WriteFileReplacing(path.c_str(), file.data(), size).outcome == kFileOk ? 1 : 0;
}

// Accepts only positive sides and a buffer of exactly four bytes per pixel; for example, 2 × 3
// needs 24 bytes.
bool RgbaFits(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

int WritePngFile(const std::string& path, int32_t width, int32_t height,
                 const std::vector<uint8_t>& rgba) {
    if (!RgbaFits(width, height, rgba)) {
        return 0;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Copies red, green and blue and skips every fourth byte, the alpha.
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    }
    return WritePng(path, width, height, rgb, PNG_FORMAT_RGB);
}

int WritePngFileWithAlpha(const std::string& path, int32_t width, int32_t height,
                          const std::vector<uint8_t>& rgba) {
    return RgbaFits(width, height, rgba) ? WritePng(path, width, height, rgba, PNG_FORMAT_RGBA) : 0;
}

int ReadPngFile(const std::string& path, int32_t& width, int32_t& height,
                std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file;
    // The whole file is read into memory, up to 256 MiB; a larger file or a read failure returns
    // 0.
    if (ReadWholeFile(path.c_str(), kPngMaxFileSize, &file).outcome != kFileOk) {
        return 0;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        return 0;
    }
    // Checked before the pixel buffer is allocated, so that buffer never exceeds 16384 × 16384 × 4
    // bytes.
    if (image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return 0;
    }
    image.format = PNG_FORMAT_RGBA;
    // With the format set to RGBA, PNG_IMAGE_SIZE comes to width × height × 4 bytes, zero-filled
    // first.
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return 0;
    }
    // width and height change only on success; by then rgba already holds the decoded pixels.
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    return 1;
}
