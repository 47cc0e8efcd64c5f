// images_menu.cpp - button pictures, splash, menu backdrop and map thumbnails.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/exceptions.h"
#include "map/bsp_file.h"
#include "tools/make_data/makers.h"

namespace {

// Draws the menu pictures in memory and hands each back as a canvas paired with a depth number;
// nothing here writes a file. makeButtonPicture looks a file name up in the labelled table first,
// then in a chain of fixed names, and throws when neither knows it. The text buttons and the
// padlock button share buttonBody, while the round buttons, boxes and heart are built from plain
// shapes. The splash and backdrop use fixed coordinates, and the map thumbnail is worked out from
// the bytes of a BSP file. Painting runs back to front throughout, so the order of the draw calls
// decides what stays visible.
struct buttonStyle_t {
    const char* name;
    const char* label;
    int width, height;
    colour_t top, bottom;
};

// These stand before the table that copies them: variables in one file are initialised in order of
// definition, so a table placed first could pick up zeros.
const colour_t BLUE_TOP = rgb(70, 120, 200), BLUE_BOTTOM = rgb(20, 40, 95);
const colour_t RED_TOP = rgb(200, 70, 60), RED_BOTTOM = rgb(95, 20, 20);
const colour_t GREEN_TOP = rgb(80, 180, 80), GREEN_BOTTOM = rgb(20, 80, 25);
const colour_t GOLD_TOP = rgb(230, 160, 50), GOLD_BOTTOM = rgb(120, 60, 10);
const colour_t GREY_TOP = rgb(140, 140, 150), GREY_BOTTOM = rgb(50, 50, 60);

// Labelled buttons. Widths are multiples of 4 so that any of them could be an 8-bit BMP.
const buttonStyle_t labelled[] = {
    {"internet.png", "INTERNET", 128, 40, BLUE_TOP, BLUE_BOTTOM},
    {"login.png", "S'IDENTIFIER", 128, 40, BLUE_TOP, BLUE_BOTTOM},
    {"jouer.png", "JOUER", 128, 40, GREEN_TOP, GREEN_BOTTOM},
    {"quitter.png", "QUITTER", 128, 40, RED_TOP, RED_BOTTOM},
    {"creer.png", "CRÉER", 128, 40, GREEN_TOP, GREEN_BOTTOM},
    {"retour.png", "RETOUR", 128, 40, RED_TOP, RED_BOTTOM},
    {"lancer.png", "LANCER", 128, 40, GREEN_TOP, GREEN_BOTTOM},
    {"valider.png", "VALIDER", 128, 40, GREEN_TOP, GREEN_BOTTOM},
    {"lan.png", "RÉSEAU LOCAL", 128, 40, BLUE_TOP, BLUE_BOTTOM},
    {"deconnexion.png", "DÉCONNEXION", 128, 40, RED_TOP, RED_BOTTOM},
    {"tournois.bmp", "TOURNOIS", 128, 40, BLUE_TOP, BLUE_BOTTOM},
    {"ctf.png", "CAPTURE DU DRAPEAU", 176, 40, GOLD_TOP, GOLD_BOTTOM},
    {"duel.png", "DUEL", 176, 40, GOLD_TOP, GOLD_BOTTOM},
    {"carnage.png", "CARNAGE", 176, 40, GOLD_TOP, GOLD_BOTTOM},
    {"sniper.png", "SNIPER", 176, 40, GOLD_TOP, GOLD_BOTTOM},
    {"equipe.png", "ÉQUIPE", 176, 40, GOLD_TOP, GOLD_BOTTOM},
    {"tirs_normeaux.png", "DÉGÂTS NORMAUX", 176, 40, GREY_TOP, GREY_BOTTOM},
    {"friendly.png", "DÉGÂTS ENNEMIS", 176, 40, GREY_TOP, GREY_BOTTOM},
    {"fire_self.png", "DÉGÂTS FIRESELF", 176, 40, GREY_TOP, GREY_BOTTOM},
};

// Paints a dark rounded plate, a gradient inset by 2 pixels, then a pale gloss. It takes its size
// from the canvas and has to run before any label or icon, which it would cover.
void buttonBody(canvas_t& c, colour_t top, colour_t bottom) {
    // The shorter side sets the corner radius: a 128 by 40 button gets 10, its inner gradient 8
    // and its gloss 7, so the curves stay nested.
    const float r = std::min(c.height, c.width) * 0.25f;
    c.fillRoundRect(0, 0, c.width, c.height, r, rgb(10, 10, 20, 230));
    // The gradient fills a whole rectangle, so it is made on a scratch canvas and copied through a
    // rounded mask; drawn straight onto c it would square off the corners.
    canvas_t body(c.width, c.height);
    body.verticalGradient(top, bottom);
    canvas_t mask(c.width, c.height);
    mask.fillRoundRect(2, 2, c.width - 2, c.height - 2, r - 2, rgb(255, 255, 255));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            colour_t m = mask.get(x, y);
            // The mask's alpha serves as the blend weight, so a partly covered edge pixel mixes
            // the gradient with the dark plate under it. An alpha of 128 gives a weight of about
            // 0.5.
            if (m.a) c.blend(x, y, body.get(x, y), m.a / 255.0f);
        }
    // gloss on the upper half
    c.fillRoundRect(4, 3, c.width - 4, c.height / 2.0f, r - 3, rgb(255, 255, 255, 50));
}

// Expects a style wide enough for its label plus the side margins of the text box; the depth is 32
// whatever extension the style's name has.
picture_t labelledButton(const buttonStyle_t& s) {
    picture_t p{canvas_t(s.width, s.height), 32};
    buttonBody(p.canvas, s.top, s.bottom);
    int h = p.canvas.height;
    // The shadow goes first, in the label's own box moved one pixel right and down: for 128 by 40
    // it is (7, 2) to (121, 40) against (6, 1) to (120, 39). Change both boxes together or the
    // shadow drifts.
    p.canvas.textInBox(s.label, FONT_SANS_BOLD, 20, 7, 1 + 1, s.width - 7, h - 1 + 1, rgb(0, 0, 0, 160));
    p.canvas.textInBox(s.label, FONT_SANS_BOLD, 20, 6, 1, s.width - 8, h - 1, rgb(255, 255, 255));
    return p;
}

// Arrow pointing by (dx, dy), drawn as a filled triangle in a round button.
picture_t arrowButton(int size, float dx, float dy, colour_t top, colour_t bottom) {
    picture_t p{canvas_t(size, size), 8};
    canvas_t& c = p.canvas;
    float m = size / 2.0f;
    // This disc is 1.5 pixels larger in radius than the gradient copied over it below, which
    // leaves a dark rim. At size 32 the radii are 15.5 and 14.
    c.fillCircle(m, m, m - 0.5f, rgb(10, 10, 20));
    canvas_t body(size, size);
    body.verticalGradient(top, bottom);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::hypot(x + 0.5f - m, y + 0.5f - m) < m - 2) c.set(x, y, body.get(x, y));
    // (px, py) is the direction turned by a quarter, used to spread the two base corners. (dx, dy)
    // should have length 1, since it also scales the arrow. At size 32 pointing right, a is 8.8,
    // the tip lies at x 24.8 and the base at x 10.72, with corners at y 7.2 and 24.8.
    float a = m * 0.55f, px = -dy, py = dx;
    c.fillPolygon({m + dx * a, m + dy * a, m - dx * a * 0.6f + px * a, m - dy * a * 0.6f + py * a,
                   m - dx * a * 0.6f - px * a, m - dy * a * 0.6f - py * a},
                  rgb(255, 255, 255));
    return p;
}

// Coordinates are laid out on a 32-unit grid and scaled by s, so every shape has to keep the
// factor. The triangle's top corners at 3.4 and 28.6 sit just inside the circles' outer edges at y
// 13 (about 3.3 and 28.7), which hides the join.
picture_t heart(int size) {
    picture_t p{canvas_t(size, size), 8};
    float s = size / 32.0f;
    p.canvas.fillCircle(10 * s, 11 * s, 7 * s, rgb(220, 20, 30));
    p.canvas.fillCircle(22 * s, 11 * s, 7 * s, rgb(220, 20, 30));
    p.canvas.fillPolygon({3.4f * s, 13 * s, 28.6f * s, 13 * s, 16 * s, 29 * s}, rgb(220, 20, 30));
    p.canvas.fillCircle(10 * s, 9 * s, 2.5f * s, rgb(255, 160, 160));
    return p;
}

// A kind other than 1 or 2 gives the empty box.
picture_t checkBox(int kind) {  // 0 empty, 1 ticked, 2 error
    picture_t p{canvas_t(24, 24), 32};
    canvas_t& c = p.canvas;
    // The frame is what remains of this light square once the dark one, inset by 2 pixels, is
    // painted on it.
    c.fillRoundRect(1, 1, 23, 23, 4, rgb(230, 230, 235));
    c.fillRoundRect(3, 3, 21, 21, 3, rgb(40, 45, 60));
    if (kind == 1) {
        // Both strokes of the tick share the point (10, 17); move it in both lines or the tick
        // comes apart.
        c.line(6, 12, 10, 17, 3, rgb(80, 230, 80));
        c.line(10, 17, 18, 6, 3, rgb(80, 230, 80));
    } else if (kind == 2) {
        c.line(7, 7, 17, 17, 3, rgb(240, 50, 50));
        c.line(17, 7, 7, 17, 3, rgb(240, 50, 50));
    }
    return p;
}

picture_t padlockButton(bool closed) {
    picture_t p{canvas_t(96, 32), 32};
    canvas_t& c = p.canvas;
    buttonBody(c, closed ? RED_TOP : GREEN_TOP, closed ? RED_BOTTOM : GREEN_BOTTOM);
    c.fillRoundRect(8, 14, 24, 27, 2, rgb(240, 200, 60));
    // The closed shackle is centred on the body's top edge, while the open one sits 5 pixels right
    // and 3 up, so it looks swung free.
    if (closed)
        c.ring(16, 14, 5, 2.5f, rgb(230, 230, 230));
    else
        c.ring(21, 11, 5, 2.5f, rgb(230, 230, 230));
    // Painted after the ring so that the body hides the ring's lower part and only the arc above y
    // 14 reads as a shackle.
    c.fillRoundRect(8, 14, 24, 27, 2, rgb(240, 200, 60));
    c.fillCircle(16, 20, 1.8f, rgb(60, 40, 0));
    c.textInBox(closed ? "AVEC MDP" : "SANS MDP", FONT_SANS_BOLD, 14, 28, 2, 92, 30, rgb(255, 255, 255));
    return p;
}

picture_t refreshButton() {
    picture_t p{canvas_t(32, 32), 8};
    canvas_t& c = p.canvas;
    c.fillCircle(16, 16, 15.5f, rgb(10, 10, 20));
    c.fillCircle(16, 16, 14, rgb(40, 90, 170));
    c.ring(16, 16, 9, 3, rgb(255, 255, 255));
    // The gap is made by painting the disc's own blue over a quarter of the ring, so this colour
    // must match the disc, and the arrowhead has to come afterwards.
    c.fillRect(16, 3, 30, 16, rgb(40, 90, 170));  // gap in the ring
    c.fillPolygon({16, 2, 22, 7, 16, 12}, rgb(255, 255, 255));
    c.line(16, 11, 16, 21, 3, rgb(255, 255, 120));
    c.line(11, 16, 21, 16, 3, rgb(255, 255, 120));
    return p;
}

// Both layers are translucent, so whatever lies behind the field shows through; the 2-pixel inset
// leaves the lighter border.
picture_t inputField() {
    picture_t p{canvas_t(256, 32), 32};
    p.canvas.fillRoundRect(0, 0, 256, 32, 6, rgb(200, 210, 255, 200));
    p.canvas.fillRoundRect(2, 2, 254, 30, 5, rgb(15, 25, 60, 190));
    return p;
}

}  // namespace

// Names must match exactly, case and extension included. The table is searched first, so an entry
// there would win over the same name in the chain below.
picture_t makeButtonPicture(const std::string& name) {
    for (const buttonStyle_t& s : labelled)
        if (name == s.name) return labelledButton(s);
    if (name == "vie.bmp") return heart(32);
    if (name == "droite.bmp") return arrowButton(32, 1, 0, BLUE_TOP, BLUE_BOTTOM);
    if (name == "gauche.bmp") return arrowButton(32, -1, 0, BLUE_TOP, BLUE_BOTTOM);
    // Canvas y grows downwards, so (0, -1) points up and (0, 1) points down.
    if (name == "suivant.bmp") return arrowButton(24, 0, -1, BLUE_TOP, BLUE_BOTTOM);
    if (name == "precedent.bmp") return arrowButton(24, 0, 1, BLUE_TOP, BLUE_BOTTOM);
    if (name == "suivant_droite.bmp") return arrowButton(24, 1, 0, GREEN_TOP, GREEN_BOTTOM);
    if (name == "nb_plus.bmp") return refreshButton();
    if (name == "avec_mdp.bmp") return padlockButton(true);
    if (name == "sans_mdp.bmp") return padlockButton(false);
    if (name == "fond.bmp") return inputField();
    if (name == "case_vide.png") return checkBox(0);
    if (name == "case_pleine.png") return checkBox(1);
    if (name == "case_erreur.png") return checkBox(2);
    // An unknown name is an error rather than a blank picture, so a file added to the data list
    // needs an entry here too.
    throw basic_exception(("no maker for button picture " + name).c_str());
}

namespace {

// (x, y) is the origin of the shape's grid, not its leftmost point: the bolt spans 2 to 16 units
// across and 32 down. At scale 4.2 from x 22 it covers x 30.4 to 89.2 and is 134.4 pixels tall.
void lightningBolt(canvas_t& c, float x, float y, float s, colour_t col) {
    c.fillPolygon({x + 10 * s, y, x + 2 * s, y + 18 * s, x + 8 * s, y + 18 * s, x + 3 * s, y + 32 * s,
                   x + 16 * s, y + 12 * s, x + 10 * s, y + 12 * s, x + 15 * s, y},
                  col);
}

}  // namespace

picture_t makeSplash() {
    picture_t p{canvas_t(512, 256), 32};
    canvas_t& c = p.canvas;
    c.verticalGradient(rgb(10, 15, 40), rgb(40, 10, 20));
    c.softSpot(256, 120, 200, rgb(80, 120, 255, 120));
    lightningBolt(c, 22, 60, 4.2f, rgb(255, 230, 60));
    lightningBolt(c, 424, 60, 4.2f, rgb(255, 230, 60));
    // The title's shadow, offset by 3 pixels each way, has to be drawn before the white text.
    c.text("BRENNAVOLT", FONT_DEJAVU_BOLD, 46, 259, 78, rgb(0, 0, 0, 180), ALIGN_CENTRE);
    c.text("BRENNAVOLT", FONT_DEJAVU_BOLD, 46, 256, 75, rgb(255, 255, 255), ALIGN_CENTRE);
    c.text("GIGN contre TERRO", FONT_SANS_BOLD, 22, 256, 145, rgb(255, 210, 120), ALIGN_CENTRE);
    c.text("Chargement...", FONT_MONO_BOLD, 16, 256, 215, rgb(180, 200, 255), ALIGN_CENTRE);
    return p;
}

picture_t makeBackground() {
    picture_t p{canvas_t(1024, 512), 32};
    canvas_t& c = p.canvas;
    c.verticalGradient(rgb(15, 20, 55), rgb(60, 25, 45));
    for (int x = 0; x < 1024; x += 32) c.line(x, 0, x, 512, 1, rgb(120, 140, 255, 25));
    for (int y = 0; y < 512; y += 32) c.line(0, y, 1024, y, 1, rgb(120, 140, 255, 25));
    // The seed is fixed, so each run starts the same sequence. One more or one fewer draw anywhere
    // in the loop reshapes every building after it.
    toolRandom_t rnd(7);
    int x = 0;
    while (x < 1024) {  // a skyline of blocks with lit windows
        // The width takes the first draw and the height the second. Draws of 0.5 and 0.5 give a
        // block 60 wide and 190 high.
        int w = 30 + static_cast<int>(rnd.unit() * 60), h = 80 + static_cast<int>(rnd.unit() * 220);
        c.fillRect(x, 512 - h, x + w, 512, rgb(8, 8, 18));
        // Rows start 8 pixels below the roof and none begins at 500 or lower. A number is drawn
        // for each window, lit or dark, so changing the 0.3 threshold keeps the buildings as they
        // are.
        for (int wy = 512 - h + 8; wy < 500; wy += 14)
            for (int wx = x + 5; wx < x + w - 6; wx += 10)
                if (rnd.unit() < 0.3f) c.fillRect(wx, wy, wx + 4, wy + 6, rgb(230, 200, 90, 200));
        x += w + 2;
    }
    // The lettering follows the skyline so that no block can cover it.
    c.text("BRENNAVOLT", FONT_DEJAVU_BOLD, 110, 512, 70, rgb(255, 255, 255, 60), ALIGN_CENTRE);
    c.text("GIGN", FONT_SANS_BOLD, 48, 200, 200, rgb(90, 150, 255, 140), ALIGN_CENTRE);
    c.text("TERRO", FONT_SANS_BOLD, 48, 824, 200, rgb(255, 110, 80, 140), ALIGN_CENTRE);
    return p;
}

// A plan view of the map: every edge of the BSP drawn from above, coloured by height, and the
// map's name under it. The vertex and edge lumps are read with bounds checked.
picture_t makeMapThumbnail(const std::string& mapName, const std::string& bytes) {
    picture_t p{canvas_t(128, 96, rgb(12, 16, 28)), 24};
    canvas_t& c = p.canvas;
    bsp_file_t bsp(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const std::vector<bspVertex_t>& v = bsp.vertexes;
    // The limits start inside out so that the first vertex replaces them. With no vertices they
    // stay that way, and the size test below skips the drawing.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const bspVertex_t& q : v) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        minZ = std::min(minZ, q.z), maxZ = std::max(maxZ, q.z);
    }
    // Without some width and depth the scale would divide by zero; such a map gets just the dark
    // background and its name.
    if (v.size() >= 2 && maxX > minX && maxY > minY) {
        const float areaW = 120, areaH = 72;
        // The smaller ratio fits both directions without distortion. A map of 2400 by 720 units
        // gives 0.05 and 0.1, so 0.05 is used and the plan measures 120 by 36; centring then puts
        // ox at 4 and oy at 22.
        float scale = std::min(areaW / (maxX - minX), areaH / (maxY - minY));
        float ox = 4 + (areaW - (maxX - minX) * scale) / 2, oy = 4 + (areaH - (maxY - minY) * scale) / 2;
        for (const bspEdge_t& e : bsp.edges) {
            // the reader checked every edge's vertex indices
            const bspVertex_t& a = v[static_cast<uint16_t>(e.v[0])];
            // Reading the index as unsigned keeps numbers above 32767 from turning negative if the
            // field is signed.
            const bspVertex_t& b = v[static_cast<uint16_t>(e.v[1])];
            float z = (a.z + b.z) / 2;
            // An edge takes the colour of its midpoint height: with heights from 0 to 200, an edge
            // from 100 to 200 gives t = 0.75. A flat map uses the middle colour, which avoids
            // dividing by zero.
            float t = maxZ > minZ ? (z - minZ) / (maxZ - minZ) : 0.5f;
            // map y grows north: draw it upwards
            c.line(ox + (a.x - minX) * scale, oy + (maxY - a.y) * scale, ox + (b.x - minX) * scale,
                   oy + (maxY - b.y) * scale, 1.0f, mix(rgb(40, 160, 255, 140), rgb(255, 230, 80, 200), t));
        }
    }
    // The plan area ends at y 76, so this strip covers none of it.
    c.fillRect(0, 78, 128, 96, rgb(0, 0, 0));
    c.textInBox(mapName, FONT_SANS_BOLD, 14, 2, 78, 126, 96, rgb(255, 255, 255));
    return p;
}

// Keeps the size, depth and name strip of makeMapThumbnail, so the two kinds can stand in for each
// other.
picture_t makeUnknownThumbnail() {
    picture_t p{canvas_t(128, 96), 24};
    canvas_t& c = p.canvas;
    c.verticalGradient(rgb(60, 60, 70), rgb(25, 25, 30));
    c.text("?", FONT_DEJAVU_BOLD, 56, 64, 4, rgb(230, 230, 230), ALIGN_CENTRE);
    c.fillRect(0, 78, 128, 96, rgb(0, 0, 0));
    c.textInBox("CARTE INCONNUE", FONT_SANS_BOLD, 14, 2, 78, 126, 96, rgb(255, 200, 80));
    return p;
}
