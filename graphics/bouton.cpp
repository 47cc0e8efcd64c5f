// bouton.cpp - button pictures, hover, the click state machine and drawing; the panel rectangle.
#include "graphics/bouton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/image_texture.h"

// Loads a button's picture and caption, then handles hover, clicks and painting together in each
// draw. Layout and mouse positions run downwards in UI_SPAN units, while the overlay's y runs
// upwards, so draw scales by the window size and flips with height - py. The click result is
// produced by draw, so a caller reads clicked after it and before the next one.
void copyText(char* dst, size_t capacity, const char* src) {
    if (capacity == 0) return;
    size_t n = src ? std::strlen(src) : 0;
    // One byte is kept for the terminator: with capacity 20, a text of 25 bytes keeps 19.
    if (n >= capacity) n = capacity - 1;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

bouton::~bouton() { delete texture; }

void bouton::setLabel(const char* text) { copyText(label, text); }

bool bouton::loadPicture(const char* path, const char* name) {
    delete texture;
    texture = new glTexture_t;
    copyText(label, name);
    copyText(imageName, name);
    static const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::memcpy(texCoords, corners, sizeof texCoords);
    return loadTextureFile(path, *texture, imageWidth, imageHeight, 6);
}

bool bouton::loadImage(const char* fileName) {
    const std::string path = std::string("data/img/btn/") + (fileName ? fileName : "");
    return loadPicture(path.c_str(), fileName);
}

bool bouton::loadMapThumbnail(const char* fileName) {
    const bool none = !fileName || !*fileName;
    const std::string path = none ? std::string("data/map/unknown.bmp") : std::string("data/map/") + fileName;
    const bool ok = loadPicture(path.c_str(), fileName);
    // The extra height counts in both the drawn picture and its hover area.
    if (ok) imageHeight += 20;
    return ok;
}

void bouton::draw(int mouseX, int mouseY, int width, int height, bool mouseDown, bool drawCaption,
                  float frameSeconds) {
    const double sx = width / double(UI_SPAN), sy = height / double(UI_SPAN);
    const int px = int(x * sx), py = int(y * sy);
    // Pictures appear at 1.5 times their size, and the hover test uses the same factor. In an
    // 800-pixel window a width of 100 gives 120 pixels, which is the 150 units tested below.
    const int pw = int(int(imageWidth * sx) * 1.5), ph = int(int(imageHeight * sy) * 1.5);
    const double mx = sx > 0 ? mouseX / sx : 0, my = sy > 0 ? mouseY / sy : 0;

    if (hoverTime < 30) hoverTime += frameSeconds;
    // A hidden button keeps hovered, clicked and clickState from its last visible draw.
    if (!visible) return;

    const bool wasHovered = hovered;
    if (!hoverTest) {
        hovered = false;
    } else if (texture) {
        hovered = x < mx && mx < x + 1.5 * imageWidth && y - 1.5 * imageHeight < my && my < y;
    } else {
        // The font size is converted to layout units and counted once per character: size 12 in a
        // window 500 high gives 24, so 10 characters span 240. Shorter labels get at least 190.
        // Without a font the height is 0 and the button cannot be hovered.
        const int fu = font && sy > 0 ? int(font->size / sy) : 0;
        const double span = std::max(double(std::strlen(label)) * fu, 190.0);
        hovered = x < mx && mx < x + span && y - fu < my && my < y;
    }
    if (hovered && !wasHovered) hoverTime = 0;

    clicked = false;
    // State 2 lasts until the next draw, which only resets it, so a new press is taken one draw
    // later at the earliest.
    if (clickState == 2) {
        clickState = 0;
    } else if (clickState == 0) {
        if (hovered && mouseDown) clickState = -1;
    } else if (clickState == -1 && hovered && !mouseDown) {
        clickState = 2;
        clicked = true;
    }

    if (!texture) {
        if (!font) return;
        d2Colour(captionColour[0] / 255.f, captionColour[1] / 255.f, captionColour[2] / 255.f, 1);
        font->print(px, height - py, label);
        return;
    }

    const float t = hoverTime;
    // A damped wobble that starts at 1 and stops after 7 seconds. It shifts only the tinted copy
    // behind the picture: with pw 120 and f 1.03, dw is about 3.5 pixels.
    const float f = t < 7 ? 1 + std::exp(1 - t) * std::sin(-10 * t) / 80 : 1;
    const float dw = pw - pw / f;
    // In upward coordinates this is the picture's lower edge; the quads extend from here to top +
    // ph.
    const float top = float(height - py);
    d2Blend(true);
    d2Colour(1, 0.8f, 0.9f, 1);
    const float sx1[4] = {px - dw, px + pw / f, px + pw / f, px - dw};
    const float sy1[4] = {top - dw, top, top + ph, top + ph + dw};
    d2Quad(sx1, sy1, texture->name, texCoords);
    if (!hovered)
        d2Colour(1, 1, 1, 1);
    else if (clickState == -1)
        d2Colour(1, 0, 0, 1);
    else
        d2Colour(1, 1, 0, 0.9f);
    const float qx[4] = {float(px), float(px + pw), float(px + pw), float(px)};
    const float qy[4] = {top, top, top + ph, top + ph};
    d2Quad(qx, qy, texture->name, texCoords);

    if (font && drawCaption) font->print(px, height - py - 20, label);
}

void drawPanelRect(float x1, float y1, float x2, float y2) {
    d2Blend(true);
    d2BlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d2Colour(0.2f, 0.2f, 0.3f, 0.1f);
    d2Rect(x1, y1, x2, y2, -0.1f);
    d2Colour(0.3f, 0.3f, 0.3f, 0.1f);
    // The 5-pixel inset leaves the first rectangle showing alone as a border.
    d2Rect(x1 + 5, y1 + 5, x2 - 5, y2 - 5, -0.1f);
}
