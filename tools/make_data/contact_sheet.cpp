// contact_sheet.cpp - one PNG showing every generated picture, scaled, on a checkerboard, named.
#include "tools/make_data/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "core/exceptions.h"
#include "graphics/image.h"
#include "tools/make_data/file_writers.h"
#include "tools/make_data/make_file.h"

namespace {

// The picture as the game reads it from the tree (rows bottom-up, RGB or RGBA), or, when the file
// cannot be read, as the tool makes it.
canvas_t pictureOf(const dataFileRef_t& f, const std::string& dataDir, bool& fromFile) {
    image_t img;
    const std::string path = underDataDir(dataDir, f.path);
    // The size and depth are looked at only after a successful load. A file of another depth
    // counts as unreadable and is drawn by the maker instead.
    fromFile = loadImageFile(path.c_str(), img) && img.width > 0 && img.height > 0 && (img.bits == 24 || img.bits == 32);
    if (!fromFile) {
        // An image that loaded but was turned down may still hold its pixels.
        img.release();
        canvas_t made = makePicture(f, dataDir).canvas;
        // These formats store no alpha, so the made picture is shown opaque, as its file would be.
        if (f.format == FORMAT_BMP_RGB || f.format == FORMAT_TGA_RGB)
            for (size_t k = 3; k < made.px.size(); k += 4) made.px[k] = 255;
        return made;
    }
    canvas_t c(img.width, img.height);
    const int bpp = img.bits / 8;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Turns bottom-up rows into top-first ones: with height 4, y = 0 reads stored row 3.
            // Rows are taken as tightly packed, red first.
            const unsigned char* p = img.pixels + (static_cast<size_t>(img.height - 1 - y) * img.width + x) * bpp;
            c.set(x, y, rgb(p[0], p[1], p[2], bpp == 4 ? p[3] : 255));
        }
    img.release();
    return c;
}

}  // namespace

// Pictures keep their order in files and fill the sheet row by row, ten across. The result is that
// of writing the PNG; a picture that cannot be made does not change it.
bool writeContactSheet(const std::vector<dataFileRef_t>& files, const std::string& dataDir, const std::string& out) {
    std::vector<const dataFileRef_t*> pictures;
    for (const dataFileRef_t& f : files)
        if (isPictureRow(f.row->id)) pictures.push_back(&f);
    const int cellW = 170, cellH = 150, thumbW = 160, thumbH = 124, columns = 10;
    // Rounds up: 23 pictures need 3 rows, a sheet of 1700 x 480 with the title band.
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    canvas_t sheet(columns * cellW, rows * cellH + 30, rgb(35, 35, 40));
    sheet.text("make_data: " + std::to_string(pictures.size()) + " pictures", FONT_SANS_BOLD, 18, 8, 4,
               rgb(255, 255, 255));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const dataFileRef_t& f = *pictures[i];
        // Picture 12 lands in column 2, row 1, at x = 345, y = 180.
        int x = static_cast<int>(i % columns) * cellW + 5, y = static_cast<int>(i / columns) * cellH + 30;
        // 124 is not a multiple of 8, so the last row of tiles is cut to 4 pixels by the min
        // below.
        for (int cy = 0; cy < thumbH; cy += 8)  // checkerboard shows transparency
            for (int cx = 0; cx < thumbW; cx += 8)
                sheet.fillRect(x + cx, y + cy, x + std::min(cx + 8, thumbW), y + std::min(cy + 8, thumbH),
                               ((cx + cy) / 8) % 2 ? rgb(90, 90, 100) : rgb(130, 130, 140));
        // A maker's exception costs one cell, which then shows the message; the remaining pictures
        // are still drawn.
        try {
            bool fromFile = false;
            canvas_t pic = pictureOf(f, dataDir, fromFile);
            // Keeps the proportions and enlarges at most twice: 1024 x 768 becomes 160 x 120, and
            // 32 x 32 becomes 64 x 64.
            float s = std::min({thumbW / float(pic.width), thumbH / float(pic.height), 2.0f});
            // A very long, thin picture would otherwise round down to nothing.
            int w = std::max(1, int(pic.width * s)), h = std::max(1, int(pic.height * s));
            sheet.blit(pic.scaled(w, h), x + (thumbW - w) / 2, y + (thumbH - h) / 2);
            char size[32];
            std::snprintf(size, sizeof size, "%dx%d%s", pic.width, pic.height, fromFile ? "" : " (not on disk)");
            sheet.text(size, FONT_MONO_BOLD, 9, x + thumbW, y + thumbH - 11, rgb(255, 255, 0), ALIGN_RIGHT);
        } catch (const basic_exception& e) {
            sheet.textInBox(e.what(), FONT_MONO_BOLD, 10, x, y, x + thumbW, y + thumbH, rgb(255, 80, 80));
        }
        // Drops the first folder. Without a slash, npos + 1 wraps to 0 and the whole path stays.
        std::string name = f.path.substr(f.path.find('/') + 1);
        if (name.compare(0, 4, "img/") == 0) name = name.substr(4);
        sheet.textInBox(name, FONT_MONO_BOLD, 11, x, y + thumbH + 2, x + thumbW, y + thumbH + 18, rgb(230, 230, 230));
    }
    return writePng(out, sheet);
}
