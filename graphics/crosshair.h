// crosshair.h - crosshair_t: one cell of the 4 x 4 crosshair sheet in the middle of the window, or a
// scope picture over the whole window while a sniper weapon zooms.
#pragma once

#include "graphics/image_texture.h"

enum { CROSSHAIR_MODE_CELL = 0, CROSSHAIR_MODE_RIFLE_SCOPE = 1, CROSSHAIR_MODE_SNIPER_SCOPE = 2 };

// The picture a player sees: the cell when not zooming, else the first scope below zoom 14.
int crosshairModeFor(bool zoomed, int weaponZoom);

// Texture coordinates of a cell (1 top-left to 16 bottom-right; outside 1..16 taken as the nearest),
// lower-left, lower-right, upper-right, upper-left.
void crosshairCellCoords(int cell, float uv[8]);

// Made by Engine::init, main thread only.
class crosshair_t {
public:
    static constexpr int CELL_COUNT = 16;

    int mode = CROSSHAIR_MODE_CELL;
    int cell = 10;  // 1 to 16
    int size = 1;   // 1: a cell at its own pixel size
    picture_t sheet;
    picture_t rifleScope;   // padded to 1024 x 1024, the picture in its lower 768 rows
    picture_t sniperScope;

    crosshair_t();
    crosshair_t(const crosshair_t&) = delete;
    crosshair_t& operator=(const crosshair_t&) = delete;

    // The overlay projection (window pixels, y up) is current.
    void draw(int width, int height);
};
