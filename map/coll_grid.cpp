// coll_grid.cpp - building the collision grid by top-down subdivision, and the cell lookup.
#include "map/coll_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/exceptions.h"

namespace {

struct faceBounds_t {
    vec3d_t lo, hi;
};

// One level of the subdivision: only the cells that cover some cell of the final grid are kept.
struct level_t {
    int half = 1;        // cells of this level span half final cells per axis
    int nx = 0, ny = 0, nz = 0;
    std::vector<std::vector<int>> lists;  // face indices, [x][y][z], z fastest
    std::vector<int>& at(int i, int j, int k) { return lists[(size_t(i) * ny + j) * nz + k]; }
};

int cellsCovering(int finalCount, int half)
{
    return (finalCount + half - 1) / half;
}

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
    float span = 0;
    for (int a = 0; a < 3; ++a) {
        const double cells = (hi[a] - lo[a]) / cellSize + 1;
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a]) || !(cells < maxGridCellsPerAxis + 1)) {
            char text[160];
            std::snprintf(text, sizeof text, "collision grid: the map spans %g units along axis %d, too large",
                          hi[a] - lo[a], a);
            throw basic_exception(text);
        }
        counts[a] = static_cast<int>(cells);
        span = std::max(span, static_cast<float>(hi[a] - lo[a]));
    }
    if (static_cast<long long>(counts[0]) * counts[1] * counts[2] > maxGridCells)
        throw basic_exception("collision grid: the map needs too many cells");
    grid->cellCountX = counts[0];
    grid->cellCountY = counts[1];
    grid->cellCountZ = counts[2];

    const int n = static_cast<int>(1 + span / cellSize);
    const int needed = std::max({n, counts[0], counts[1], counts[2]});
    int power = 2;
    while (power < needed)
        power *= 2;

    // The root: every collidable face, in face order.
    level_t parent;
    parent.half = power;
    parent.nx = parent.ny = parent.nz = 1;
    parent.lists.resize(1);
    for (size_t f = 0; f < faces.size(); ++f)
        if (faces[f].collidable && !faces[f].points.empty())
            parent.lists[0].push_back(static_cast<int>(f));

    const double size = cellSize;
    for (int half = power / 2; half >= 1; half /= 2) {
        level_t child;
        child.half = half;
        child.nx = cellsCovering(counts[0], half);
        child.ny = cellsCovering(counts[1], half);
        child.nz = cellsCovering(counts[2], half);
        child.lists.resize(size_t(child.nx) * child.ny * child.nz);
        for (int i = 0; i < child.nx; ++i)
            for (int j = 0; j < child.ny; ++j)
                for (int k = 0; k < child.nz; ++k) {
                    const int index[3] = {i, j, k};
                    double cellLo[3], cellHi[3];
                    for (int a = 0; a < 3; ++a) {
                        cellLo[a] = lo[a] + size * half * index[a] - size;
                        cellHi[a] = lo[a] + size * half * (index[a] + 1) + size;
                    }
                    std::vector<int>& out = child.at(i, j, k);
                    for (int f : parent.at(i / 2, j / 2, k / 2)) {
                        const faceBounds_t& b = bounds[f];
                        if (b.lo.x <= cellHi[0] && b.hi.x >= cellLo[0] && b.lo.y <= cellHi[1] &&
                            b.hi.y >= cellLo[1] && b.lo.z <= cellHi[2] && b.hi.z >= cellLo[2])
                            out.push_back(f);
                    }
                }
        parent = std::move(child);
    }

    grid->cells.resize(size_t(counts[0]) * counts[1] * counts[2]);
    for (int i = 0; i < counts[0]; ++i)
        for (int j = 0; j < counts[1]; ++j)
            for (int k = 0; k < counts[2]; ++k) {
                const std::vector<int>& from = parent.at(i, j, k);
                faceList_t& to = grid->cells[(size_t(i) * counts[1] + j) * counts[2] + k];
                to.reserve(from.size());
                for (int f : from)
                    to.push_back(faces[f].face);
            }
    return grid;
}
