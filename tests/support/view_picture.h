// view_picture.h - what a program's window shows, read back and compared: a part of the window as a
// picture, the share of its pixels that differ from another's, and the pixels near a colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct windowPicture_t {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row by row from the top, 0xRRGGBB
    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The window's rectangle from (x, y) (window pixels from its top-left corner), width x height;
// empty when the window cannot be read. windowWidth, windowHeight: the window's own size.
windowPicture_t readWindowRegion(const std::string& windowId, int windowWidth, int windowHeight, int x, int y, int width,
                           int height);

// Pixels of two pictures of one size whose colour differs by more than `tolerance` in one channel at
// least; every pixel when the sizes differ.
size_t differingPixels(const windowPicture_t& a, const windowPicture_t& b, int tolerance = 12);
// The same as a share of the picture, 0 to 1.
double differingShare(const windowPicture_t& a, const windowPicture_t& b, int tolerance = 12);

// Pixels of the picture whose colour is near (r, g, b): each channel within `tolerance`.
size_t pixelsNear(const windowPicture_t& p, int r, int g, int b, int tolerance);
