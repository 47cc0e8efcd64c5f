// coll_grid.h - the collision grid: a uniform grid of cubic cells, each listing the collidable map faces near it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "map/coll_polygon.h"
#include "map/vec3d.h"

struct mapFace_t;
using faceList_t = std::vector<mapFace_t*>;

// Cell (i, j, k) covers origin + cellSize * (i, j, k) to origin + cellSize * (i + 1, j + 1, k + 1) and lists,
// in map face order, every collidable face whose bounding box overlaps the cell grown by one cell size on
// every side (boundaries included). The grid refers to the faces and owns only its lists.
struct collGrid_t {
    vec3d_t origin;                 // minimum over the vertices of every face, collidable or not
    float cellSize = 100;
    int cellCountX = 0, cellCountY = 0, cellCountZ = 0;
    const faceList_t* lastCell = nullptr;  // the list of the most recent lookup inside the grid
    // Cells whose lists are the same share one: a region that some large faces cover whole, and no
    // other face reaches, has a single list, so the lists cost what the faces cost, not the cells.
    std::vector<faceList_t> lists;         // lists[0]: the empty list
    std::vector<uint32_t> cellLists;       // [x][y][z], z fastest: the index of each cell's list

    // The list of the cell holding the point; outside the grid, the list of the last lookup that fell
    // inside (shared by every caller), or none before the first.
    const faceList_t* cellAt(float x, float y, float z);

    const faceList_t& cell(int i, int j, int k) const
    {
        return lists[cellLists[(size_t(i) * cellCountY + j) * cellCountZ + k]];
    }
};

// What the grid needs of one map face.
struct gridFace_t {
    mapFace_t* face = nullptr;
    polygon_t points;
    bool collidable = true;
};

// Largest grid built, in cells along one axis and in all: a map reaches a few thousand units each way.
constexpr int maxGridCellsPerAxis = 1024;
constexpr long long maxGridCells = 1LL << 22;

// Builds the grid over the faces (subdividing top-down, each block of cells filtering its parent's faces,
// down to blocks that every remaining face covers whole). No face
// with a point: no grid (null). A map too large for the limits above, or with a non-finite coordinate, is
// refused with a basic_exception.
std::unique_ptr<collGrid_t> buildCollGrid(std::span<const gridFace_t> faces, float cellSize);
