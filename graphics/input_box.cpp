// input_box.cpp - input box layout and drawing.
#include "graphics/input_box.h"

// Builds, places and draws a labelled text field from two text panels and two buttons.
// setPosition() derives all four positions from one corner, and draw() paints the background
// before the text so the typed characters stay on top.
input_box::input_box() {
    arrow.loadImage("suivant_droite.bmp");
    background.loadImage("fond.bmp");
    label.visible = typed.visible = true;
    arrow.visible = background.visible = true;
}

void input_box::setFont(font_t* font) { label.font = typed.font = arrow.font = background.font = font; }

void input_box::setPosition(int x, int y) {
    label.x = x, label.y = y;
    typed.x = x + 71, typed.y = y + 40;
    arrow.x = x, arrow.y = y + 50;
    background.x = x + 71, background.y = y + 50;
    label.sizeBase = typed.sizeBase = 575;
}

void input_box::draw(int width, int height, int mouseX, int mouseY, bool mouseDown, bool drawCaption,
                     float frameSeconds) {
    arrow.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
    // The background gets 1.3 times the frame time: 0.1 seconds counts as 0.13.
    if (focusShown) background.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds * 1.3f);
    label.draw(width, height, frameSeconds);
    if (password)
        typed.drawMasked(width, height);
    else
        typed.draw(width, height, frameSeconds);
}
