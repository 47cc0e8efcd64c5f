// view_picture.cpp - window pictures read back and compared.
#include "view_picture.h"

#include <algorithm>
#include <cstdlib>

#include "program_process.h"

namespace {
// Cuts a rectangle out of a window's picture and compares pictures channel by channel. Pixels are
// packed as 0xRRGGBB, so shifts 16, 8 and 0 give red, green and blue. A picture without pixels
// stands for a failed read, and the comparisons accept it.
int channel(uint32_t p, int shift) { return int(p >> shift & 255); }
}  // namespace

windowPicture_t readWindowRegion(const std::string& windowId, int windowWidth, int windowHeight, int x, int y, int width,
                           int height) {
    windowPicture_t out;
    std::vector<uint32_t> whole;
    // The bounds are tested first, so the copy below stays inside the whole picture and a bad
    // rectangle reads nothing.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > windowWidth || y + height > windowHeight ||
        !readWindowPicture(windowId, windowWidth, windowHeight, whole))
        return out;
    out.width = width, out.height = height;
    out.pixels.reserve(size_t(width) * size_t(height));
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            out.pixels.push_back(whole[size_t(row) * size_t(windowWidth) + size_t(column)]);
    return out;
}

size_t differingPixels(const windowPicture_t& a, const windowPicture_t& b, int tolerance) {
    // One empty picture against 100 pixels counts 100, a share of 1; two empty ones count 0.
    if (a.width != b.width || a.height != b.height || a.empty() || b.empty())
        return std::max(a.pixels.size(), b.pixels.size());
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(channel(a.pixels[i], shift) - channel(b.pixels[i], shift)) > tolerance) {
                ++n;
                // Leaving the channel loop counts a pixel once, even when all three channels
                // differ.
                break;
            }
    return n;
}

double differingShare(const windowPicture_t& a, const windowPicture_t& b, int tolerance) {
    const size_t all = std::max(a.pixels.size(), b.pixels.size());
    return all == 0 ? 0.0 : double(differingPixels(a, b, tolerance)) / double(all);
}

size_t pixelsNear(const windowPicture_t& p, int r, int g, int b, int tolerance) {
    size_t n = 0;
    for (uint32_t c : p.pixels)
        if (std::abs(channel(c, 16) - r) <= tolerance && std::abs(channel(c, 8) - g) <= tolerance &&
            std::abs(channel(c, 0) - b) <= tolerance)
            ++n;
    return n;
}
