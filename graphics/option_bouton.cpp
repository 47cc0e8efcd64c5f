// option_bouton.cpp - check box construction, placing, drawing and toggling.
#include "graphics/option_bouton.h"

#include "graphics/font.h"

// Shows one of two pictures according to the checked state, with a label beside them. The state
// has no field of its own: it is the visibility of the checked picture, so setChecked must change
// both pictures together.
option_bouton::option_bouton(bool errorFlag) {
    checkedButton.loadImage("case_pleine.png");
    uncheckedButton.loadImage(errorFlag ? "case_erreur.png" : "case_vide.png");
    labelPanel.setText("ARME1");
    labelPanel.visible = true;
    setChecked(true);
}

void option_bouton::setChecked(bool on) {
    checkedButton.visible = on;
    uncheckedButton.visible = !on;
}

void option_bouton::setFont(font_t* f) { font = checkedButton.font = uncheckedButton.font = labelPanel.font = f; }

void option_bouton::setPosition(int px, int py, int labelSizeBase) {
    checkedButton.x = uncheckedButton.x = px;
    checkedButton.y = uncheckedButton.y = py;
    labelPanel.x = px + 45;
    labelPanel.y = py - 15;
    labelPanel.sizeBase = labelSizeBase;
}

void option_bouton::draw(int mouseX, int mouseY, int width, int height, bool mouseDown, bool drawCaption,
                         float frameSeconds) {
    if (!shown) return;
    checkedButton.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
    uncheckedButton.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
    if (font) font->size = 10;
    labelPanel.draw(width, height, frameSeconds * 2);
    // The click flag is cleared as it is used, or the next frame would toggle again. The else
    // allows one toggle per draw, even if both flags were set.
    if (checkedButton.clicked) {
        checkedButton.clicked = false;
        setChecked(false);
    } else if (uncheckedButton.clicked) {
        // Clears this picture's flag before it is hidden.
        uncheckedButton.clicked = false;
        setChecked(true);
    }
}
