// input_box.h - the labelled text field of the menus.
#pragma once

#include "graphics/bouton.h"
#include "graphics/text_panel.h"

class input_box {
public:
    bool visible = false;     // the owner draws it only while set
    bool focusShown = false;  // the field background is drawn (the box has the input focus)
    bool password = false;    // the typed text shows as '*'
    text_panel label;
    text_panel typed;         // typed.text is the box's text
    bouton arrow;             // "suivant_droite.bmp"
    bouton background;        // "fond.bmp"
    int maxLength = 15;

    input_box();
    input_box(const input_box&) = delete;
    input_box& operator=(const input_box&) = delete;
    virtual ~input_box() = default;

    char* text() { return typed.text; }
    void setFont(font_t* font);
    void setPosition(int x, int y);
    void draw(int width, int height, int mouseX, int mouseY, bool mouseDown, bool drawCaption, float frameSeconds);
};
