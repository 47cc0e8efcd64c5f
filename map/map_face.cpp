// map_face.cpp - mapFace_t's lightmaps and the three vertex arrays shared by all faces.
#include "map/map_face.h"

#include <algorithm>

// Keeps the vertex data of all faces in three growing arrays and releases what a face holds when
// it is destroyed. A face's firstVertex indexes all three arrays, so each vertex needs one push to
// every array.
floatArray_t vertexArray(3, 12288);
floatArray_t texCoordArray(2, 8192);
floatArray_t lightmapCoordArray(2, 8192);

mapFace_t::~mapFace_t() {
    deleteLightmaps();
    for (int& s : styles) s = -1;
    releaseFaceHulls(*this);
}

void mapFace_t::deleteLightmaps() {
    for (auto& l : lightmaps) l.reset();
    // This raw pointer refers into lightmaps and would dangle after the reset.
    currentLightmap = nullptr;
}

floatArray_t::floatArray_t(int size, int growth) : elementSize(size), step(growth), capacity(growth) {
    data.resize(size_t(capacity));
}

void floatArray_t::push(const float* values) {
    // Capacity is in floats, count in elements: 12288 floats hold 4096 vertices, and push 4097
    // grows the array to 24576.
    if (count >= capacity / elementSize) {
        capacity += step;
        // Can move the storage, so a data pointer given to OpenGL earlier must be set again.
        data.resize(size_t(capacity));
    }
    std::copy(values, values + elementSize, data.begin() + ptrdiff_t(count) * elementSize);
    ++count;
}

void pushVertex(float x, float y, float z) {
    const float v[3] = {x, y, z};
    vertexArray.push(v);
}

void pushCoordPair(floatArray_t& array, float s, float t) {
    const float v[2] = {s, t};
    array.push(v);
}
