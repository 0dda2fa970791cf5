#include "scene/bitmap_text.h"

#include <GL/gl.h>

#include <cmath>

TextState textState;

namespace {

TextImage& Image() {
    static TextImage image;  // reused so frames do not allocate
    return image;
}

}  // namespace

TextFont* TextCreateFont(int height, int weight, const char* face) {
    return FontOpen(height, weight, face);
}

TextFont* TextSelectFont(TextFont* font) {
    TextFont* previous = textState.current;
    textState.current = font;
    return previous;
}

int TextRenderImage(const char* text, TextImage* image) {
    return FontRender(textState.current, text, image);
}

TextSize TextRender(const char* text) {
    TextImage& image = Image();
    const int drawn = TextRenderImage(text, &image);
    textState.last = {image.cx, image.cy};
    textState.lastBitmap = drawn ? TextSize{image.width, image.cy} : TextSize{};
    if (textState.dryRun) {
        return {image.width, image.cy};  // nothing is drawn from the list
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glNewList(kTextList, GL_COMPILE);
    if (drawn) {
        glBitmap(image.width, image.cy, 0.0f, 0.0f, static_cast<GLfloat>(image.width + 2), 0.0f,
                 image.bits.data());
    }
    glEndList();
    return {image.width, image.cy};
}

TextSize TextMeasure(const char* text) {
    TextRender(text);
    return textState.last;
}

namespace {

// FNV-1a over the bytes, continuing from `hash`.
uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

void TextDrawLast() {
    // The bitmap's lower left corner stands at the raster position (which
    // the bitmap then moves on); a pixel more on each side covers rounding.
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (valid && textState.lastBitmap.cx > 0 && textState.lastBitmap.cy > 0) {
        GLfloat at[4] = {0, 0, 0, 0};
        GLfloat colour[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, at);
        glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
        const auto x = static_cast<int32_t>(std::floor(at[0]));
        const auto y = static_cast<int32_t>(std::floor(at[1]));
        const TextImage& image = Image();
        uint64_t key = Mix(14695981039346656037ull, at, 2 * sizeof at[0]);
        key = Mix(key, colour, sizeof colour);
        key = Mix(key, &textState.lastBitmap, sizeof textState.lastBitmap);
        key = Mix(key, image.bits.data(), image.bits.size());
        const TextDrawn drawn{
            {x - 1, y - 1, x + textState.lastBitmap.cx + 1, y + textState.lastBitmap.cy + 1},
            key | 1u};  // never 0
        textState.drawn.push_back(drawn);
        if (textState.dryRun) {
            return;
        }
        for (const TextDrawn& there : textState.alreadyThere) {
            if (there.key == drawn.key) {
                return;
            }
        }
    } else if (textState.dryRun) {
        return;
    }
    glPushAttrib(GL_LIST_BIT);
    glCallList(kTextList);
    glPopAttrib();
}

void TextNoteDrawn(const PixelBox& box) {
    textState.drawn.push_back({box, 0});
}

std::vector<TextDrawn> TextTakeDrawn() {
    std::vector<TextDrawn> drawn;
    drawn.swap(textState.drawn);
    return drawn;
}

void TextDraw(const char* text) {
    TextRender(text);
    TextDrawLast();
}

int TextCreateDefaultFont() {
    // An empty list 1 now keeps glGenLists from handing out the name later.
    glNewList(kTextList, GL_COMPILE);
    glEndList();
    if (textState.defaultFont == nullptr)
        textState.defaultFont = TextCreateFont(16, 400, "Arial");
    textState.current = textState.defaultFont;
    return 1;
}
