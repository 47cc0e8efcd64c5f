// face_extents.h - the texture-space bounds of a BSP face and the size of its lightmap.
#pragma once

#include "map/bsp_file.h"

// A lightmap larger than this many RGB bytes is not made.
constexpr int MAX_LIGHTMAP_BYTES = 1000;

struct faceExtents_t {
    float minS, maxS, minT, maxT;
    int lightmapWidth, lightmapHeight;  // in luxels of 16 texels
};

// s and t of one vertex from the face's texinfo.
void texinfoCoords(const bspTexinfo_t& info, const bspVertex_t& v, float& s, float& t);
// The vertex of the face's n-th edge (surfedge e >= 0: v[0] of edge e; e < 0: v[1] of edge -e).
const bspVertex_t& faceVertex(const bsp_file_t& bsp, const bspFace_t& face, int n);
// Bounds over the face's vertices and the lightmap size they give. The face's indices must
// have been checked.
faceExtents_t computeFaceExtents(const bsp_file_t& bsp, const bspFace_t& face);
// Whether the loader makes a lightmap texture for the face (ordinary surface, a light style,
// at most MAX_LIGHTMAP_BYTES).
bool faceHasLightmap(const bspFace_t& face, const bspTexinfo_t& info, const faceExtents_t& ext);
