// bouton.h - the menu button (picture or text) with its hover and click state machine.
#pragma once

#include <cstddef>

#include "graphics/image.h"

class font_t;

// Widgets are placed in these units: 1000 across the window's width and 1000 down its height.
constexpr int UI_SPAN = 1000;

class bouton {
public:
    char label[100] = {};
    bool hovered = false;
    bool clicked = false;        // true for the one draw that completed a press and release
    int clickState = 0;          // 0 idle, -1 pressed over the button, 2 released over it
    bool visible = false;
    bool hoverTest = true;
    float hoverTime = 0;         // seconds since the hover began, up to 30
    char imageName[100] = {};
    float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    font_t* font = nullptr;      // caption font, not owned
    int x = 0, y = 0;            // bottom-left corner, UI_SPAN units from the top-left
    glTexture_t* texture = nullptr;  // owned; null makes a text button
    int imageHeight = 0, imageWidth = 0;
    unsigned char captionColour[3] = {255, 255, 255};

    bouton() = default;
    bouton(const bouton&) = delete;
    bouton& operator=(const bouton&) = delete;
    virtual ~bouton();

    // "data/img/btn/" + fileName; false when it does not load (the button then has an empty
    // picture of size 0).
    bool loadImage(const char* fileName);
    // "data/map/" + fileName, or "data/map/unknown.bmp" for an empty name.
    bool loadMapThumbnail(const char* fileName);
    // Mouse in window pixels from the top-left corner; width and height of the window.
    virtual void draw(int mouseX, int mouseY, int width, int height, bool mouseDown, bool drawCaption,
                      float frameSeconds);

    void setLabel(const char* text);

private:
    bool loadPicture(const char* path, const char* name);
};

// The translucent panel behind menu widgets, in overlay pixels (y upwards).
void drawPanelRect(float x1, float y1, float x2, float y2);

// Bounded copy of a text into a fixed array (always terminated).
void copyText(char* dst, size_t capacity, const char* src);
template <size_t N>
void copyText(char (&dst)[N], const char* src) {
    copyText(dst, N, src);
}
