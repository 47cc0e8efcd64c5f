// news_ticker.cpp - the ticker's background slide, the banner line and its colour cycle.
#include "graphics/news_ticker.h"

#include <algorithm>

#include "graphics/draw2d.h"
#include "graphics/image_texture.h"
#include "platform/clock.h"

// Scrolls a banner line across the screen one character per 100 ms, over a background that slides
// in and out. Drawing turns the clock into a colour, a character window and a pixel shift. A
// posted message replaces the looping text until it has scrolled away. The texts and the message
// state are shared between threads under one lock, while the slide state is touched by draw alone
// here.
news_ticker::news_ticker(int windowWidth, const char* fontPath, const char* backgroundPath)
    : font(std::make_unique<font_t>(fontPath)), background(std::make_unique<glTexture_t>()) {
    int w = 0, h = 0;
    loadTextureFile(backgroundPath, *background, w, h, 6);
    // At least 1, because the next statement divides by it.
    charWidth = std::max(1, int(font->pen.charset.advance('A', 16)));
    // One character more than fits, to fill the gap that the pixel shift opens at the right: 800 /
    // 10 + 1 = 81.
    lineLength = size_t(std::max(windowWidth, 0) / charWidth + 1);
    text = " Bienvenue sur brennavolt ---- jeu multijoueur gratuit ---- SVP - Si vous n'avez pas de compte, "
           "veuillez en creer un sur le site. ---------------------------- ";
}

void news_ticker::setMessage(const char* value) {
    std::lock_guard<std::mutex> hold(lock);
    message = value ? value : "";
    messageOn = true;
    messageStart = tickCount();
}

void news_ticker::setText(const char* value) {
    std::lock_guard<std::mutex> hold(lock);
    text = value ? value : "";
}

std::string news_ticker::currentText() const {
    std::lock_guard<std::mutex> hold(lock);
    return text;
}

bool news_ticker::messageActive() const {
    std::lock_guard<std::mutex> hold(lock);
    return messageOn;
}

// The narrowing casts wrap modulo 256, so w - v - 1 = -1 becomes 255. Over 1024 ms the line goes
// green, yellow, red, yellow, green: t = 300 gives v = 44 and (255, 211, 0).
void news_ticker::lineColour(uint32_t now, unsigned char rgb[3]) {
    const unsigned t = now % 1024, b = t % 256;
    const unsigned a = t == 1023 ? 255 : t > 768 ? b : 0;
    const unsigned v = t <= 256 ? 0 : t <= 510 ? b : 255;
    const unsigned w = t <= 512 ? 0 : t <= 766 ? b : 255;
    rgb[0] = static_cast<unsigned char>((t < 255 ? b : 255) - a);
    rgb[1] = static_cast<unsigned char>(w - v - 1);
    rgb[2] = 0;
}

std::string news_ticker::lineAt(uint32_t now) {
    std::lock_guard<std::mutex> hold(lock);
    return lineLocked(now);
}

// The caller must hold the lock. A message of 30 characters lasts 3 s; an empty one ends on the
// first call.
std::string news_ticker::lineLocked(uint32_t now) {
    std::string line(lineLength, ' ');
    if (messageOn) {
        const size_t p = (now - messageStart) / 100;  // ticks wrap: unsigned difference
        if (p >= message.size()) {
            messageOn = false;
        } else {
            for (size_t i = 0; i < lineLength && p + i < message.size(); ++i) line[i] = message[p + i];
            return line;
        }
    }
    if (text.empty()) return line;
    const size_t p = (now / 100) % text.size();
    for (size_t i = 0; i < lineLength; ++i) line[i] = text[(p + i) % text.size()];
    return line;
}

void news_ticker::draw(int width, int height, float frameSeconds) {
    const float H = float(height);
    if (state == TICKER_OPENING) {
        if (slide < H) slide += 500 * frameSeconds;
        if (slide >= H) state = TICKER_STILL;
    } else if (state == TICKER_CLOSING) {
        if (slide > 0) slide -= 500 * frameSeconds;
        if (slide <= 0) state = TICKER_STILL;
    }
    slide = std::max(0.f, std::min(slide, H));

    d2Blend(true);
    d2BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d2DepthTest(false);
    if (slide > 0) {
        d2Colour(0.9f, 0.9f, 0.9f, 0.5f);
        const float qx[4] = {0, float(width), float(width), 0};
        const float qy[4] = {H - slide, H - slide, 2 * H - slide, 2 * H - slide};
        d2Quad(qx, qy, background->name, texCoords);
    }

    const uint32_t now = tickCount();
    unsigned char rgb[3];
    lineColour(now, rgb);
    std::lock_guard<std::mutex> hold(lock);
    // Not lineAt, which would lock the same non-recursive mutex again.
    const std::string line = lineLocked(now);
    d2Colour(rgb[0] / 255.f, rgb[1] / 255.f, rgb[2] / 255.f, 1);
    font->print(-int(now % 100) * charWidth / 100, 16, line.c_str());
}
