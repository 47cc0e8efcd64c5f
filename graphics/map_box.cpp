// map_box.cpp - the map list box: rows, scrolling by buttons and by dragging the thumb, selection.
#include "graphics/map_box.h"

#include <algorithm>

#include "graphics/draw2d.h"
#include "graphics/font.h"

// Keeps a scrollable, selectable list of maps with one button per row. setMapNames() rebuilds the
// rows, while draw() both paints and handles input: it applies thumb dragging, then the scroll
// buttons, then row clicks, all through the shared firstVisible and selected indices.
MapBox::MapBox() {
    upButton.loadImage("suivant.bmp");
    downButton.loadImage("precedent.bmp");
    upButton.visible = downButton.visible = true;
}

void MapBox::layout() {
    x = 25, y = 370;
    upButton.x = 225, upButton.y = 402;
    // The lower button follows the row count: 13 rows put it at 354 + 390 = 744.
    downButton.x = 225, downButton.y = 354 + 30 * visibleRows;
}

void MapBox::setMapNames(const std::vector<std::string>* names) {
    clearButtons();
    // A null list and an empty one both give no rows, but only null clears listed.
    listed = names != nullptr;
    mapTotal = names ? int(names->size()) : 0;
    if (!names) return;
    for (const auto& name : *names) {
        auto row = std::make_unique<bouton>();
        row->setLabel(name.c_str());
        // Rows copy the box's font pointer here, so the font has to be set before the names.
        row->font = font;
        row->visible = true;
        rowButtons.push_back(std::move(row));
    }
}

void MapBox::setFirstVisible(int index) {
    // The lower bound is applied last so that short lists work: 5 rows with 13 visible give -8,
    // which becomes 0.
    firstVisible = std::max(0, std::min(index, int(rowButtons.size()) - visibleRows));
}

void MapBox::advanceFirstVisible() { setFirstVisible(firstVisible + 1); }

void MapBox::clearButtons() { rowButtons.clear(); }

void MapBox::draw(int mouseX, int mouseY, int width, int height, bool mouseDown, bool drawCaption,
                  float frameSeconds) {
    const float sx = width / float(UI_SPAN), sy = height / float(UI_SPAN);
    auto px = [&](float u) { return u * sx; };
    auto py = [&](float u) { return height - u * sy; };  // unit y (down) to overlay pixels (up)
    const int rows = visibleRows;
    const float upY = float(upButton.y), downY = float(downButton.y);
    // At least 1, because the thumb position divides by it when every map fits.
    const float scrollRange = float(std::max(mapTotal - rows, 1));

    if (!rowButtons.empty() && rowButtons[0]->font) rowButtons[0]->font->size = int(sy * 24);

    d2Colour(0.5f, 0.5f, 0.5f, 0.5f);
    d2Rect(px(x - 5.f), py(y - 25.f), px(x + 210.f), py(y - 20.f + 30 * rows));
    d2Colour(0, 0, 0, 1);
    d2Rect(px(x + 214.f), py(y - 25.f), px(x + 255.f), py(y - 20.f + 30 * rows));
    // With 20 maps, 13 visible and the buttons at 402 and 744, the range is 7 and the travel 262,
    // so the thumb top goes from 394 to 656.
    const float thumbTop = upY + 8 + firstVisible / scrollRange * (downY - upY - 80) - 16;
    d2Rect(px(x + 215.f) + 1, py(thumbTop), px(x + 215.f) + 1 + px(37), py(thumbTop + 32));

    const float mx = sx > 0 ? mouseX / sx : 0, my = sy > 0 ? mouseY / sy : 0;
    // Inverts the thumb formula around the thumb's centre: in the same layout 410 gives row 0 and
    // 672 gives row 7. Positions further down exceed the range and are clamped by
    // setFirstVisible().
    if (mouseDown && mx > upButton.x && mx < upButton.x + 64 && my < downY - 32 && my > upY + 8)
        setFirstVisible(int(scrollRange * (my - (upY + 8)) / (downY - upY - 80)));

    upButton.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
    downButton.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
    if (upButton.clicked) firstVisible = std::max(0, firstVisible - 1);
    if (downButton.clicked) advanceFirstVisible();

    if (!listed) return;
    const int count = std::min(mapTotal, int(rowButtons.size()));
    for (int row = firstVisible; row < firstVisible + rows && row < count; ++row) {
        bouton& b = *rowButtons[size_t(row)];
        b.y = y + 30 * (row - firstVisible);
        if (row == selected) {
            d2Colour(1, 0, 0, 1);
            d2Rect(px(float(x)), py(b.y - 25.f), px(x + 205.f), py(b.y + 5.f));
            b.x = x + 10;
            b.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
        } else {
            b.x = x;
            b.draw(mouseX, mouseY, width, height, mouseDown, drawCaption, frameSeconds);
            // This row is already painted unselected, so its red bar and 10-unit indent appear on
            // the next draw.
            if (b.clicked) selected = row;
        }
    }
}
