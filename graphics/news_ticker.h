// news_ticker.h - the menus' sliding background and the scrolling, colour-cycling banner line.
// setMessage comes from the chat-server thread; the ticker's own lock is taken last of all.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "graphics/font.h"
#include "graphics/image.h"

enum : int { TICKER_OPENING = 0, TICKER_CLOSING = 1, TICKER_STILL = 3 };

class news_ticker {
public:
    std::unique_ptr<font_t> font;  // size 16
    float slide = 0;               // pixels the background has slid in
    int charWidth = 1;             // advance of "A" at size 16
    int state = TICKER_OPENING;    // main thread only
    std::unique_ptr<glTexture_t> background;
    float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};

    explicit news_ticker(int windowWidth, const char* fontPath = "data/polices/DejaVuSansMono-Bold.ttf",
                         const char* backgroundPath = "data/img/background.png");

    void setMessage(const char* text);
    void setText(const char* text);
    std::string currentText() const;
    bool messageActive() const;
    // The characters shown at tick time now (ends a message that has run out).
    std::string lineAt(uint32_t now);
    void draw(int width, int height, float frameSeconds);

    // The banner's colour at tick time now.
    static void lineColour(uint32_t now, unsigned char rgb[3]);

private:
    mutable std::mutex lock;
    std::string text;
    std::string message;
    bool messageOn = false;
    uint32_t messageStart = 0;
    size_t lineLength = 1;
    std::string lineLocked(uint32_t now);
};
