// crosshair.cpp - the crosshair cell and the scope pictures.
#include "graphics/crosshair.h"

#include "core/data_files.h"
#include "graphics/draw2d.h"

namespace {
// Builds the quad for the middle-of-window crosshair cell or the full-window scope picture and
// hands it to d2Quad. The constructor loads all three pictures once, and draw picks among them
// from mode, cell and size each time it runs. While a draw recorder is installed, the direct
// OpenGL calls here are skipped and just the quad is recorded.
constexpr int SCOPE_CANVAS = 1024;
constexpr int FIRST_SCOPE_ZOOM_LIMIT = 14;

// Acts on whichever texture is bound, so draw binds the picture first.
void setFilter(GLint filter) {
    if (activeDrawRecorder()) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
}  // namespace

int crosshairModeFor(bool zoomed, int weaponZoom) {
    if (!zoomed) return CROSSHAIR_MODE_CELL;
    return weaponZoom < FIRST_SCOPE_ZOOM_LIMIT ? CROSSHAIR_MODE_RIFLE_SCOPE : CROSSHAIR_MODE_SNIPER_SCOPE;
}

void crosshairCellCoords(int cell, float uv[8]) {
    if (cell < 1) cell = 1;
    if (cell > crosshair_t::CELL_COUNT) cell = crosshair_t::CELL_COUNT;
    // Texture t grows upwards while rows count downwards. Cell 10 gives row 2, column 1, so s runs
    // 0.25 to 0.5 and t also 0.25 to 0.5.
    const int row = (cell - 1) / 4, column = (cell - 1) % 4;
    const float s0 = 0.25f * float(column), s1 = s0 + 0.25f;
    const float t0 = 0.75f - 0.25f * float(row), t1 = 1.0f - 0.25f * float(row);
    const float c[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    for (int i = 0; i < 8; ++i) uv[i] = c[i];
}

crosshair_t::crosshair_t() {
    sheet.load(dataPath(DATA_CROSSHAIR_SHEET).c_str());
    rifleScope.load(dataPath(DATA_SCOPE_RIFLE).c_str(), SCOPE_CANVAS, SCOPE_CANVAS);
    sniperScope.load(dataPath(DATA_SCOPE_SNIPER).c_str(), SCOPE_CANVAS, SCOPE_CANVAS);
}

void crosshair_t::draw(int w, int h) {
    d2Colour(1, 1, 1, 1);
    if (!activeDrawRecorder()) glEnable(GL_TEXTURE_2D);
    if (mode == CROSSHAIR_MODE_RIFLE_SCOPE || mode == CROSSHAIR_MODE_SNIPER_SCOPE) {
        const picture_t& scope = mode == CROSSHAIR_MODE_RIFLE_SCOPE ? rifleScope : sniperScope;
        if (!activeDrawRecorder()) bindTexture(scope.texture.name);
        setFilter(GL_LINEAR);
        // 768 of the 1024 padded rows hold the picture, hence t stops at 0.75.
        static const float uv[8] = {0, 0, 1, 0, 1, 0.75f, 0, 0.75f};
        const float x[4] = {0, float(w), float(w), 0}, y[4] = {0, 0, float(h), float(h)};
        d2Quad(x, y, scope.texture.name, uv);
        return;
    }
    if (!activeDrawRecorder()) bindTexture(sheet.texture.name);
    setFilter(GL_NEAREST);
    // Half extents: a cell is a quarter of the sheet, so half a cell is an eighth. A 256-pixel
    // sheet at size 1 gives 32 each side of the centre.
    const int a = size * sheet.width / 8, b = size * sheet.height / 8;
    const int cx = w / 2, cy = h / 2;
    const float x[4] = {float(cx - a), float(cx + a), float(cx + a), float(cx - a)};
    const float y[4] = {float(cy - b), float(cy - b), float(cy + b), float(cy + b)};
    float uv[8];
    crosshairCellCoords(cell, uv);
    d2Quad(x, y, sheet.texture.name, uv);
}
