/*
 * Turns the Moon picture into the scene's three textures, and makes empty off-screen targets.
 * PrepareSceneTextures reads the header and pixels without touching GL. When the header is
 * unusable it falls back to 2048 x 1024 with no pixels. It shrinks wide maps and packs the Moon,
 * limb-glow and flare texels. BuildSceneTextures then names three textures in the current context
 * and uploads them into sceneShared.textures. MakeOffscreenTexture stands apart and leaves the
 * caller's binding as it was.
 */
#include "scene/scene_textures.h"

#include <GL/gl.h>
#include <malloc.h>

#include <algorithm>

#include "scene/moon_picture.h"
#include "scene/scene_shared.h"

namespace {

// These sizes still matter without a picture: they set pictureWidth and pictureHeight and the limb
// glow's 256 x 128.
constexpr int32_t kFallbackWidth = 2048;
constexpr int32_t kFallbackHeight = 1024;

// Leaves `name` bound. Byte alignment means no row padding is assumed. An empty vector allocates
// the texture's storage without contents.
void Upload(unsigned int name, int32_t width, int32_t height, const std::vector<uint8_t>& texels) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.empty() ? nullptr : texels.data());
}

}  // namespace

SceneTextureImages PrepareSceneTextures(bool preview, const char* largePath,
                                        const char* smallPath) {
    SceneTextureImages images;
    SceneTextures& sizes = images.sizes;
    const char* path = preview ? smallPath : largePath;

    PictureHeader header;
    // The picture counts only when both the header read and the usability check return 1.
    const bool usable = ReadPictureHeader(path, header) == 1 && PictureHeaderUsable(header) == 1;
    if (!usable) {
        header.width = kFallbackWidth;
        header.height = kFallbackHeight;
    }
    sizes.pictureWidth = header.width;
    sizes.pictureHeight = header.height;
    sizes.moonWidth = header.width;
    sizes.moonHeight = header.height;

    std::vector<uint8_t> pixels;
    if (usable) {
        // Zero-filled: bytes a short file does not hold read as 0.
        pixels.assign(static_cast<size_t>(header.width) * static_cast<size_t>(header.height), 0);
        // The pixel buffer holds one byte per pixel, and pixelCount takes whatever
        // ReadPicturePixels returns. A result of 0 or less leaves the Moon untextured and skips
        // both the resampling and the Moon texels.
        sizes.pixelCount = static_cast<int32_t>(
            ReadPicturePixels(path, pixels.data(), static_cast<int64_t>(pixels.size())));
    }

    if (sizes.pixelCount > 0) {
        double factor = 0;
        // A width of exactly 2048 is halved to 1024, and wider maps are brought to 2048: 4096
        // gives 0.5 and 3000 gives about 0.683. Narrower maps keep their size. pixelCount is then
        // recomputed from the resampled size.
        if (header.width == 2048) {
            factor = 1024.0 / header.width;
        } else if (header.width > 2048) {
            factor = 2048.0 / header.width;
        }
        if (factor > 0) {
            ResamplePicture(factor, pixels, sizes.moonWidth, sizes.moonHeight);
            sizes.pixelCount = sizes.moonWidth * sizes.moonHeight;
        }
    }

    // An eighth of the picture as read, before any resampling, so the fallback and a 2048 x 1024
    // map both give 256 x 128.
    images.limbGlowWidth = header.width / 8;
    images.limbGlowHeight = header.height / 8;
    images.limbGlow =
        PackColourAlpha(255, 255, 215, LimbGlowRamp(images.limbGlowWidth, images.limbGlowHeight));
    images.flareGlow = PackColourAlpha(255, 255, 255, FlareGlowRamp());
    if (sizes.pixelCount > 0) {
        // The large picture holds the near side as a negative.
        images.moon = PackGreyAlpha(pixels, LimbMask(sizes.moonWidth, sizes.moonHeight), !preview);
    }
    return images;
}

// All three names are generated even when some are not uploaded. With pixelCount 0 the Moon name
// has no storage, and in preview the limb-glow name has none.
void BuildSceneTextures(bool preview, const char* largePath, const char* smallPath) {
    SceneTextureImages images = PrepareSceneTextures(preview, largePath, smallPath);
    // The sizes are copied first with names of 0; the names are filled in just after.
    sceneShared.textures = images.sizes;
    unsigned int names[3];
    glGenTextures(3, names);
    sceneShared.textures.moonTexture = names[0];
    sceneShared.textures.limbGlowTexture = names[1];
    sceneShared.textures.flareGlowTexture = names[2];
    if (sceneShared.textures.pixelCount > 0) {
        Upload(sceneShared.textures.moonTexture, sceneShared.textures.moonWidth,
               sceneShared.textures.moonHeight, images.moon);
    }
    if (!preview) {
        Upload(sceneShared.textures.limbGlowTexture, images.limbGlowWidth, images.limbGlowHeight,
               images.limbGlow);
    }
    Upload(sceneShared.textures.flareGlowTexture, kFlareGlowWidth, kFlareGlowHeight,
           images.flareGlow);
    glEnable(GL_TEXTURE_2D);
    // The pictures read and packed here are freed once the textures hold
    // them; hand the heap they leave back to the system.
    images = SceneTextureImages{};
    malloc_trim(0);
}

// The binding is saved and restored because the other texture code binds textures and relies on
// what is bound.
unsigned int MakeOffscreenTexture(int32_t width, int32_t height) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The nullptr leaves the storage without contents; the caller draws into it before sampling.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texture;
}
