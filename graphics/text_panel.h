// text_panel.h - the multi-line label of the menus: '*' starts a new row, rows of at most 56.
#pragma once

#include <string>
#include <vector>

class font_t;

class text_panel {
public:
    char text[500] = {};
    bool visible = false;
    font_t* font = nullptr;  // not owned; its size is written by every draw
    int x = 0, y = 0;        // start of the first row's baseline, UI_SPAN units
    int sizeBase = 0;        // the printed size follows from it and the window width

    void setText(const char* value);
    void draw(int width, int height, float frameSeconds);
    // Draws one row of as many '*' as the text has characters (password fields).
    void drawMasked(int width, int height);

    // The printed size for a window width: floor(floor(width / 1000 * base) / 35), made even.
    static int fontSizeFor(int width, int base);
    // Rows of the text: '*' and the end close a row (the '*' is not printed); a character that
    // comes when the row holds 55 is the row's 56th and last. At most 30 rows.
    static std::vector<std::string> rows(const char* text);

private:
    bool begin(int width, int height);
    void printRows(const std::vector<std::string>& lines, int width, int height);
};
