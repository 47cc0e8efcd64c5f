// visibility.cpp - visibility rows to lists of leaf numbers, and the World's per-leaf lists.
#include "map/visibility.h"

#include "map/file_refusal.h"
#include "map/world.h"

void decodeVisibilityRow(const uint8_t* vis, size_t visLength, int visofs, int visleafs, int leafCount,
                         std::vector<int>& out) {
    out.clear();
    size_t pos = size_t(visofs);
    int64_t n = 1;
    while (n < visleafs) {
        if (pos >= visLength) refuseFile("bsp: visibility row at %d runs past the lump", visofs);
        uint8_t b = vis[pos++];
        if (b != 0) {
            for (int k = 0; k < 8; ++k) {
                if (!(b & (1u << k))) continue;
                if (n + k >= leafCount)
                    refuseFile("bsp: visibility row at %d names leaf %lld of %d", visofs, (long long)(n + k), leafCount);
                out.push_back(int(n + k));
            }
            n += 8;
        } else {
            if (pos >= visLength) refuseFile("bsp: visibility row at %d runs past the lump", visofs);
            n += 8 * int64_t(vis[pos++]);
        }
    }
}

void World::buildVisibleLeaves() {
    visibleLeaves.clear();
    const int visleafs = bsp->models[0].visleafs;
    for (const bspRawLeaf_t& leaf : bsp->rawLeafs) {
        visibleLeaves.emplace_back();
        // A leaf without a row (negative offset) gets an empty list: everything is drawn from it.
        if (visleafs <= 1 || leaf.visofs < 0) continue;
        decodeVisibilityRow(bsp->visibility.data(), bsp->visibility.size(), leaf.visofs, visleafs,
                            int(bsp->leafs.size()), visibleLeaves.back());
    }
}
