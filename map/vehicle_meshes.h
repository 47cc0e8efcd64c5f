// vehicle_meshes.h - the built-in meshes of a vehicle's body and wheels (constant data, written by
// tools/make_vehicle_meshes into vehicle_meshes.cpp).
#pragma once

// A triangle list: per corner a vertex index (position and texture coordinates) and a normal index.
// The triangles run counter-clockwise seen from outside: in the left-handed frames they are drawn in,
// they turn clockwise on screen, the turn the game keeps when it culls.
struct builtInMesh_t {
    const double* vertices;     // x, y, z per vertex
    const int* vertexIndex;     // per corner
    const double* normals;      // x, y, z per normal, unit length
    const int* normalIndex;     // per corner
    const double* texCoords;    // s, t per vertex, in 0..1
    int cornerCount;
    int vertexCount;
    int normalCount;
};

extern const builtInMesh_t bodyMesh;   // 901 vertices, 693 normals, 964 triangles
extern const builtInMesh_t wheelMesh;  // 210 vertices, 178 normals, 192 triangles
