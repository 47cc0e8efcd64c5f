// map_boxes.h - the solid brushes of a map's source (data/map/<name>.map) as boxes, for a scripted game to
// know whether a straight line between two players crosses a wall, a crate or a pillar. Each brush is
// taken as the box around the points of its planes: exact for the upright brushes the maps are made of,
// a little larger for a ramp. Brushes that a shot passes through (grates, water, illusions) are left out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mapBoxes {

struct box_t {
    double lo[3], hi[3];
};

inline bool solidClass(const std::string& c) {
    return c == "worldspawn" || c == "func_wall" || c == "func_door" || c == "func_pushable" || c == "func_ladder";
}

// The boxes of the solid brushes of a .map file; empty when it cannot be read.
inline std::vector<box_t> readBoxes(const std::string& path) {
    std::vector<box_t> out;
    std::ifstream in(path);
    std::string line, entityClass;
    int depth = 0;
    box_t box{};
    bool any = false;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        line = line.substr(first);
        if (line[0] == '{') {
            if (++depth == 2) any = false;
        } else if (line[0] == '}') {
            if (depth == 2 && any && solidClass(entityClass)) out.push_back(box);
            if (--depth == 0) entityClass.clear();
        } else if (depth == 1 && line.rfind("\"classname\"", 0) == 0) {
            const size_t a = line.find('"', 11), b = line.find('"', a + 1);
            if (a != std::string::npos && b != std::string::npos) entityClass = line.substr(a + 1, b - a - 1);
        } else if (depth == 2 && line[0] == '(') {
            double p[9];
            if (std::sscanf(line.c_str(), "( %lf %lf %lf ) ( %lf %lf %lf ) ( %lf %lf %lf )", &p[0], &p[1], &p[2], &p[3],
                            &p[4], &p[5], &p[6], &p[7], &p[8]) != 9)
                continue;
            // A plane whose three points share one coordinate bounds the brush along that axis.
            for (int axis = 0; axis < 3; ++axis) {
                if (p[axis] != p[3 + axis] || p[axis] != p[6 + axis]) continue;
                if (!any) {
                    for (int k = 0; k < 3; ++k) box.lo[k] = 1e9, box.hi[k] = -1e9;
                    any = true;
                }
                box.lo[axis] = std::min(box.lo[axis], p[axis]);
                box.hi[axis] = std::max(box.hi[axis], p[axis]);
            }
        }
    }
    // A brush bounded on only some axes (a ramp's sloped side) is kept to the axes it has.
    for (box_t& b : out)
        for (int k = 0; k < 3; ++k)
            if (b.lo[k] > b.hi[k]) b.lo[k] = -1e9, b.hi[k] = 1e9;
    return out;
}

// Whether the segment from a to b meets the box (the slab test).
inline bool segmentMeets(const box_t& box, const double a[3], const double b[3]) {
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        const double d = b[k] - a[k];
        if (std::fabs(d) < 1e-9) {
            if (a[k] < box.lo[k] || a[k] > box.hi[k]) return false;
            continue;
        }
        double u = (box.lo[k] - a[k]) / d, v = (box.hi[k] - a[k]) / d;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u), t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether the segment from a to b crosses none of the boxes.
inline bool clearLine(const std::vector<box_t>& boxes, const double a[3], const double b[3]) {
    for (const box_t& box : boxes)
        if (segmentMeets(box, a, b)) return false;
    return true;
}

}  // namespace mapBoxes
