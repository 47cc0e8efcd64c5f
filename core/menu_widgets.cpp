// menu_widgets.cpp - Engine::createMenuWidgets: every menu widget with its place and its settings at
// creation, in the order the screens address them.
#include "core/menu_widgets.h"

#include <cstdio>

#include "core/engine.h"
#include "graphics/bouton.h"
#include "graphics/input_box.h"
#include "graphics/map_box.h"
#include "graphics/option_bouton.h"
#include "graphics/text_panel.h"

namespace {

// Builds the menu's buttons, panels and input boxes from constant tables, one row per widget.
// createMenuWidgets walks the tables in index order and appends each new widget to the Engine's
// vector, while makeButton picks the class of a button from its index. A widget's place in its
// vector is therefore its enumerator in menu_widgets.h, and the rows must stay in that order. The
// fonts are read from the Engine during the call, so they have to be in place before it.
struct buttonLayout_t {
    const char* picture;  // null: a text button, the map box or an option box (below)
    int x, y;
};

// Pictures and places, by index.
const buttonLayout_t buttonLayouts[MENU_BUTTON_COUNT] = {
    {"vie.bmp", 780, 900},          {"internet.png", 500, 700},   {"login.png", 800, 150},
    {"jouer.png", 780, 760},        {"quitter.png", 780, 920},    {"creer.png", 780, 840},
    {"retour.png", 780, 920},       {"droite.bmp", 595, 535},     {"gauche.bmp", 485, 535},
    {"lancer.png", 780, 840},       {"retour.png", 780, 920},     {nullptr, 25, 370},
    {"precedent.bmp", 10, 445},     {"lancer.png", 780, 840},     {"retour.png", 780, 920},
    {"retour.png", 780, 920},       {"lancer.png", 780, 840},     {"retour.png", 780, 920},
    {"suivant.bmp", 850, 460},      {"precedent.bmp", 850, 650},  {"ctf.png", 500, 330},
    {"duel.png", 500, 330},         {"carnage.png", 500, 330},    {nullptr, 350, 600},
    {"avec_mdp.bmp", 600, 735},     {"quitter.png", 780, 920},    {"tournois.bmp", 780, 840},
    {"retour.png", 780, 920},       {"suivant.bmp", 50, 920},     {"precedent.bmp", 350, 920},
    {"lancer.png", 780, 840},       {"lancer.png", 780, 840},     {"lancer.png", 780, 920},
    {"creer.png", 50, 300},         {"quitter.png", 780, 920},    {"tirs_normeaux.png", 600, 480},
    {"friendly.png", 600, 480},     {"fire_self.png", 600, 480},  {"avec_mdp.bmp", 200, 200},
    {"sans_mdp.bmp", 200, 200},     {nullptr, 10, 300},           {"valider.png", 500, 700},
    {"valider.png", 500, 800},      {"lan.png", 500, 800},        {"valider.png", 500, 800},
    {"creer.png", 780, 840},        {"nb_plus.bmp", 850, 400},    {"deconnexion.png", 800, 100},
    {"sniper.png", 500, 330},       {nullptr, 750, 250},          {nullptr, 750, 350},
    {nullptr, 750, 300},            {nullptr, 250, 500},          {nullptr, 520, 450},
    {"equipe.png", 500, 330},
};

// Adds the option settings to a row of buttonLayouts, which still supplies x and y. The shown
// value is only a start, as setButtonVisibility replaces it every frame; checked is the default
// that deriveCreateOptions reads.
struct optionLayout_t {
    int index;
    const char* label;
    bool shown, checked;
};
// The literals are split after \xe9 because a hex escape swallows every hex digit that follows,
// and the letter e is one. Rows are found by their index field, so their order is free.
const optionLayout_t optionLayouts[] = {
    {optPrivate, "Partie priv\xe9" "e", false, false},
    {optThirdPerson, "Vue 3\xe8me personne", true, true},
    {optHeadshots, "Headshots only", true, false},
    {optAutoBalance, "Partie auto-\xe9quilibr\xe9" "e", true, true},
    {optFriendly, "Friendly", true, true},
};

struct panelLayout_t {
    const char* text;
    int x, y;
    bool fontC;
};
// A row's position is its menuPanel_t value. A forgotten row would still compile: the last entry
// would be filled with zeros, and its null text would turn that panel into a second title.
const panelLayout_t panelLayouts[MENU_PANEL_COUNT] = {
    {nullptr, 350, 100, false},  // the title, made from the version and the web host
    {"Choisissez*un mode de connexion", 350, 550, false},
    {"Choisissez*un mode de connexion", 350, 250, true},
    {"Liste des parties en cours*Cliquez pour rejoindre une partie", 350, 250, false},
    {"Recherche de session*Veuillez patienter...**Un lien jaune devrait apparaitre*Si rien n'apparait, consultez le wiki",
     350, 250, false},
    {"nb de joueurs:", 350, 520, false},
    {"Mode de jeu:", 350, 250, false},
    {"", 350, 600, false},
    {"Mode de degats:", 350, 400, false},
    {"", 10, 360, false},
    {"Mot de passe:", 350, 770, false},
    {"mekalu", 350, 812, false},
    {"FEEDBACK", 350, 780, false},
    {"", 10, 360, false},
    {"DESCRIPTION", 10, 360, false},
    {"", 50, 790, false},
    {"", 50, 600, true},
    {"", 550, 520, false},
};

struct boxLayout_t {
    const char* label;
    int x, y, maxLength;
    bool password;
};
// Indexed by menuBox_t. The eighth row, index 7, is boxLanName, the one box that gets a prefilled
// entry.
const boxLayout_t boxLayouts[MENU_BOX_COUNT] = {
    {"PSEUDO : ", 350, 500, 15, false},
    {"Mot de Passe : ", 350, 600, 10, true},
    {"PSEUDO : ", 350, 500, 15, false},
    {"Mot de Passe : ", 350, 600, 10, true},
    {"EMAIL : ", 350, 700, 40, false},
    {"Mot de passe (laissez vide pour une partie publique):", 350, 570, 10, true},
    {"Regles de la partie: ", 350, 650, 100, false},
    {"Ton PSEUDO: ", 300, 550, 20, false},
    {"IP du SERVEUR : ", 300, 650, 100, false},
    {"MESSAGE : ", 250, 100, 100, false},
    {"Entrez un mot de passe:", 250, 570, 10, true},
    {"Tchat global : ", 300, 670, 100, false},
};

// Returns a new widget that the caller owns. Other code casts the entries at the option indices to
// option_bouton without a check, so every option index needs a row in optionLayouts.
bouton* makeButton(int index, font_t* font) {
    const buttonLayout_t& layout = buttonLayouts[index];
    bouton* b = nullptr;
    if (index == mapBox) {
        auto* box = new MapBox;
        box->font = font;
        box->x = layout.x, box->y = layout.y;
        box->layout();
        return box;
    }
    for (const optionLayout_t& o : optionLayouts)
        if (o.index == index) {
            auto* option = new option_bouton;
            option->setFont(font);
            option->setPosition(layout.x, layout.y, 575);
            option->labelPanel.setText(o.label);
            option->shown = o.shown;
            option->setChecked(o.checked);
            return option;
        }
    b = new bouton;
    b->font = font;
    b->x = layout.x, b->y = layout.y;
    // Two plain buttons have no picture here: btnMapPicture gets its image from loadThumbnail, and
    // btnWaiting shows a text label instead.
    if (layout.picture) b->loadImage(layout.picture);
    // setButtonVisibility draws with the current flag before it works out the next one, so this
    // value keeps the button out of the first pass.
    if (index == btnPrivate) b->visible = false;
    if (index == btnMapPicture) b->hoverTest = false;
    if (index == btnWaiting) {
        b->setLabel("attente");
        // Red and green at full make yellow, the colour of the link that the session search panel
        // tells the player to expect.
        b->captionColour[0] = 255, b->captionColour[1] = 255, b->captionColour[2] = 0;
    }
    return b;
}

}  // namespace

void Engine::createMenuWidgets() {
    // A second initialisation replaces the widgets of the first.
    for (bouton*& b : buttons) delete b;
    for (text_panel*& p : textPanels) delete p;
    for (input_box*& b : inputBoxes) delete b;
    // Without the clear, the new widgets would be appended behind deleted pointers and every index
    // would reach a freed widget.
    buttons.clear(), textPanels.clear(), inputBoxes.clear();
    font_t* fontA = fonts[0];
    font_t* fontC = fonts[2];
    for (int i = 0; i < MENU_PANEL_COUNT; ++i) {
        auto* panel = new text_panel;
        const panelLayout_t& layout = panelLayouts[i];
        panel->font = layout.fontC ? fontC : fontA;
        panel->x = layout.x, panel->y = layout.y;
        panel->sizeBase = 575;
        // Only a null text asks for the title; an empty string is a normal text for a panel that
        // is filled later or stays blank.
        if (layout.text) {
            panel->setText(layout.text);
        } else {
            // Sized like the panel's own text array, so snprintf cuts a long host name to what the
            // panel can hold.
            char title[sizeof panel->text];
            std::snprintf(title, sizeof title, "BRENNAVOLT v%d*%s", webClient.version, config.webHost);
            panel->setText(title);
        }
        textPanels.push_back(panel);
    }
    for (int i = 0; i < MENU_BUTTON_COUNT; ++i) buttons.push_back(makeButton(i, fontA));
    for (int i = 0; i < MENU_BOX_COUNT; ++i) {
        auto* box = new input_box;
        const boxLayout_t& layout = boxLayouts[i];
        box->setFont(fontA);
        box->setPosition(layout.x, layout.y);
        box->label.setText(layout.label);
        box->maxLength = layout.maxLength;
        box->password = layout.password;
        // Prefills the entry, not the caption, so a LAN player has a name without typing one.
        if (i == boxLanName) box->typed.setText("PLAYER 1");
        inputBoxes.push_back(box);
    }
}
