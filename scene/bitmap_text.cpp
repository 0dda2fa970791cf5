/*
 * Puts the font engine's one-bit text images into GL. The current font and the last rendered image
 * live in sceneShared.text. TextRender composes a string into that reused image and compiles it
 * into display list kTextList, and TextDrawLast replays the list. TextCreateDefaultFont has to run
 * first, with the context current, so the list name is taken before glGenLists can hand it out.
 */
#include "scene/bitmap_text.h"

#include <GL/gl.h>

#include <cmath>

#include "scene/scene_shared.h"

TextFont* TextCreateFont(int height, int weight, const char* face) {
    return FontOpen(height, weight, face);
}

TextFont* TextSelectFont(TextFont* font) {
    TextFont* previous = sceneShared.text.current;
    sceneShared.text.current = font;
    return previous;
}

int TextRenderImage(const char* text, TextImage* image) {
    return FontRender(sceneShared.text.current, text, image);
}

namespace {

// Compiles list 1 from an image: one glBitmap, or nothing for an empty one.
void CompileList(const TextImage& image, bool drawn) {
    // Rows are read byte by byte; each image row is width/8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glNewList(kTextList, GL_COMPILE);
    if (drawn) {
        // The bitmap's origin is its bottom-left corner, which matches the image's
        // bottom-row-first order, and the raster position then moves width+2 pixels right.
        glBitmap(image.width, image.cy, 0.0f, 0.0f, static_cast<GLfloat>(image.width + 2), 0.0f,
                 image.bits.data());
    }
    glEndList();
}

}  // namespace

TextSize TextRender(const char* text) {
    TextImage& image = sceneShared.text.image;
    const int drawn = TextRenderImage(text, &image);
    // `last` holds the measured extent, while the return value and lastBitmap use the width padded
    // to 32, so TextMeasure and TextRender can report different cx values for the same string.
    sceneShared.text.last = {image.cx, image.cy};
    sceneShared.text.lastBitmap = drawn ? TextSize{image.width, image.cy} : TextSize{};
    CompileList(image, drawn != 0);
    return {image.width, image.cy};
}

TextSize TextMeasure(const char* text) {
    TextRender(text);
    return sceneShared.text.last;
}

void TextDrawLast() {
    glPushAttrib(GL_LIST_BIT);
    glCallList(kTextList);
    glPopAttrib();
}

void TextDrawImage(const TextImage& image) {
    // Drawn at once: compiling it into a list first only adds a copy.
    if (!image.bits.empty() && image.cy > 0) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBitmap(image.width, image.cy, 0.0f, 0.0f, static_cast<GLfloat>(image.width + 2), 0.0f,
                 image.bits.data());
    }
}

void TextDraw(const char* text) {
    TextRender(text);
    TextDrawLast();
}

int TextCreateDefaultFont() {
    // An empty list 1 now keeps glGenLists from handing out the name later.
    glNewList(kTextList, GL_COMPILE);
    glEndList();
    if (sceneShared.text.defaultFont == nullptr)
        sceneShared.text.defaultFont = TextCreateFont(16, 400, "Arial");
    sceneShared.text.current = sceneShared.text.defaultFont;
    return 1;
}
