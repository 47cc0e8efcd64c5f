// coll_grid.cpp - building the collision grid by top-down subdivision into shared lists, and the cell lookup.
#include "map/coll_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/exceptions.h"

namespace {

struct faceBounds_t {
    vec3d_t lo, hi;
};

// Cells first..last (inclusive) along each axis; empty when first > last on any axis.
struct cellBlock_t {
    int first[3], last[3];
    bool empty() const { return first[0] > last[0] || first[1] > last[1] || first[2] > last[2]; }
    bool within(const cellBlock_t& outer) const
    {
        for (int a = 0; a < 3; ++a)
            if (first[a] < outer.first[a] || last[a] > outer.last[a])
                return false;
        return true;
    }
    bool meets(const cellBlock_t& other) const
    {
        for (int a = 0; a < 3; ++a)
            if (last[a] < other.first[a] || first[a] > other.last[a])
                return false;
        return true;
    }
};

// The cells along one axis whose span grown by one cell size on each side overlaps [lo, hi]
// (boundaries included): a contiguous run, found from an estimate and the exact test at its ends.
void acceptedCells(double origin, double size, int count, double lo, double hi, int& first, int& last)
{
    if (!std::isfinite(lo) || !std::isfinite(hi)) {  // a face with a NaN point reaches no cell
        first = 0;
        last = -1;
        return;
    }
    auto overlaps = [&](int i) {
        const double cellLo = origin + size * i - size, cellHi = origin + size * (i + 1) + size;
        return lo <= cellHi && hi >= cellLo;
    };
    auto estimate = [&](double v, int offset) {
        const double cell = std::floor((v - origin) / size) + offset;
        return static_cast<int>(std::clamp(cell, -1.0, double(count)));
    };
    first = std::clamp(estimate(lo, -2), 0, count);
    while (first > 0 && overlaps(first - 1))
        --first;
    while (first < count && !overlaps(first))
        ++first;
    last = std::clamp(estimate(hi, 1), -1, count - 1);
    while (last + 1 < count && overlaps(last + 1))
        ++last;
    while (last >= first && !overlaps(last))
        --last;
}

struct gridBuild_t {
    collGrid_t& grid;
    std::span<const gridFace_t> faces;
    std::vector<cellBlock_t> reach;  // by face: the cells that list it

    // Gives every cell of the block its list: the faces among the candidates (in face order) that
    // reach the block. When all of them reach the whole block its cells share one list; otherwise
    // the block is halved along its longest side.
    void fill(const cellBlock_t& block, const std::vector<int>& candidates)
    {
        std::vector<int> here;
        bool whole = true;
        for (int f : candidates)
            if (reach[f].meets(block)) {
                here.push_back(f);
                whole = whole && block.within(reach[f]);
            }
        if (here.empty())
            return;  // the cells keep the empty list
        if (whole) {
            const uint32_t list = static_cast<uint32_t>(grid.lists.size());
            faceList_t& out = grid.lists.emplace_back();
            out.reserve(here.size());
            for (int f : here)
                out.push_back(faces[f].face);
            for (int i = block.first[0]; i <= block.last[0]; ++i)
                for (int j = block.first[1]; j <= block.last[1]; ++j)
                    for (int k = block.first[2]; k <= block.last[2]; ++k)
                        grid.cellLists[(size_t(i) * grid.cellCountY + j) * grid.cellCountZ + k] = list;
            return;
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (block.last[a] - block.first[a] > block.last[axis] - block.first[axis])
                axis = a;
        const int middle = block.first[axis] + (block.last[axis] - block.first[axis]) / 2;
        cellBlock_t low = block, high = block;
        low.last[axis] = middle;
        high.first[axis] = middle + 1;
        fill(low, here);
        fill(high, here);
    }
};

}  // namespace

const faceList_t* collGrid_t::cellAt(float x, float y, float z)
{
    const double fi = (x - origin.x) / cellSize;
    const double fj = (y - origin.y) / cellSize;
    const double fk = (z - origin.z) / cellSize;
    // Truncation toward zero: anything above -1 lands in cell 0.
    if (!(fi > -1 && fi < cellCountX && fj > -1 && fj < cellCountY && fk > -1 && fk < cellCountZ))
        return lastCell;
    lastCell = &cell(static_cast<int>(fi), static_cast<int>(fj), static_cast<int>(fk));
    return lastCell;
}

std::unique_ptr<collGrid_t> buildCollGrid(std::span<const gridFace_t> faces, float cellSize)
{
    std::vector<faceBounds_t> bounds(faces.size());
    bool any = false;
    vec3d_t lo, hi;
    for (size_t f = 0; f < faces.size(); ++f) {
        const polygon_t& pts = faces[f].points;
        if (pts.empty()) {
            bounds[f] = {{1, 1, 1}, {-1, -1, -1}};  // overlaps nothing
            continue;
        }
        faceBounds_t b{pts[0], pts[0]};
        for (const vec3d_t& p : pts)
            for (int a = 0; a < 3; ++a) {
                b.lo[a] = std::min(b.lo[a], p[a]);
                b.hi[a] = std::max(b.hi[a], p[a]);
            }
        bounds[f] = b;
        if (!any) {
            lo = b.lo;
            hi = b.hi;
            any = true;
        }
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], b.lo[a]);
            hi[a] = std::max(hi[a], b.hi[a]);
        }
    }
    if (!any)
        return nullptr;

    auto grid = std::make_unique<collGrid_t>();
    grid->origin = lo;
    grid->cellSize = cellSize;
    int counts[3];
    for (int a = 0; a < 3; ++a) {
        const double cells = (hi[a] - lo[a]) / cellSize + 1;
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a]) || !(cells < maxGridCellsPerAxis + 1)) {
            char text[160];
            std::snprintf(text, sizeof text, "collision grid: the map spans %g units along axis %d, too large",
                          hi[a] - lo[a], a);
            throw basic_exception(text);
        }
        counts[a] = static_cast<int>(cells);
    }
    if (static_cast<long long>(counts[0]) * counts[1] * counts[2] > maxGridCells)
        throw basic_exception("collision grid: the map needs too many cells");
    grid->cellCountX = counts[0];
    grid->cellCountY = counts[1];
    grid->cellCountZ = counts[2];

    grid->lists.resize(1);  // the empty list
    grid->cellLists.assign(size_t(counts[0]) * counts[1] * counts[2], 0);
    gridBuild_t build{*grid, faces, std::vector<cellBlock_t>(faces.size())};
    std::vector<int> collidable;
    for (size_t f = 0; f < faces.size(); ++f) {
        cellBlock_t& r = build.reach[f];
        if (!faces[f].collidable || faces[f].points.empty()) {
            r = {{0, 0, 0}, {-1, -1, -1}};
            continue;
        }
        for (int a = 0; a < 3; ++a)
            acceptedCells(lo[a], cellSize, counts[a], bounds[f].lo[a], bounds[f].hi[a], r.first[a], r.last[a]);
        if (!r.empty())
            collidable.push_back(static_cast<int>(f));
    }
    build.fill({{0, 0, 0}, {counts[0] - 1, counts[1] - 1, counts[2] - 1}}, collidable);
    return grid;
}
