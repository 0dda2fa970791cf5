#include <GL/gl.h>
#include <GL/glu.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "scene/frame_damage.h"
#include "scene/moon_cache.h"
#include "scene/moon_pass.h"
#include "scene/scene_frames.h"
#include "scene/scene_shared.h"
#include "scene/scene_view.h"
#include "scene/star_pass.h"
#include "scene/star_sprites.h"

namespace {

// Marks the stars that the opaque middle of the cached Moon hides whole, and
// those its layer meets; again whenever the Moon or the sprites were drawn
// anew.
void MarkHiddenStars(ScenePicture& picture) {
    const MoonCache& moon = picture.moonCache;
    StarSprites& sprites = picture.starSprites;
    if (picture.hiddenForMoonDraws == moon.draws && picture.hiddenForStarDraws == sprites.draws) {
        return;
    }
    for (int32_t i = 0; i < kTwinkleStars; ++i) {
        const PixelBox& b = sprites.boxes[i];
        sprites.hidden[i] = MoonCacheCovers(moon, b.x0, b.y0, b.x1, b.y1);
        sprites.nearMoon[i] = MoonCacheTouches(moon, b.x0, b.y0, b.x1, b.y1);
    }
    picture.hiddenForMoonDraws = moon.draws;
    picture.hiddenForStarDraws = sprites.draws;
}

// Draws quads over the boxes (viewport pixels) with depth far and, when
// `colour` is given, that colour; nothing else of the frame is touched.
// Without a colour it resets the depth under the stars: the only places
// where anything is drawn with the depth test in a cached frame, and far
// cheaper than clearing the whole depth buffer in software.
void FillBoxes(const std::vector<PixelBox>& boxes, const float* colour) {
    if (boxes.empty()) {
        return;  // no draw and no change of state, which software pays for
    }
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT |
                 GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    if (colour != nullptr) {
        glColor4f(colour[0], colour[1], colour[2], colour[3]);
    } else {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDepthRange(1.0, 1.0);
    ScenePushPixelProjection(v[2], v[3]);
    glBegin(GL_QUADS);
    for (const PixelBox& b : boxes) {
        glVertex2i(b.x0, b.y0);
        glVertex2i(b.x1, b.y0);
        glVertex2i(b.x1, b.y1);
        glVertex2i(b.x0, b.y1);
    }
    glEnd();
    ScenePopPixelProjection();
    glPopAttrib();
}

// A box moved by (dx, dy) pixels.
PixelBox Moved(const PixelBox& b, int32_t dx, int32_t dy) {
    return {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
}

// The boxes of the stars to be drawn in GL (those not hidden nor shown as
// pictures).
std::vector<PixelBox> StarBoxes(const StarSprites& sprites) {
    std::vector<PixelBox> boxes;
    const int32_t count = TwinkleCount();
    for (int32_t i = 0; i < count; ++i) {
        if (!sprites.hidden[i] && !sprites.asImage[i]) {
            boxes.push_back(sprites.boxes[i]);
        }
    }
    return boxes;
}

bool HasKey(const std::vector<OverlayString>& list, uint64_t key) {
    return std::any_of(list.begin(), list.end(),
                       [&](const OverlayString& s) { return s.key == key; });
}

// What a frame drawn over the last one does: the disjoint boxes (viewport
// pixels) it restores, those of them it fills with the sky (the stars'
// boxes are laid down whole from their sprites), the strings of the
// overlay it leaves standing and the window pixels it changes.
struct FrameDamage {
    std::vector<PixelBox> restored;
    std::vector<PixelBox> filled;
    std::vector<std::pair<int32_t, PixelBox>> pictures;  // stars shown as pictures, and where
    std::vector<uint64_t> leaveOut;
    std::vector<PixelBox> changed;
};

// Marks the stars whose boxes go to the screen as pictures laid on the
// processor: those inside the viewport that meet neither the Moon's layer,
// nor a string drawn anew, nor any box restored, nor the box of a star laid
// in GL. Their pixels are then the sky and the stars alone, but where
// strings stand: the pictures leave those out (`pieces`, viewport pixels,
// with their stars). False when they would be too many.
bool MarkStarsAsImages(StarSprites& sprites, const std::vector<PixelBox>& restored,
                       const std::vector<PixelBox>& fresh, const std::vector<PixelBox>& strings,
                       const GLint v[4], std::vector<std::pair<int32_t, PixelBox>>& pieces) {
    const int32_t count = TwinkleCount();
    std::vector<PixelBox> inGl = restored;
    inGl.insert(inGl.end(), fresh.begin(), fresh.end());
    for (int32_t i = 0; i < count; ++i) {
        const PixelBox& box = sprites.boxes[i];
        sprites.asImage[i] = !sprites.hidden[i] && !sprites.nearMoon[i] && box.x0 >= 0 &&
                             box.y0 >= 0 && box.x1 <= v[2] && box.y1 <= v[3] &&
                             !BoxMeetsAny(box, inGl);
        if (!sprites.asImage[i] && !sprites.hidden[i]) {
            inGl.push_back(box);
        }
    }
    // A star laid in GL lays its whole box: the pictures keep clear of it.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t i = 0; i < count; ++i) {
            const PixelBox& box = sprites.boxes[i];
            if (sprites.asImage[i] && BoxMeetsAny(box, inGl)) {
                sprites.asImage[i] = false;
                inGl.push_back(box);
                changed = true;
            }
        }
    }
    pieces.clear();
    for (int32_t i = 0; i < count; ++i) {
        if (sprites.asImage[i]) {
            for (const PixelBox& part : BoxMinus(sprites.boxes[i], strings)) {
                pieces.emplace_back(i, part);
            }
        }
    }
    return pieces.size() <= static_cast<size_t>(kSaverMaxImages);
}

// The boxes to restore: those of the stars drawn in GL, of the flare now and
// in the last frame, of what the host drew over the last frame and of the
// last frame's strings that this frame does not show alike. The strings this
// frame shows alike that meet nothing restored or drawn anew stand on the
// screen as they are and are left out. With `images`, it also marks the
// stars this frame shows as pictures (MarkStarsAsImages).
FrameDamage DamageOf(const SceneSurface& surface, ScenePicture& picture, const OverlayLayout& now,
                     const PixelBox& flare, const GLint v[4], bool images) {
    const SceneLastFrame& last = picture.lastFrame;
    std::vector<PixelBox> changing;
    if (sceneShared.state.showStars) {
        changing.push_back(flare);
        changing.push_back(last.flare);
    }
    for (const PixelBox& b : surface.drawnOver) {
        changing.push_back(Moved(b, -v[0], -v[1]));
    }
    for (const OverlayString& s : last.strings) {
        if (!HasKey(now.strings, s.key)) {
            changing.push_back(Moved(s.box, -v[0], -v[1]));
        }
    }
    std::vector<PixelBox> fresh;  // boxes of the strings drawn anew
    for (const OverlayString& s : now.strings) {
        if (!HasKey(last.strings, s.key)) {
            fresh.push_back(Moved(s.box, -v[0], -v[1]));
        }
    }
    FrameDamage damage;
    damage.filled = DisjointBoxes(changing, {0, 0, v[2], v[3]});
    StarSprites& sprites = picture.starSprites;
    if (images && sceneShared.state.showStars) {
        std::vector<PixelBox> standing;  // the strings this frame shows alike
        for (const OverlayString& s : now.strings) {
            if (HasKey(last.strings, s.key)) {
                standing.push_back(Moved(s.box, -v[0], -v[1]));
            }
        }
        if (!MarkStarsAsImages(sprites, damage.filled, fresh, standing, v, damage.pictures)) {
            std::fill(std::begin(sprites.asImage), std::end(sprites.asImage), false);
            damage.pictures.clear();
        }
    }
    if (sceneShared.state.showStars) {
        const std::vector<PixelBox> stars = StarBoxes(picture.starSprites);
        changing.insert(changing.end(), stars.begin(), stars.end());
    }
    damage.restored = DisjointBoxes(changing, {0, 0, v[2], v[3]});
    for (const OverlayString& s : now.strings) {
        const PixelBox b = Moved(s.box, -v[0], -v[1]);
        if (HasKey(last.strings, s.key) && !BoxMeetsAny(b, damage.restored) &&
            !BoxMeetsAny(b, fresh)) {
            damage.leaveOut.push_back(s.key);
        }
    }
    for (const PixelBox& b : damage.restored) {
        damage.changed.push_back(Moved(b, v[0], v[1]));
    }
    for (const PixelBox& b : fresh) {
        damage.changed.push_back(Moved(b, v[0], v[1]));
    }
    return damage;
}

// The strings' boxes and keys, without their bitmaps.
std::vector<OverlayString> BoxesAndKeys(const OverlayLayout& layout) {
    std::vector<OverlayString> list(layout.strings.size());
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].box = layout.strings[i].box;
        list[i].key = layout.strings[i].key;
    }
    return list;
}

}  // namespace

// Painted back to front: the stars, the Moon laid over them from its layer,
// the text on top in the colours it takes over the sky (where it is drawn
// first, its letters hide what is drawn after them). Only the stars use the
// depth test, inside their own boxes, so the depth buffer is not cleared.
bool SceneCachedFrame(SceneSurface& surface) {
    surface.pictures.resize(1);
    ScenePicture& picture = surface.pictures[0];
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    std::copy(v, v + 4, picture.viewport);
    // The projection for the window's shape (it may have been resized).
    picture.view = SceneSetUpProjection();
    // The sky report and the light come first: the Moon's texture is brought
    // up to date before anything is drawn.
    SceneFrameSky(surface);
    const bool showStars = sceneShared.state.showStars;
    if (!MoonCacheUpdate(picture.moonCache, sceneShared.quadric, sceneShared.sunDirection,
                         surface.frameCounter,
                         MoonViewFor(sceneShared.sky, sceneShared.state.skyView))) {
        return false;
    }
    // The text meets the blending that the frame before left.
    const bool blendAtText = glIsEnabled(GL_BLEND) == GL_TRUE;
    if (showStars) {
        StarSpritesPrepare(picture.starSprites, picture.view);
        MarkHiddenStars(picture);
    }
    SceneLastFrame& last = picture.lastFrame;
    // With the last frame still in the back buffer and nothing changed but
    // the stars' brightness, the flare and the text, only their boxes are
    // restored to the sky with the Moon over it and drawn again.
    const bool onlyChanges =
        SaverBackBufferKept() != 0 && last.kept && std::equal(v, v + 4, last.viewport) &&
        last.moonDraws == picture.moonCache.draws && last.spriteDraws == picture.starSprites.draws;
    // Between flares the flare draws nothing and has no box.
    const StarField& field = sceneShared.stars;
    const bool flareShown = showStars && field.flareSize > 0 && field.flareAlpha * 255 >= 0.5;
    const PixelBox flare = flareShown ? SceneStarBox(picture.view, kTwinkleStars) : PixelBox{};
    const TextColours colours = blendAtText ? TextColours::OverSky : TextColours::AsGiven;
    // The overlay of this frame, laid out once: what is restored and what is
    // drawn both follow from it.
    SceneSetSkyColour();
    const OverlayLayout layout = ScenePictureLayout(surface, picture, colours);
    FrameDamage damage;
    std::fill(std::begin(picture.starSprites.asImage), std::end(picture.starSprites.asImage),
              false);
    if (onlyChanges) {
        damage = DamageOf(surface, picture, layout, flare, v, SaverImagesShown() != 0);
        const float* c = sceneShared.state.skyColour;
        const float sky[4] = {c[0], c[1], c[2], 1.0f};
        FillBoxes(damage.filled, sky);
    } else {
        SceneClearToSky(GL_COLOR_BUFFER_BIT);
        // The flare alone uses the depth test.
        if (flareShown) {
            FillBoxes({flare}, nullptr);
        }
        damage.changed.assign(1, PixelBox{v[0], v[1], v[0] + v[2], v[1] + v[3]});
    }
    surface.drawnOver.clear();
    if (showStars) {
        StarPass(sceneShared.quadric, picture.view, &picture.starSprites);
        // Glyphs stay clear: where the box of a star drawn in GL or of the
        // flare meets a string's, the sky again (the Moon and the text are
        // laid over it next). The pictures leave the strings out.
        std::vector<PixelBox> stars = StarBoxes(picture.starSprites);
        stars.push_back(flare);
        const float* c = sceneShared.state.skyColour;
        const float sky[4] = {c[0], c[1], c[2], 1.0f};
        FillBoxes(SceneTextClearBoxes(layout, stars, v), sky);
    }
    glDisable(GL_DEPTH_TEST);
    MoonCacheComposite(picture.moonCache, sceneShared.sunDirection,
                       onlyChanges ? &damage.restored : nullptr);
    glDisable(GL_BLEND);
    OverlayDrawLayout(layout, damage.leaveOut);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    // Drawing the stars' pictures or the Moon's layer anew leaves the heap
    // with the holes of passing buffers (GL's and the read-backs): some
    // 10 MiB at start-up, handed back to the system.
    if (last.moonDraws != picture.moonCache.draws ||
        last.spriteDraws != picture.starSprites.draws) {
        malloc_trim(0);
    }
    last.kept = true;
    std::copy(v, v + 4, last.viewport);
    last.moonDraws = picture.moonCache.draws;
    last.spriteDraws = picture.starSprites.draws;
    last.flare = flare;
    last.strings = BoxesAndKeys(layout);
    surface.changed = std::move(damage.changed);
    // The stars shown as pictures: their boxes as laid this frame.
    surface.images.clear();
    const StarSprites& laid = picture.starSprites;
    for (const auto& [i, part] : damage.pictures) {
        surface.images.push_back(
            {{v[0] + part.x0, v[1] + part.y0, part.x1 - part.x0, part.y1 - part.y0},
             StarSpritesLaidPixel(laid, i, part.x0, part.y0),
             laid.atlasWidth * 4});
    }
    return true;
}
