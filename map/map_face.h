// map_face.h - mapFace_t: one drawable face of the map, and the shared vertex arrays of all faces.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "graphics/image.h"

struct collBox_t;

struct mapFace_t {
    mapFace_t() = default;
    ~mapFace_t();
    mapFace_t(const mapFace_t&) = delete;
    mapFace_t& operator=(const mapFace_t&) = delete;
    void deleteLightmaps();

    int lightmapWidth = 0;   // in luxels, 0 when the face has none
    int lightmapHeight = 0;
    int lightmapOffset = 0;  // into the lighting lump
    GLenum primitive = GL_POLYGON;
    int texinfoFlags = 0;    // 0: ordinary surface
    int texture = -1;        // index into World::textures
    glTexture_t* currentLightmap = nullptr;
    std::unique_ptr<glTexture_t> lightmaps[4];  // one per light-style slot; only the first is made
    int styles[4] = {-1, -1, -1, -1};
    collBox_t* boxes[3] = {nullptr, nullptr, nullptr};  // standing, crouching and small hulls
    float planeNormal[3] = {0, 0, 0};
    float planeDist = 0;
    int planeType = 0;
    float orientedPlane[4] = {0, 0, 0, 0};  // a.x + b.y + c.z + d = 0, turned towards the front
    int side = 0;
    int firstVertex = 0;  // into vertexArray and both coordinate arrays
    int vertexCount = 0;
    bool collidable = true;
    mapFace_t* next = nullptr;  // next face of its texture's chain this frame
};

// Releases the face's collision hulls (the collision code provides it).
void releaseFaceHulls(mapFace_t& face);

// A growable array of floats that grows by a fixed step; OpenGL's client arrays point into it.
struct floatArray_t {
    floatArray_t(int elementSize, int step);
    int elementSize;  // floats per element
    int step;         // growth in floats
    int capacity;     // in floats
    int count = 0;    // elements
    std::vector<float> data;
    void push(const float* values);
};

extern floatArray_t vertexArray;         // x, y, z per vertex
extern floatArray_t texCoordArray;       // s, t of the base texture
extern floatArray_t lightmapCoordArray;  // s, t of the lightmap

void pushVertex(float x, float y, float z);
void pushCoordPair(floatArray_t& array, float s, float t);
