// contact_sheet.cpp - one PNG showing every generated picture, scaled, on a checkerboard, named.
#include "tools/make_data/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "core/exceptions.h"
#include "tools/make_data/file_writers.h"
#include "tools/make_data/make_file.h"

bool writeContactSheet(const std::vector<dataFileRef_t>& files, const std::string& dataDir, const std::string& out) {
    std::vector<const dataFileRef_t*> pictures;
    for (const dataFileRef_t& f : files)
        if (isPictureRow(f.row->id)) pictures.push_back(&f);
    const int cellW = 170, cellH = 150, thumbW = 160, thumbH = 124, columns = 10;
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    canvas_t sheet(columns * cellW, rows * cellH + 30, rgb(35, 35, 40));
    sheet.text("make_data: " + std::to_string(pictures.size()) + " pictures", FONT_SANS_BOLD, 18, 8, 4,
               rgb(255, 255, 255));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const dataFileRef_t& f = *pictures[i];
        int x = static_cast<int>(i % columns) * cellW + 5, y = static_cast<int>(i / columns) * cellH + 30;
        for (int cy = 0; cy < thumbH; cy += 8)  // checkerboard shows transparency
            for (int cx = 0; cx < thumbW; cx += 8)
                sheet.fillRect(x + cx, y + cy, x + std::min(cx + 8, thumbW), y + std::min(cy + 8, thumbH),
                               ((cx + cy) / 8) % 2 ? rgb(90, 90, 100) : rgb(130, 130, 140));
        try {
            canvas_t pic = makePicture(f, dataDir).canvas;
            if (f.format == FORMAT_BMP_RGB || f.format == FORMAT_TGA_RGB)
                for (size_t k = 3; k < pic.px.size(); k += 4) pic.px[k] = 255;
            float s = std::min({thumbW / float(pic.width), thumbH / float(pic.height), 2.0f});
            int w = std::max(1, int(pic.width * s)), h = std::max(1, int(pic.height * s));
            sheet.blit(pic.scaled(w, h), x + (thumbW - w) / 2, y + (thumbH - h) / 2);
            char size[32];
            std::snprintf(size, sizeof size, "%dx%d", pic.width, pic.height);
            sheet.text(size, FONT_MONO_BOLD, 9, x + thumbW, y + thumbH - 11, rgb(255, 255, 0), ALIGN_RIGHT);
        } catch (const basic_exception& e) {
            sheet.textInBox(e.what(), FONT_MONO_BOLD, 10, x, y, x + thumbW, y + thumbH, rgb(255, 80, 80));
        }
        std::string name = f.path.substr(f.path.find('/') + 1);
        if (name.compare(0, 4, "img/") == 0) name = name.substr(4);
        sheet.textInBox(name, FONT_MONO_BOLD, 11, x, y + thumbH + 2, x + thumbW, y + thumbH + 18, rgb(230, 230, 230));
    }
    return writePng(out, sheet);
}
