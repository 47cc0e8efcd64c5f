// chat_box.h - Cchat, a box of coloured text lines that rise as they age and expire.
// Lines come from any thread; the box's own lock is taken last of all.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class font_t;

enum : int { CCHAT_GREEN = 0, CCHAT_RED = 1, CCHAT_WHITE = 2, CCHAT_BLUE = 3, CCHAT_PINK = 4 };

struct chatLine_t {
    std::string text;  // at most 255 characters
    int colour = CCHAT_WHITE;
    float age = 0;     // seconds
};

constexpr size_t CHAT_MAX_LINES = 20;
constexpr size_t CHAT_MAX_TEXT = 255;

// RGB bytes of a colour code; unknown codes are white.
void chatColour(int code, unsigned char rgb[3]);

class Cchat {
public:
    font_t* font;  // not owned
    float x, y;    // window pixels from the left and from the top
    float maxAge;  // seconds a line lives
    bool ageing = true;
    // When set, every line added is also written to the diagnostic stream as "<traceName> <text>",
    // so that a run can be followed from its log.
    const char* traceName = nullptr;

    Cchat(float x, float y, float maxAge, font_t* font);
    Cchat(const Cchat&) = delete;
    Cchat& operator=(const Cchat&) = delete;
    virtual ~Cchat() = default;

    void addLine(const char* text, int colour);
    // Once per frame; frameSeconds is the previous frame's length.
    void draw(int height, int width, float frameSeconds);
    void clear();
    std::vector<chatLine_t> lines() const;  // a copy, oldest first

private:
    mutable std::mutex lock;
    std::vector<chatLine_t> lineList;
};
