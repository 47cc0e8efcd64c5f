// option_bouton.h - the check box of the menus: two picture buttons and a label.
#pragma once

#include "graphics/bouton.h"
#include "graphics/text_panel.h"

// The base part only holds the font.
class option_bouton : public bouton {
public:
    bouton checkedButton;    // "case_pleine.png"
    bouton uncheckedButton;  // "case_vide.png", or "case_erreur.png" with the error flag
    text_panel labelPanel;   // "ARME1" until set
    bool shown = false;

    explicit option_bouton(bool errorFlag = false);

    bool checked() const { return checkedButton.visible; }
    void setChecked(bool on);
    void setFont(font_t* f);
    void setPosition(int x, int y, int labelSizeBase);
    // One press and release over the visible picture toggles checked().
    void draw(int mouseX, int mouseY, int width, int height, bool mouseDown, bool drawCaption,
              float frameSeconds) override;
};
