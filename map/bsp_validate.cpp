// bsp_validate.cpp - every index and range of a read BSP file checked before any of it is used.
#include <cstdio>

#include "core/exceptions.h"
#include "map/file_refusal.h"
#include "map/bsp_file.h"
#include "map/face_extents.h"

namespace {

// Checks that the indexes and ranges of a map just read stay inside the arrays they refer to, so
// that later code can follow them. validate runs once, when read has filled the arrays, and
// refuses the map at the first bad value. The order matters: texinfo, edges and surfedges are
// checked before face extents are computed from them, and node children before checkNodeCycles
// uses them as indexes.
constexpr int CONTENTS_SOLID = -2;
constexpr uint32_t MAX_TEXTURE_SIDE = 4096;


// A negative child names a leaf: -1 is leaf 0 and -5 is leaf 4, so a map with 4 leaves refuses -5.
// Serves both node children and model head nodes.
bool childInRange(const bsp_file_t& bsp, int64_t child) {
    if (child >= 0) return child < int64_t(bsp.nodes.size());
    return -(child + 1) < int64_t(bsp.leafs.size());
}

// Depth-first walk over every node: a child met again while it is still on the walk's path
// closes a cycle, which would make the leaf search loop for ever.
void checkNodeCycles(const bsp_file_t& bsp) {
    // A finished node met again is skipped, not refused: two parents may share a subtree without
    // forming a cycle. Each node is therefore pushed only once.
    std::vector<uint8_t> state(bsp.nodes.size(), 0);  // 0 new, 1 on the path, 2 done
    // An explicit stack, so a chain as long as the node array uses heap memory instead of deep
    // recursion.
    std::vector<std::pair<int, int>> stack;            // node, next child to visit
    // Each node is tried as a root, because some may not be reachable from node 0.
    for (size_t root = 0; root < bsp.nodes.size(); ++root) {
        if (state[root] != 0) continue;
        stack.push_back({int(root), 0});
        state[root] = 1;
        while (!stack.empty()) {
            // These are references into the vector, so they must not be used after the push_back
            // below, which may move its elements.
            auto& [node, next] = stack.back();
            if (next == 2) {
                state[size_t(node)] = 2;
                stack.pop_back();
                continue;
            }
            // The advance is stored in the stack entry before the child is pushed, so the walk
            // resumes here with the other child.
            int child = bsp.nodes[size_t(node)].children[next++];
            if (child < 0) continue;
            // If node 0 has child 3 and node 3 has child 0, node 0 is still in state 1 when it is
            // met again, and the map is refused.
            if (state[size_t(child)] == 1) refuseFile("bsp: node %d: the node tree has a cycle", child);
            if (state[size_t(child)] == 0) {
                state[size_t(child)] = 1;
                stack.push_back({child, 0});
            }
        }
    }
}

}  // namespace

void bsp_file_t::validate() const {
    const int64_t numFaces = int64_t(faces.size());
    if (models.empty()) refuseFile("bsp: the map has no models");
    if (leafs.empty() || leafs[0].contents != CONTENTS_SOLID) refuseFile("bsp: leaf 0 is not the solid outside leaf");

    for (size_t i = 0; i < textureHeaders.size(); ++i) {
        const bspTextureHeader_t& h = textureHeaders[i];
        // The sides are unsigned, so a -1 in the file reads as 4294967295 and fails the upper
        // limit.
        if (h.width < 1 || h.width > MAX_TEXTURE_SIDE || h.height < 1 || h.height > MAX_TEXTURE_SIDE)
            refuseFile("bsp: texture %zu: size %ux%u out of range", i, h.width, h.height);
    }
    for (size_t i = 0; i < texinfo.size(); ++i)
        if (texinfo[i].miptex < 0 || texinfo[i].miptex >= int64_t(textureHeaders.size()))
            refuseFile("bsp: texinfo %zu: miptex %d out of range", i, texinfo[i].miptex);
    for (size_t i = 0; i < edges.size(); ++i)
        for (int16_t v : edges[i].v)
            if (v < 0 || v >= int64_t(vertexes.size())) refuseFile("bsp: edge %zu: vertex %d out of range", i, v);
    for (size_t i = 0; i < surfedges.size(); ++i) {
        int64_t e = surfedges[i];
        // Only the magnitude is the edge index: -7 refers to edge 7. The negation is done in 64
        // bits because -(-2147483648) does not fit in an int32.
        if (e < 0) e = -e;
        if (e >= int64_t(edges.size())) refuseFile("bsp: surfedge %zu: edge %d out of range", i, surfedges[i]);
    }

    for (size_t i = 0; i < faces.size(); ++i) {
        const bspFace_t& f = faces[i];
        if (f.planenum < 0 || f.planenum >= int64_t(planes.size()))
            refuseFile("bsp: face %zu: plane %d out of range", i, f.planenum);
        if (f.texinfo < 0 || f.texinfo >= int64_t(texinfo.size()))
            refuseFile("bsp: face %zu: texinfo %d out of range", i, f.texinfo);
        if (f.numedges < 3 || f.numedges > MAX_FACE_VERTICES)
            refuseFile("bsp: face %zu: %d edges (3 to %d allowed)", i, f.numedges, MAX_FACE_VERTICES);
        if (f.firstedge < 0 || int64_t(f.firstedge) + f.numedges > int64_t(surfedges.size()))
            refuseFile("bsp: face %zu: firstedge+numedges past surfedges", i);
        const bspTexinfo_t& info = texinfo[size_t(f.texinfo)];
        faceExtents_t ext = computeFaceExtents(*this, f);
        if (faceHasLightmap(f, info, ext)) {
            // Three bytes per lightmap sample: a 17 x 9 lightmap takes 459 bytes, so with lightofs
            // 1000 the lump needs at least 1459.
            int64_t bytes = int64_t(ext.lightmapWidth) * ext.lightmapHeight * 3;
            if (f.lightofs < 0 || int64_t(f.lightofs) + bytes > int64_t(lighting.size()))
                refuseFile("bsp: face %zu: lightmap past the lighting lump", i);
        }
    }

    for (size_t i = 0; i < nodes.size(); ++i) {
        const bspNode_t& n = nodes[i];
        if (n.planenum < 0 || n.planenum >= int64_t(planes.size()))
            refuseFile("bsp: node %zu: plane %d out of range", i, n.planenum);
        for (int16_t c : n.children)
            if (!childInRange(*this, c)) refuseFile("bsp: node %zu: child %d out of range", i, c);
    }
    checkNodeCycles(*this);

    for (size_t i = 0; i < marksurfaces.size(); ++i)
        if (marksurfaces[i] >= numFaces) refuseFile("bsp: marksurface %zu: face %u out of range", i, marksurfaces[i]);
    for (size_t i = 0; i < leafs.size(); ++i) {
        const bspLeaf_t& l = leafs[i];
        // An empty range may sit right at the end: first 10 with count 0 passes when there are 10
        // marksurfaces.
        if (int64_t(l.firstMarkSurface) + l.numMarkSurfaces > int64_t(marksurfaces.size()))
            refuseFile("bsp: leaf %zu: marksurfaces past their lump", i);
        if (l.visofs >= int64_t(visibility.size()) && l.visofs >= 0)
            refuseFile("bsp: leaf %zu: visibility offset %d past the lump", i, l.visofs);
    }

    for (size_t i = 0; i < models.size(); ++i) {
        const bspModel_t& m = models[i];
        if (m.firstface < 0 || m.numfaces < 0 || int64_t(m.firstface) + m.numfaces > numFaces)
            refuseFile("bsp: model %zu: faces out of range", i);
        if (!childInRange(*this, m.headnode[0])) refuseFile("bsp: model %zu: head node %d out of range", i, m.headnode[0]);
    }
    // Strictly below the leaf count, since the solid leaf 0 is not among the visible ones: 100
    // leaves allow at most 99.
    if (models[0].visleafs < 0 || models[0].visleafs >= int64_t(leafs.size()))
        refuseFile("bsp: model 0: %d visible leaves out of range", models[0].visleafs);
}
