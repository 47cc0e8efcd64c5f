// collision_hulls.cpp - fuzzing the hull builder, the inside and segment tests, the slide, the push out
// and the grid build with map geometry of any value (the BSP reader checks indices, not coordinates).
//
// Input: byte 0 the point count (3 + b % 14), byte 1 the box index (% 3), then little-endian floats:
// the points (x, y, z each), then the slide's start and target and a query point; missing floats are 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/exceptions.h"
#include "map/coll_grid.h"
#include "map/coll_move.h"

namespace {

struct floatReader {
    const uint8_t* data;
    size_t size, at = 0;
    double next()
    {
        float v = 0;
        if (at + 4 <= size)
            std::memcpy(&v, data + at, 4);
        at += 4;
        return v;
    }
    vec3d_t point()
    {
        const double x = next(), y = next();
        return {x, y, next()};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = 3 + data[0] % 14, box = data[1] % 3;
    floatReader in{data + 2, size - 2};
    polygon_t polygon;
    for (int i = 0; i < count; ++i)
        polygon.push_back(in.point());
    const vec3d_t start = in.point(), target = in.point(), query = in.point();

    const auto hull = makeCollBox(polygon, collBoxSizes[box]);
    hull->contains(query);
    pushOutOfBox(*hull, query);
    collBox_t moved;
    copyCollBoxMoved(query, moved, *hull);

    const hullList_t hulls = {hull.get(), &moved};
    bool onGround, hitCeiling, stepped;
    vec3d_t to = target;
    slideMove(hulls, onGround, hitCeiling, stepped, to, sweepSampleStep, start);
    pushOutOfHulls(hulls, box, to);

    const gridFace_t faces[] = {{nullptr, polygon, true}};
    try {
        auto grid = buildCollGrid(faces, 100);
        if (grid)
            grid->cellAt(float(query.x), float(query.y), float(query.z));
    } catch (const basic_exception&) {
    }
    return 0;
}
