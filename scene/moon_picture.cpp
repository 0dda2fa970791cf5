/*
 * Reads an 8-bit picture in the BMP layout from a regular file and turns it into texels.
 * ReadPictureHeader takes the pixel offset, the sides and the depth from the first 54 bytes, and
 * PictureHeaderUsable checks them against the limits. ReadPicturePixels opens the file again,
 * rereads the offset and fills a caller's buffer from it. ResamplePicture scales the grey image
 * bilinearly. LimbMask, LimbGlowRamp and FlareGlowRamp build alpha channels, which PackGreyAlpha
 * or PackColourAlpha join with grey levels or a fixed colour into RGBA bytes.
 */
#include "scene/moon_picture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/regular_file.h"

namespace {

// Little-endian, as the header stores its fields.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(ReadU32(p));
}

// Sign-extends the 16-bit field.
int32_t ReadI16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// Reads exactly `size` bytes at `offset`; false when the file holds fewer.
bool ReadFully(int fd, off_t offset, uint8_t* bytes, size_t size) {
    // A read interrupted by a signal is retried. An error, or the end of the file before size
    // bytes, gives false.
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

int ReadPictureHeader(const char* path, PictureHeader& header) {
    // The header is reset first, so any failure leaves it all zeros.
    header = PictureHeader{};
    // A FIFO, a device or a folder at the path is refused before any read,
    // so the saver never waits on it.
    FileHandle file;
    if (OpenRegularFile(path, true, &file).outcome != kFileOk) {
        return 0;
    }
    uint8_t bytes[kFileHeaderSize + kInfoHeaderSize];
    if (!ReadFully(file.get(), 0, bytes, sizeof bytes)) {
        return 0;
    }
    // Field offsets within the 54 bytes: pixel offset 10, width 18, height 22 (kept signed as
    // read), bits per pixel 28.
    header.pixelOffset = ReadU32(bytes + 10);
    header.width = ReadI32(bytes + 18);
    header.height = ReadI32(bytes + 22);
    header.bitsPerPixel = ReadI16(bytes + 28);
    return 1;
}

int PictureHeaderUsable(const PictureHeader& header) {
    if (header.bitsPerPixel != 8) {
        return 0;
    }
    // A negative height, such as a top-down layout, is refused along with zero.
    if (header.width < kPictureMinWidth || header.height <= 0) {
        return 0;
    }
    if (header.width > kPictureMaxSide || header.height > kPictureMaxSide) {
        return 0;
    }
    // The area is formed in 64 bits, so two sides near kPictureMaxSide cannot overflow the
    // product.
    return int64_t{header.width} * header.height <= kPictureMaxPixels ? 1 : 0;
}

int64_t ReadPicturePixels(const char* path, uint8_t* buffer, int64_t capacity) {
    FileHandle file;
    uint64_t fileSize = 0;
    if (OpenRegularFile(path, true, &file, &fileSize).outcome != kFileOk) {
        return 0;
    }
    uint8_t fileHeader[kFileHeaderSize];
    if (!ReadFully(file.get(), 0, fileHeader, sizeof fileHeader)) {
        return 0;
    }
    // The offset comes from this opening of the file. One at or past the end gives 0 bytes.
    const uint64_t offset = ReadU32(fileHeader + 10);
    if (offset >= fileSize) {
        return 0;
    }
    // Never more than the file holds, nor than the buffer takes.
    const uint64_t wanted = std::min<uint64_t>(
        fileSize - offset, static_cast<uint64_t>(std::max<int64_t>(capacity, 0)));
    uint64_t done = 0;
    while (done < wanted) {
        const ssize_t got = pread(file.get(), buffer + done, static_cast<size_t>(wanted - done),
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // a file cut meanwhile: what was read counts
        }
        done += static_cast<uint64_t>(got);
    }
    // The result may be smaller than both the file's pixel bytes and the capacity, and the buffer
    // past it is left untouched.
    return static_cast<int64_t>(done);
}

// Each output side is the input's times factor, truncated. Output pixel i samples source position
// i / factor, blending the two neighbours by the fraction. Example: factor 0.5 samples at 0, 2, 4
// ... with weight 0 and copies pixels; factor 2 samples at 0, 0.5, 1 ... and averages at the half
// steps.
void ResamplePicture(double factor, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) {
    const int32_t outWidth = static_cast<int32_t>(width * factor);
    const int32_t outHeight = static_cast<int32_t>(height * factor);
    std::vector<uint8_t> out(static_cast<size_t>(std::max(outWidth, 0)) *
                             static_cast<size_t>(std::max(outHeight, 0)));
    const int32_t lastColumn = width - 1;
    const int32_t lastRow = height - 1;
    // Where each column samples, worked out once for all rows: the picture
    // may have millions of pixels and is read at start-up.
    struct Sample {
        size_t first, second;  // the two neighbours, past the last read as the last
        double weight;         // of the second
    };
    auto samples = [](int32_t count, int32_t last, double step) {
        std::vector<Sample> list(static_cast<size_t>(std::max(count, 0)));
        for (int32_t i = 0; i < count; ++i) {
            const double at = i / step;
            const int32_t whole = static_cast<int32_t>(at);
            // Neighbours past the last row or column are held to it, so the edge pixel repeats
            // instead of being read outside the image.
            list[static_cast<size_t>(i)] = {static_cast<size_t>(std::min(whole, last)),
                                            static_cast<size_t>(std::min(whole + 1, last)),
                                            at - whole};
        }
        return list;
    };
    const std::vector<Sample> columns = samples(outWidth, lastColumn, factor);
    const std::vector<Sample> rows = samples(outHeight, lastRow, factor);
    // The source is read as rows of exactly width bytes, with no row padding.
    const size_t stride = static_cast<size_t>(std::max(width, 0));
    size_t index = 0;
    for (const Sample& row : rows) {
        const uint8_t* low = pixels.data() + row.first * stride;
        const uint8_t* high = pixels.data() + row.second * stride;
        const double fy = row.weight;
        for (const Sample& column : columns) {
            const double fx = column.weight;
            if (fx == 0 && fy == 0) {  // on a source pixel (halving: all of them)
                out[index++] = low[column.first];
                continue;
            }
            const double v = low[column.first] * (1 - fx) * (1 - fy) +
                             low[column.second] * fx * (1 - fy) +
                             high[column.first] * (1 - fx) * fy + high[column.second] * fx * fy;
            // The blend is truncated, not rounded, then held to a byte.
            out[index++] = static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
        }
    }
    // The caller's vector and sides now describe the resampled image.
    pixels.swap(out);
    width = std::max(outWidth, 0);
    height = std::max(outHeight, 0);
}

// Alpha for a picture holding two discs side by side, each taking half the width. c = width / 4 is
// a disc's radius, and each centre lies c into its half at mid height.
std::vector<uint8_t> LimbMask(int32_t width, int32_t height) {
    std::vector<uint8_t> mask(static_cast<size_t>(std::max(width, 0)) *
                              static_cast<size_t>(std::max(height, 0)));
    const int32_t half = width / 2;
    // A width under 2 leaves the mask all zero.
    if (half <= 0) {
        return mask;
    }
    const double c = width / 4.0;
    const double halfHeight = height / 2.0;
    // The disc's half-width across each column of a hemisphere, and its
    // half-height on each row, are taken once (-1 outside the disc).
    std::vector<double> across(static_cast<size_t>(half));
    for (int32_t e = 0; e < half; ++e) {
        const double aa = c * c - (e - c) * (e - c);
        across[static_cast<size_t>(e)] = aa >= 0 ? std::sqrt(aa) : -1.0;
    }
    size_t index = 0;
    for (int32_t y = 0; y < height; ++y) {
        const double bb = c * c - (y - halfHeight) * (y - halfHeight);
        if (bb < 0) {
            index += static_cast<size_t>(width);  // left at 0
            continue;
        }
        const double down = std::sqrt(bb);
        // e counts columns within a half and wraps to 0 at the second half, so both discs share
        // the across table.
        for (int32_t x = 0, e = 0; x < width; ++x, e = e + 1 == half ? 0 : e + 1) {
            const double a = across[static_cast<size_t>(e)];
            uint8_t alpha = 0;
            if (a >= 0) {
                // t is 1 at a disc's centre and at most 0.5 on its rim. Alpha is 255 above 0.8 and
                // falls linearly to 0 at t = 0.4. Example: t = 0.6 gives 127.
                const double t = (a + down) / (2 * c);
                alpha = static_cast<uint8_t>(t > 0.8 ? 255.0 : 255 * std::max(0.0, 2.5 * t - 1));
            }
            mask[index++] = alpha;
        }
    }
    return mask;
}

std::vector<uint8_t> LimbGlowRamp(int32_t width, int32_t height) {
    std::vector<uint8_t> ramp(static_cast<size_t>(std::max(width, 0)) *
                              static_cast<size_t>(std::max(height, 0)));
    const double halfHeight = height / 2.0;
    size_t index = 0;
    for (int32_t r = 0; r < height; ++r) {
        // u is a row's distance from mid height in half heights. Alpha rises from 0 at the middle
        // to 40 at u = 0.16 and is 0 beyond; every column of a row is alike.
        const double u = std::fabs(r - halfHeight) / halfHeight;
        const uint8_t alpha = static_cast<uint8_t>(u <= 0.16 ? 255 * u : 0.0);
        for (int32_t x = 0; x < width; ++x) {
            ramp[index++] = alpha;
        }
    }
    return ramp;
}

std::vector<uint8_t> FlareGlowRamp() {
    std::vector<uint8_t> ramp(kFlareGlowWidth * kFlareGlowHeight);
    size_t index = 0;
    for (int32_t r = 0; r < kFlareGlowHeight; ++r) {
        // Row 0 gives 16 and row 8 gives 0, and alpha rises again past row 8.
        const uint8_t alpha = static_cast<uint8_t>(std::abs(r - 8) / 8.0 * 16);
        for (int32_t x = 0; x < kFlareGlowWidth; ++x) {
            ramp[index++] = alpha;
        }
    }
    return ramp;
}

std::vector<uint8_t> PackGreyAlpha(const std::vector<uint8_t>& grey,
                                   const std::vector<uint8_t>& alpha, bool inverted) {
    // The output has one texel per alpha byte. With inversion a missing grey byte becomes 255.
    const size_t count = alpha.size();
    std::vector<uint8_t> texels(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // Bytes the file did not hold read as 0.
        const uint8_t g = i < grey.size() ? grey[i] : 0;
        const uint8_t level = inverted ? static_cast<uint8_t>(255 - g) : g;
        texels[4 * i + 0] = level;
        texels[4 * i + 1] = level;
        texels[4 * i + 2] = level;
        texels[4 * i + 3] = alpha[i];
    }
    return texels;
}

std::vector<uint8_t> PackColourAlpha(uint8_t red, uint8_t green, uint8_t blue,
                                     const std::vector<uint8_t>& alpha) {
    // Every texel takes the same colour; only the alpha varies.
    std::vector<uint8_t> texels(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        texels[4 * i + 0] = red;
        texels[4 * i + 1] = green;
        texels[4 * i + 2] = blue;
        texels[4 * i + 3] = alpha[i];
    }
    return texels;
}
