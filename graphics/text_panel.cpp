// text_panel.cpp - text panel row breaking, font size by window width and drawing.
#include "graphics/text_panel.h"

#include <cstring>

#include "graphics/bouton.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"

namespace {
// Tested before a character is added, so the character that finds 55 in the row still joins it.
constexpr size_t PANEL_ROW_FULL = 55;
constexpr size_t PANEL_MAX_ROWS = 30;
}  // namespace

void text_panel::setText(const char* value) { copyText(text, value); }

int text_panel::fontSizeFor(int width, int base) {
    // Widened so that the product cannot overflow int. Width 1280 and base 800 give 1024, then 29,
    // and the odd result goes up to 30.
    const long long q = (static_cast<long long>(width) * base / UI_SPAN) / 35;
    return int(q + q % 2);
}

std::vector<std::string> text_panel::rows(const char* value) {
    std::vector<std::string> out;
    std::string row;
    // Reads no further than the size of the member text, and null gives no rows. Naming the
    // parameter text as well would make sizeof measure a pointer.
    const size_t length = value ? strnlen(value, sizeof text) : 0;
    for (size_t i = 0; i < length && out.size() < PANEL_MAX_ROWS; ++i) {
        // Adjacent stars give empty rows: "a**b" becomes "a", "" and "b". A star at the very end
        // adds none.
        if (value[i] == '*') {
            out.push_back(row);
            row.clear();
        } else if (row.size() >= PANEL_ROW_FULL) {
            row += value[i];
            out.push_back(row);
            row.clear();
        } else {
            row += value[i];
        }
    }
    if (!row.empty() && out.size() < PANEL_MAX_ROWS) out.push_back(row);
    return out;
}

bool text_panel::begin(int width, int height) {
    d2Colour(1, 1, 1, 1);
    // The size is set even for a hidden panel. A true result guarantees a font, which printRows
    // uses unchecked.
    if (font) font->size = fontSizeFor(width, sizeBase);
    if (!visible) {
        d2Blend(false);
        return false;
    }
    return font != nullptr;
}

void text_panel::printRows(const std::vector<std::string>& lines, int width, int height) {
    const int px = int(static_cast<long long>(x) * width / UI_SPAN);
    const int py = int(static_cast<long long>(y) * height / UI_SPAN);
    d2DepthWrites(false);
    d2Blend(true);
    d2Colour(1, 1, 1, 1);
    // With height 600, py 60 and size 20 the rows start at 540, 520 and so on.
    for (size_t k = 0; k < lines.size(); ++k) font->print(px, height - py - int(k) * font->size, lines[k].c_str());
    d2DepthWrites(true);
    d2Blend(false);
}

void text_panel::draw(int width, int height, float) {
    if (begin(width, height)) printRows(rows(text), width, height);
}

void text_panel::drawMasked(int width, int height) {
    // Skips rows(), which would take each star as a row break.
    if (begin(width, height)) printRows({std::string(strnlen(text, sizeof text), '*')}, width, height);
}
