// coll_world.cpp - the World's collision data (face hulls, grid, player shapes) and the movement calls
// against the loaded map.
#include "map/coll_world.h"

#include <cstdio>

#include "graphics/chat_box.h"
#include "map/coll_grid.h"
#include "map/world.h"

namespace {

// How far beyond the box of its start and target a move's sweeps usually test points: across, the 0.1
// back-off and the step probe's 4 units into a wall (more at a slant); up, the step probe's 20 units.
constexpr vec3d_t moveReachMargin{8, 8, 24};

int checkedBox(int boxIndex)
{
    return boxIndex == BOX_CROUCHING ? BOX_CROUCHING : BOX_STANDING;
}

// The faces near the point; none without a loaded map (the grid of an unloaded map names freed faces).
const faceList_t* cellFor(World& world, const vec3_t& p)
{
    if (!world.bsp || !world.grid)
        return nullptr;
    return world.grid->cellAt(p.x, p.y, p.z);
}

// The hulls of the given box of every face of the cell. A face that cannot be read (none, or without that
// hull) is reported in the World's centre text box as "<operation>: erreur lecture face" and skipped.
void appendCellHulls(World& world, const char* operation, hullList_t& hulls, const faceList_t* cell, int boxIndex)
{
    if (!cell)
        return;
    for (const mapFace_t* face : *cell) {
        if (face && face->boxes[boxIndex]) {
            hulls.push_back(face->boxes[boxIndex]);
        } else if (world.messageBox) {
            char text[64];
            std::snprintf(text, sizeof text, "%s: erreur lecture face", operation);
            world.messageBox->addLine(text, CCHAT_WHITE);
        }
    }
}

moveScratch_t& scratchOf(World& world)
{
    if (!world.moveScratch)
        world.moveScratch = new moveScratch_t;
    moveScratch_t& s = *world.moveScratch;
    s.hulls.clear();
    return s;
}

}  // namespace

polygon_t faceToPolygon(const mapFace_t& face)
{
    polygon_t points;
    const long long first = face.firstVertex, count = face.vertexCount;
    if (count < 3 || first < 0 || first + count > vertexArray.count ||
        (first + count) * 3 > static_cast<long long>(vertexArray.data.size()))
        return points;
    points.reserve(size_t(count));
    for (long long i = first; i < first + count; ++i) {
        const float* v = &vertexArray.data[size_t(i) * 3];
        points.push_back({v[0], v[1], v[2]});
    }
    return points;
}

void World::buildPlayerShape(int moverCrouching, int otherCrouching)
{
    std::vector<collBox_t*>& list = playerShapes[(moverCrouching ? 1 : 0) + 2 * (otherCrouching ? 1 : 0)];
    for (collBox_t* hull : list)
        delete hull;
    list.clear();
    for (auto& hull : makePlayerShapeHulls(moverCrouching != 0, otherCrouching != 0))
        list.push_back(hull.release());
}

void World::buildFaceHulls()
{
    for (const auto& face : faces) {
        releaseFaceHulls(*face);
        const polygon_t polygon = faceToPolygon(*face);
        for (int box = 0; box < 3; ++box)
            face->boxes[box] = makeCollBox(polygon, collBoxSizes[box]).release();
    }
}

void World::buildCollisionGrid()
{
    delete grid;
    grid = nullptr;
    std::vector<gridFace_t> input;
    input.reserve(faces.size());
    for (const auto& face : faces)
        input.push_back({face.get(), faceToPolygon(*face), face->collidable});
    grid = buildCollGrid(input, 100).release();
}

void World::releaseCollision()
{
    for (auto& list : playerShapes) {
        for (collBox_t* hull : list)
            delete hull;
        list.clear();
    }
    delete grid;
    grid = nullptr;
    delete moveScratch;
    moveScratch = nullptr;
}

void releaseFaceHulls(mapFace_t& face)
{
    for (collBox_t*& hull : face.boxes) {
        delete hull;
        hull = nullptr;
    }
}

bool collideWithBoxes(bool& hitCeiling, bool& stepped, World& world, int boxIndex, bool& onGround,
                      std::span<const playerBox_t> players, const vec3_t& start, vec3_t& target)
{
    boxIndex = checkedBox(boxIndex);
    moveScratch_t& scratch = scratchOf(world);
    appendCellHulls(world, "collideWithBoxes", scratch.hulls, cellFor(world, target), boxIndex);
    const size_t mapHulls = scratch.hulls.size();
    // Only the players whose hulls come near the move are swept. A slide that tested a point beyond the
    // reach (a contact backed off far along a grazing move, a step probe far into a wall) runs again with
    // every player, so the result is the same as with all of them.
    const vec3d_t from = widen(start), wanted = widen(target);
    pointBounds_t reach;
    for (const vec3d_t& end : {from, wanted}) {
        reach.add(vec3dSub(end, moveReachMargin));
        reach.add(vec3dAdd(end, moveReachMargin));
    }
    const bool leftOut = appendPlayerHullsWithin(scratch, world.playerShapes, boxIndex, players, reach);
    vec3d_t to = wanted;
    pointBounds_t tested;
    bool collided;
    {
        testedPointsRecorder_t recorder(tested);
        collided = slideMove(scratch.hulls, onGround, hitCeiling, stepped, to, sweepSampleStep, from);
    }
    if (leftOut && !tested.within(reach, 1)) {
        scratch.hulls.resize(mapHulls);
        appendPlayerHulls(scratch, world.playerShapes, boxIndex, players);
        to = wanted;
        collided = slideMove(scratch.hulls, onGround, hitCeiling, stepped, to, sweepSampleStep, from);
    }
    target = vec3_t(float(to.x), float(to.y), float(to.z));
    return collided;
}

bool inBoxes(World& world, std::span<const playerBox_t> players, const vec3_t& point)
{
    moveScratch_t& scratch = scratchOf(world);
    appendCellHulls(world, "inBoxes", scratch.hulls, cellFor(world, point), BOX_STANDING);
    appendPlayerHulls(scratch, world.playerShapes, BOX_STANDING, players);
    return hullContaining(scratch.hulls, widen(point)) != nullptr;
}

vec3_t& getOutCollBox(World& world, vec3_t& out, int boxIndex, const vec3_t& point)
{
    boxIndex = checkedBox(boxIndex);
    moveScratch_t& scratch = scratchOf(world);
    appendCellHulls(world, "getOutCollBox", scratch.hulls, cellFor(world, point), boxIndex);
    const vec3d_t p = pushOutOfHulls(scratch.hulls, boxIndex, widen(point));
    out = vec3_t(float(p.x), float(p.y), float(p.z));
    return out;
}
