// hull_scene.h - small test scenes of map polygons (brushes, slopes) and their hull lists per box.
#pragma once

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "map/coll_move.h"

// A polygon wound so that its normal points along outward (clockwise seen from that side).
inline polygon_t facing(polygon_t p, const vec3d_t& outward)
{
    if (vec3dDot(polygonNormal(p), outward) < 0)
        std::reverse(p.begin(), p.end());
    return p;
}

struct hullScene {
    std::vector<polygon_t> polygons;
    std::array<ownedHulls_t, 3> owned;

    void add(const polygon_t& p)
    {
        polygons.push_back(p);
        for (int b = 0; b < 3; ++b)
            owned[b].push_back(makeCollBox(p, collBoxSizes[b]));
    }

    // The six outward faces of the solid box lo..hi.
    void addBrush(const vec3d_t& lo, const vec3d_t& hi)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int side = 0; side < 2; ++side) {
                polygon_t p(4);
                const double du[4] = {lo[u], hi[u], hi[u], lo[u]}, dv[4] = {lo[v], lo[v], hi[v], hi[v]};
                for (int i = 0; i < 4; ++i) {
                    p[i][axis] = side ? hi[axis] : lo[axis];
                    p[i][u] = du[i];
                    p[i][v] = dv[i];
                }
                vec3d_t out;
                out[axis] = side ? 1 : -1;
                add(facing(p, out));
            }
        }
    }

    hullList_t list(int box) const
    {
        hullList_t l;
        for (const auto& h : owned[box])
            l.push_back(h.get());
        return l;
    }
};
