// bench_map.h - a map's collision data loaded without a GL context: the BSP file, face vertices, the
// brush entities' collidable flags and the face hulls (no textures, lightmaps or sky).
#pragma once

#include <memory>
#include <string>

#include "map/face_extents.h"
#include "map/world.h"

inline void loadCollisionOnly(World& w, const std::string& path)
{
    w.unloadMap();
    w.bsp = std::make_unique<bsp_file_t>(path.c_str());
    for (const bspFace_t& f : w.bsp->faces) {
        auto face = std::make_unique<mapFace_t>();
        face->firstVertex = vertexArray.count;
        face->vertexCount = f.numedges;
        for (int i = 0; i < f.numedges; ++i) {
            const bspVertex_t& v = faceVertex(*w.bsp, f, i);
            pushVertex(v.x, v.y, v.z);
        }
        w.faces.push_back(std::move(face));
    }
    w.loadBrushEntities();
    w.buildFaceHulls();
    w.buildCollisionGrid();
}
