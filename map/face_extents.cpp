// face_extents.cpp - texture-space bounds of a face and its lightmap size in luxels.
#include "map/face_extents.h"

#include <cmath>

void texinfoCoords(const bspTexinfo_t& info, const bspVertex_t& v, float& s, float& t) {
    s = v.x * info.s[0] + v.y * info.s[1] + v.z * info.s[2] + info.s[3];
    t = v.x * info.t[0] + v.y * info.t[1] + v.z * info.t[2] + info.t[3];
}

const bspVertex_t& faceVertex(const bsp_file_t& bsp, const bspFace_t& face, int n) {
    int32_t e = bsp.surfedges[size_t(face.firstedge) + size_t(n)];
    const bspEdge_t& edge = bsp.edges[size_t(e >= 0 ? e : -int64_t(e))];
    return bsp.vertexes[size_t(e >= 0 ? edge.v[0] : edge.v[1])];
}

faceExtents_t computeFaceExtents(const bsp_file_t& bsp, const bspFace_t& face) {
    faceExtents_t ext{100000.0f, -100000.0f, 100000.0f, -100000.0f, 0, 0};
    const bspTexinfo_t& info = bsp.texinfo[size_t(face.texinfo)];
    for (int i = 0; i < face.numedges; ++i) {
        float s, t;
        texinfoCoords(info, faceVertex(bsp, face, i), s, t);
        if (s < ext.minS) ext.minS = s;
        if (s > ext.maxS) ext.maxS = s;
        if (t < ext.minT) ext.minT = t;
        if (t > ext.maxT) ext.maxT = t;
    }
    if (info.flags == 0) {
        float extentS = std::ceil(ext.maxS / 16.0f) - std::floor(ext.minS / 16.0f);
        float extentT = std::ceil(ext.maxT / 16.0f) - std::floor(ext.minT / 16.0f);
        // Coordinates far outside any map would overflow the conversion; clamp them to a size
        // that is refused as too large for a lightmap anyway.
        auto luxels = [](float extent) { return !(extent <= 65536.0f) ? 65537 : extent < 0.0f ? 1 : int(extent) + 1; };
        ext.lightmapWidth = luxels(extentS);
        ext.lightmapHeight = luxels(extentT);
    }
    return ext;
}

bool faceHasLightmap(const bspFace_t& face, const bspTexinfo_t& info, const faceExtents_t& ext) {
    if (info.flags != 0 || face.styles[0] == 255) return false;
    return int64_t(ext.lightmapWidth) * ext.lightmapHeight * 3 <= MAX_LIGHTMAP_BYTES;
}
