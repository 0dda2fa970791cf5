/*
 * Finds a TrueType face through fontconfig, opens it with FreeType, and turns Windows-1251 strings
 * into one-bit images. FontOpen sizes the face so the requested height is the whole cell. Glyph
 * renders each byte's monochrome glyph on first use and keeps it. RenderAfresh composes a string
 * from those glyphs into a bitmap stored bottom row first. FontRender sits in front with a
 * per-font cache of up to 64 recent strings and evicts the least recently used one. Fonts and
 * their caches stay in a static list until the process ends.
 */
#include "scene/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/cp1251.h"

// One byte's rendered glyph. `loaded` is set before any FreeType call, so a glyph that fails to
// load stays empty with zero advance and is never tried again.
struct FontGlyph {
    bool loaded = false;
    int advance = 0;  // pixels
    int left = 0;     // pixels from the pen to the image's left column
    int top = 0;      // pixels from the baseline up to the image's top row
    int columns = 0;
    int rows = 0;
    int pitch = 0;  // bytes per image row
    std::vector<unsigned char> bits;
};

// Owns the FreeType face and releases it together with the font; a null face is skipped.
struct FontFace {
    FT_Face face = nullptr;
    ~FontFace() {
        if (face != nullptr)
            FT_Done_Face(face);
    }
};

TextFont::~TextFont() = default;

namespace {

// The FreeType library is made on first use and kept. It is null when initialisation failed, and
// FontOpen then leaves the font without a face.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// Fontconfig's configuration and caches are released when the process
// ends (they are read again should another lookup come after), so a leak
// check at exit finds nothing of them.
void ReleaseFontconfig() {
    FcFini();
}

// Asks fontconfig for the face: family, weight, upright, covering Russian.
bool FindFace(const char* family, int weight, std::string* file, int* index, int* foundWeight) {
    if (!FcInit())
        return false;
    // The static makes the atexit registration happen once, after the first successful FcInit.
    static const int released = std::atexit(ReleaseFontconfig);
    (void)released;
    // The pattern asks for the family, the OpenType weight converted to fontconfig's scale, roman
    // slant, Russian coverage and a scalable face. Configuration and default substitution fill in
    // the rest before matching.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>("ru"));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcLangSetDestroy(languages);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        // A match without a face index means the first face in the file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        // The weight found is converted back to the OpenType scale for FontOpen's bold decision; a
        // match without a weight counts as regular.
        double w = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(match, FC_WEIGHT, 0, &w);
        *foundWeight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(w)));
    }
    FcPatternDestroy(match);
    return found;
}

// Sets the em size from the cell height, with the vertical extent Windows
// uses for a TrueType face (usWinAscent + usWinDescent of the OS/2 table).
bool SizeFace(TextFont* font) {
    // Example: usWinAscent 1854, usWinDescent 434, units_per_EM 2048 and height 16 give a cell of
    // 2288, pixelsPerEm = round(16·2048/2288) = 14, and ascent = round(16·1854/2288) = 13.
    FT_Face face = font->engine->face;
    long ascent = face->ascender;
    long descent = -face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Without an OS/2 table, or with both Win metrics zero, FreeType's ascender and descender are
    // used; descender is negative, hence the sign flip above.
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0 || face->units_per_EM == 0)
        return false;
    const double cell = static_cast<double>(ascent + descent);
    font->pixelsPerEm = static_cast<int>(std::lround(font->height * face->units_per_EM / cell));
    if (font->pixelsPerEm < 1)
        font->pixelsPerEm = 1;
    font->ascent = static_cast<int>(std::lround(static_cast<double>(font->height * ascent) / cell));
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font->pixelsPerEm)) == 0;
}

const FontGlyph& Glyph(TextFont* font, unsigned char byte) {
    // The glyph array has 256 slots, one per byte value, so any unsigned char indexes it.
    FontGlyph& glyph = font->glyphs[byte];
    if (glyph.loaded)
        return glyph;
    glyph.loaded = true;
    FT_Face face = font->engine->face;
    // The byte is mapped to Unicode because the Unicode charmap was selected; a character the face
    // lacks gets index 0.
    const FT_UInt index = FT_Get_Char_Index(face, Cp1251ToUnicode(byte));
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    // Emboldening is applied to the outline before rendering, so the mono bitmap gets the thicker
    // strokes.
    if (font->embolden)
        FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return glyph;
    // The advance is in 26.6 fixed point, and adding 32 before the shift rounds to the nearest
    // pixel: 600 (9.375 px) becomes 9.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.columns = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    // Rows are repacked to the smallest pitch. With a negative FreeType pitch, row r is read
    // (rows−1−r)·|pitch| bytes in, so `bits` always runs top row first.
    glyph.pitch = (glyph.columns + 7) / 8;
    glyph.bits.resize(static_cast<size_t>(glyph.pitch) * static_cast<size_t>(glyph.rows));
    for (int r = 0; r < glyph.rows; ++r) {
        const unsigned char* row = bitmap.pitch >= 0
                                       ? bitmap.buffer + r * bitmap.pitch
                                       : bitmap.buffer + (glyph.rows - 1 - r) * -bitmap.pitch;
        const size_t pitch = static_cast<size_t>(glyph.pitch);
        std::memcpy(glyph.bits.data() + static_cast<size_t>(r) * pitch, row, pitch);
    }
    return glyph;
}

}  // namespace

// Always returns a font, and each call adds a new one even when the request repeats.
TextFont* FontOpen(int height, int weight, const char* face) {
    // Fonts live until the process ends; the list keeps them.
    static std::vector<std::unique_ptr<TextFont>> fonts;
    fonts.push_back(std::make_unique<TextFont>());
    TextFont* font = fonts.back().get();
    // A zero or negative height leaves the font without a face, but its glyph slots are still made
    // below.
    font->height = height > 0 ? height : 0;
    font->weight = weight;
    font->face = face != nullptr ? face : "";
    font->glyphs = std::make_unique<FontGlyph[]>(256);
    std::string file;
    int index = 0;
    int foundWeight = 400;
    if (font->height == 0 || Library() == nullptr ||
        !FindFace(font->face.c_str(), weight, &file, &index, &foundWeight)) {
        return font;
    }
    auto engine = std::make_unique<FontFace>();
    if (FT_New_Face(Library(), file.c_str(), index, &engine->face) != 0) {
        engine->face = nullptr;
        return font;
    }
    FT_Select_Charmap(engine->face, FT_ENCODING_UNICODE);
    font->engine = std::move(engine);
    font->file = file;
    // Windows draws a semi-bold request with the bold face; without one, it
    // thickens the regular strokes.
    font->embolden = weight >= 600 && foundWeight < 600 &&
                     (font->engine->face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    // If sizing fails the face is dropped, so the font draws nothing even though `file` keeps the
    // path.
    if (!SizeFace(font))
        font->engine.reset();
    return font;
}

void FontMeasure(TextFont* font, const char* text, int32_t* cx, int32_t* cy) {
    int32_t width = 0;
    // Without a face, or without text, the width is 0; cy is still the font's height whenever
    // there is a font.
    if (font != nullptr && font->engine != nullptr && text != nullptr) {
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            width += Glyph(font, *p).advance;
        }
    }
    *cx = width;
    *cy = font != nullptr ? font->height : 0;
}

namespace {

constexpr size_t kRecentStrings = 64;

// Composes the string from its glyphs.
int RenderAfresh(TextFont* font, const char* text, TextImage* image) {
    // The extent is set before the early return, so even an image without bits reports cx and cy.
    FontMeasure(font, text, &image->cx, &image->cy);
    image->width = FontBitmapWidth(image->cx);
    image->bits.clear();
    if (image->cx <= 0 || image->cy <= 0)
        return 0;
    // width is a multiple of 32, giving width/8 bytes per row: cx 45 gives width 64 and 8 bytes.
    const size_t rowBytes = static_cast<size_t>(image->width / 8);
    image->bits.assign(rowBytes * static_cast<size_t>(image->cy), 0);
    int pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const FontGlyph& glyph = Glyph(font, *p);
        for (int r = 0; r < glyph.rows; ++r) {
            // y counts down from the top of the cell: a glyph whose top is 10 above a baseline at
            // 13 starts at row 3, and rows outside the cell are dropped.
            const int y = font->ascent - glyph.top + r;  // from the top of the cell
            if (y < 0 || y >= image->cy)
                continue;
            // Output rows are stored bottom first, hence cy−1−y.
            unsigned char* out =
                image->bits.data() + static_cast<size_t>(image->cy - 1 - y) * rowBytes;
            const unsigned char* in =
                glyph.bits.data() + static_cast<size_t>(r) * static_cast<size_t>(glyph.pitch);
            for (int c = 0; c < glyph.columns; ++c) {
                // The leftmost pixel is the high bit of each byte, in the glyph and in the image
                // alike. Pixels left of 0 or from cx on are dropped, which keeps the padding
                // columns 0.
                if ((in[c >> 3] & (0x80 >> (c & 7))) == 0)
                    continue;
                const int x = pen + glyph.left + c;
                if (x < 0 || x >= image->cx)
                    continue;
                out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            }
        }
        pen += glyph.advance;
    }
    return 1;
}

}  // namespace

int FontRender(TextFont* font, const char* text, TextImage* image) {
    // A null font or null text bypasses the cache and yields an image without bits.
    if (font == nullptr || text == nullptr) {
        return RenderAfresh(font, text, image);
    }
    // The counter grows on every cached render and serves as the recency stamp.
    const uint64_t use = ++font->renders;
    for (FontRecentString& recent : font->recent) {
        // Strings are compared by content. A hit copies the cached image and returns 1 only when
        // that image has bits.
        if (recent.text == text) {
            recent.lastUse = use;
            *image = recent.image;
            return image->bits.empty() ? 0 : 1;
        }
    }
    const int drawn = RenderAfresh(font, text, image);
    // Entries are appended up to kRecentStrings; after that, the entry with the smallest lastUse
    // is replaced.
    if (font->recent.size() < kRecentStrings) {
        font->recent.push_back({text, *image, use});
    } else {
        auto oldest = std::min_element(font->recent.begin(), font->recent.end(),
                                       [](const FontRecentString& a, const FontRecentString& b) {
                                           return a.lastUse < b.lastUse;
                                       });
        *oldest = {text, *image, use};
    }
    return drawn;
}
