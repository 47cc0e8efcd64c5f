// chat_box.cpp - text box lines: adding with the 20-line and 255-character limits, ageing, drawing.
#include "graphics/chat_box.h"

#include <cstring>
#include <iostream>

#include "graphics/draw2d.h"
#include "graphics/font.h"

// Keeps the lines oldest first under one lock, so that threads can add while another draws. A
// line's age sets both its height and its expiry. New lines go to the back with age 0 and ageing
// moves all lines equally, so the front is the oldest and is the one draw tests.
void chatColour(int code, unsigned char rgb[3]) {
    static const unsigned char table[5][3] = {{0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {128, 128, 255}, {253, 47, 237}};
    const unsigned char* c = code >= 0 && code < 5 ? table[code] : table[CCHAT_WHITE];
    std::memcpy(rgb, c, 3);
}

Cchat::Cchat(float px, float py, float age, font_t* f) : font(f), x(px), y(py), maxAge(age) {}

void Cchat::addLine(const char* text, int colour) {
    chatLine_t line;
    line.text.assign(text ? text : "", text ? strnlen(text, CHAT_MAX_TEXT) : 0);
    line.colour = colour;
    std::lock_guard<std::mutex> hold(lock);
    if (traceName) std::cerr << (std::string(traceName) + " " + line.text + "\n") << std::flush;
    // A burst of lines pushes the older ones up.
    if (!lineList.empty() && lineList.back().age < 1.0f)
        for (auto& l : lineList) l.age += 1.5f;
    lineList.push_back(std::move(line));
    if (lineList.size() > CHAT_MAX_LINES) lineList.erase(lineList.begin());
}

void Cchat::clear() {
    std::lock_guard<std::mutex> hold(lock);
    lineList.clear();
}

std::vector<chatLine_t> Cchat::lines() const {
    std::lock_guard<std::mutex> hold(lock);
    return lineList;
}

void Cchat::draw(int height, int width, float frameSeconds) {
    std::lock_guard<std::mutex> hold(lock);
    if (font) font->size = 12;
    d2Blend(true);
    // At most one line expires per draw; others past maxAge go in the following draws.
    if (!lineList.empty() && lineList.front().age > maxAge) lineList.erase(lineList.begin());
    for (auto& line : lineList) {
        // Lines rise 10 pixels per second of age: at age 2 a line is 20 pixels above the box's y.
        const float lineY = height - y + line.age * 10;
        if (ageing) line.age += frameSeconds;
        unsigned char rgb[3];
        chatColour(line.colour, rgb);
        d2Colour(rgb[0] / 255.f, rgb[1] / 255.f, rgb[2] / 255.f, 1);
        if (font) font->print(int(x), int(lineY), line.text.c_str());
    }
    d2Blend(false);
}
