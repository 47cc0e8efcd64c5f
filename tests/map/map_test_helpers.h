// map_test_helpers.h - building BSP bytes for tests, cameras looking at a point, and GL drawing of a World.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/math3d.h"
#include "map/bsp_file.h"
#include "map/world.h"
#include "platform/paths.h"

inline std::string readBytes(const std::string& path) {
    std::string bytes;
    readWholeFile(path, bytes);
    return bytes;
}

inline int32_t getInt(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline void putInt(std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
inline void putShort(std::string& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); }

inline size_t lumpOffset(const std::string& b, int lump) { return size_t(getInt(b, size_t(4 + 8 * lump))); }
inline size_t lumpLength(const std::string& b, int lump) { return size_t(getInt(b, size_t(8 + 8 * lump))); }

// The file with one lump's bytes replaced by new ones appended at its end.
inline std::string replaceLump(std::string b, int lump, const std::string& data) {
    while (b.size() % 4) b.push_back('\0');
    putInt(b, size_t(4 + 8 * lump), int32_t(b.size()));
    putInt(b, size_t(8 + 8 * lump), int32_t(data.size()));
    return b + data;
}

// The smallest map the reader accepts: one model whose head is the solid leaf 0, plus the text.
inline std::string minimalBsp(const std::string& entityText) {
    std::string b(BSP_HEADER_SIZE, '\0');
    putInt(b, 0, 30);
    for (int i = 0; i < BSP_LUMP_COUNT; ++i) putInt(b, size_t(4 + 8 * i), BSP_HEADER_SIZE);
    bspModel_t model{};
    model.headnode[0] = -1;
    bspRawLeaf_t leaf{};
    leaf.contents = -2;
    leaf.visofs = -1;
    b = replaceLump(b, LUMP_MODELS, std::string(reinterpret_cast<const char*>(&model), sizeof model));
    b = replaceLump(b, LUMP_LEAFS, std::string(reinterpret_cast<const char*>(&leaf), sizeof leaf));
    return replaceLump(b, LUMP_ENTITIES, entityText);
}

inline const unsigned char* bytesOf(const std::string& b) { return reinterpret_cast<const unsigned char*>(b.data()); }

// A camera at eye looking at target with z up (the matrix gluLookAt makes).
inline camera_t lookAt(const vec3_t& eye, const vec3_t& target) {
    vec3_t f = target - eye;
    vec3Normalize(f);
    vec3_t s = vec3Cross(f, vec3_t(0, 0, 1));
    vec3Normalize(s);
    const vec3_t u = vec3Cross(s, f);
    camera_t c;
    float* m = c.view.m;
    m[0] = s.x, m[4] = s.y, m[8] = s.z;
    m[1] = u.x, m[5] = u.y, m[9] = u.z;
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z;
    m[3] = m[7] = m[11] = 0;
    m[12] = -vec3Dot(s, eye);
    m[13] = -vec3Dot(u, eye);
    m[14] = vec3Dot(f, eye);
    m[15] = 1;
    c.position = eye;
    return c;
}

// The eye-space distance of a depth-buffer value under the map's projection (near 1, far 14196).
inline double eyeDistance(float depth) {
    const double n = 1.0, f = 14196.0, zn = 2.0 * depth - 1.0;
    return 2.0 * n * f / (f + n - zn * (f - n));
}

inline float depthAt(int x, int y) {
    float d = 0;
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

// A map and a camera on it.
struct mapView_t {
    const char* map;
    vec3_t eye, target;
};

// The start of a drawn frame: cleared to magenta (where no face is drawn), the projection of the window,
// the camera's view, its faces collected and the colour white.
inline void startMapFrame(World& w, const camera_t& camera, int width, int height) {
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    w.setProjection(width, height);
    glLoadMatrixf(camera.view.m);
    w.collectVisibleFaces(camera);
    glColor4f(1, 1, 1, 1);
}

// The back buffer's RGB bytes, rows from the bottom.
inline std::vector<unsigned char> readPicture(int width, int height) {
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// WAD3 archives built in memory.
struct miptex_t {
    std::string name;
    uint32_t width, height;
    std::vector<uint8_t> indices;   // width * height
    std::vector<uint8_t> palette;   // 768 bytes
};

// A miptex lump: header, the four levels (smaller ones zero-filled), colour count, palette.
inline std::string miptexLump(const miptex_t& m) {
    std::string b(40, '\0');
    std::memcpy(&b[0], m.name.data(), std::min<size_t>(m.name.size(), 16));
    putInt(b, 16, int32_t(m.width));
    putInt(b, 20, int32_t(m.height));
    const uint32_t sizes[4] = {m.width * m.height, m.width * m.height / 4, m.width * m.height / 16,
                               (m.width / 8) * (m.height / 8)};
    uint32_t at = 40;
    for (int i = 0; i < 4; ++i) {
        putInt(b, size_t(24 + 4 * i), int32_t(at));
        at += sizes[i];
    }
    b.append(reinterpret_cast<const char*>(m.indices.data()), m.indices.size());
    b.append(sizes[1] + sizes[2] + sizes[3], '\0');
    b.append("\x00\x01", 2);
    b.append(reinterpret_cast<const char*>(m.palette.data()), m.palette.size());
    return b;
}

inline std::string wadBytes(const std::vector<std::pair<std::string, std::string>>& lumps) {
    std::string b(12, '\0');
    std::memcpy(&b[0], "WAD3", 4);
    std::string dir;
    for (const auto& [name, lump] : lumps) {
        std::string e(32, '\0');
        putInt(e, 0, int32_t(b.size()));
        putInt(e, 4, int32_t(lump.size()));
        putInt(e, 8, int32_t(lump.size()));
        e[12] = 0x43;
        std::memcpy(&e[16], name.data(), std::min<size_t>(name.size(), 16));
        dir += e;
        b += lump;
    }
    putInt(b, 4, int32_t(lumps.size()));
    putInt(b, 8, int32_t(b.size()));
    return b + dir;
}

inline miptex_t solid(const std::string& name, uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    miptex_t m{name, w, h, std::vector<uint8_t>(w * h, 0), std::vector<uint8_t>(768, 0)};
    m.palette[0] = r, m.palette[1] = g, m.palette[2] = b;
    return m;
}

