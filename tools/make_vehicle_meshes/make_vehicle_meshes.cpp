// make_vehicle_meshes - writes map/vehicle_meshes.cpp: the built-in body and wheel meshes of the
// vehicles as constant arrays (positions, texture coordinates, normals, and a vertex and a normal index
// per triangle corner).
//
// The body is a loft of rounded sections along y closed by two flat ends; the wheel a cylinder along x
// whose sides are shallow cones towards a recessed hub. Each mesh is made with exactly the counts the
// program expects: the loft's smooth normals plus, for a run of its triangles, flat ones (a faceted
// region with vertices of its own), up to the normal and vertex counts. The game culls the faces that
// turn counter-clockwise on screen (its map's faces turn clockwise), and the drawing frames are
// left-handed, which mirrors the meshes: so the triangles are written counter-clockwise seen from
// outside, turn clockwise on screen after the mirror, and culling keeps the outside.
//
// Usage: make_vehicle_meshes <output .cpp>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct v3 {
    double x = 0, y = 0, z = 0;
};
v3 operator-(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v3 operator+(v3 a, v3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
v3 unit(v3 a) {
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? v3{a.x / l, a.y / l, a.z / l} : v3{};
}

struct meshBuild_t {
    std::vector<v3> positions;
    std::vector<std::array<double, 2>> uv;
    std::vector<std::array<int, 3>> triangles;  // counter-clockwise seen from outside
    std::vector<bool> smooth;                   // the triangle takes the smooth normals of its corners
    std::vector<v3> normals;
    std::vector<std::array<int, 3>> normalIndex;

    int vertex(v3 p, double s, double t) {
        positions.push_back(p);
        uv.push_back({s, t});
        return int(positions.size()) - 1;
    }
    void triangle(int a, int b, int c, bool isSmooth) {
        triangles.push_back({a, b, c});
        smooth.push_back(isSmooth);
    }
};

// Rings of equal point counts joined into a closed tube (the seam has its own vertices for s = 1).
void loft(meshBuild_t& m, const std::vector<std::vector<v3>>& rings) {
    const int count = int(rings[0].size());
    const int first = int(m.positions.size());
    for (size_t r = 0; r < rings.size(); ++r)
        for (int j = 0; j <= count; ++j)
            m.vertex(rings[r][size_t(j % count)], double(j) / count, double(r) / double(rings.size() - 1));
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int j = 0; j < count; ++j) {
            const int a = first + int(r) * (count + 1) + j, b = a + 1;
            const int c = a + count + 1, d = c + 1;
            m.triangle(a, b, d, true);
            m.triangle(a, d, c, true);
        }
}

// Texture coordinates of a point of an end, from the end's extent in its two axes.
std::array<double, 2> planar(double u, double v, double u0, double u1, double v0, double v1) {
    return {(u - u0) / (u1 - u0), (v - v0) / (v1 - v0)};
}

// Flat normals for the triangles as built, smooth ones (the mean of the touching faces' normals by
// position) for the smooth triangles.
void shade(meshBuild_t& m) {
    std::vector<v3> faceNormal;
    for (const auto& t : m.triangles)
        faceNormal.push_back(unit(cross(m.positions[t[1]] - m.positions[t[0]], m.positions[t[2]] - m.positions[t[0]])));
    auto same = [](v3 a, v3 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-7; };
    auto findOrAdd = [&](v3 n) {
        for (size_t i = 0; i < m.normals.size(); ++i)
            if (same(m.normals[i], n)) return int(i);
        m.normals.push_back(n);
        return int(m.normals.size()) - 1;
    };
    m.normalIndex.assign(m.triangles.size(), {0, 0, 0});
    for (size_t t = 0; t < m.triangles.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            v3 n = faceNormal[t];
            if (m.smooth[t]) {
                n = {};
                const v3 p = m.positions[size_t(m.triangles[t][c])];
                // Each touching face counts by its corner's angle there, so that the two halves of a flat
                // quad count as the quad.
                for (size_t u = 0; u < m.triangles.size(); ++u)
                    if (m.smooth[u])
                        for (int i = 0; i < 3; ++i) {
                            const auto& tri = m.triangles[u];
                            if (!same(m.positions[size_t(tri[i])], p)) continue;
                            const v3 e1 = unit(m.positions[size_t(tri[(i + 1) % 3])] - p);
                            const v3 e2 = unit(m.positions[size_t(tri[(i + 2) % 3])] - p);
                            const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, e1.x * e2.x + e1.y * e2.y + e1.z * e2.z)));
                            n = n + v3{faceNormal[u].x * angle, faceNormal[u].y * angle, faceNormal[u].z * angle};
                        }
                n = unit(n);
            }
            m.normalIndex[t][c] = findOrAdd(n);
        }
}

// Brings the counts to the wanted ones: smooth triangles from the first on turn flat (one new normal
// each), and their corners take vertices of their own (one new vertex each) until the counts match.
void fitCounts(meshBuild_t& m, size_t vertexCount, size_t normalCount) {
    for (size_t t = 0; t < m.triangles.size() && m.normals.size() < normalCount; ++t) {
        if (!m.smooth[t]) continue;
        const auto& tri = m.triangles[t];
        m.normals.push_back(unit(cross(m.positions[tri[1]] - m.positions[tri[0]], m.positions[tri[2]] - m.positions[tri[0]])));
        m.normalIndex[t] = {int(m.normals.size()) - 1, int(m.normals.size()) - 1, int(m.normals.size()) - 1};
    }
    std::vector<int> uses(m.positions.size(), 0);
    for (const auto& t : m.triangles)
        for (int k : t) ++uses[size_t(k)];
    for (size_t t = 0; t < m.triangles.size() && m.positions.size() < vertexCount; ++t)
        for (int c = 0; c < 3 && m.positions.size() < vertexCount; ++c) {
            int& k = m.triangles[t][c];
            if (uses[size_t(k)] < 2) continue;
            --uses[size_t(k)];
            const v3 p = m.positions[size_t(k)];
            const auto st = m.uv[size_t(k)];
            k = m.vertex(p, st[0], st[1]);
            uses.push_back(1);
        }
    if (m.positions.size() != vertexCount || m.normals.size() != normalCount) {
        std::fprintf(stderr, "counts: %zu vertices (want %zu), %zu normals (want %zu)\n", m.positions.size(),
                     vertexCount, m.normals.size(), normalCount);
        std::exit(1);
    }
}

// Maps each axis linearly onto the wanted extent.
void fitExtent(meshBuild_t& m, const double lo[3], const double hi[3]) {
    double mn[3] = {1e30, 1e30, 1e30}, mx[3] = {-1e30, -1e30, -1e30};
    for (const v3& p : m.positions) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::fmin(mn[k], c[k]);
            mx[k] = std::fmax(mx[k], c[k]);
        }
    }
    for (v3& p : m.positions) {
        double* c[3] = {&p.x, &p.y, &p.z};
        for (int k = 0; k < 3; ++k) *c[k] = lo[k] + (*c[k] - mn[k]) / (mx[k] - mn[k]) * (hi[k] - lo[k]);
    }
}

double smoothStep(double a, double b, double x) {
    const double t = std::fmin(1, std::fmax(0, (x - a) / (b - a)));
    return t * t * (3 - 2 * t);
}

// Superellipse-like section: boxy with rounded corners.
double shaped(double c) { return (c < 0 ? -1 : 1) * std::pow(std::fabs(c), 0.35); }

meshBuild_t makeBody() {
    constexpr int RINGS = 22, AROUND = 22;
    const double PI = std::acos(-1.0);
    meshBuild_t m;
    std::vector<std::vector<v3>> rings;
    for (int r = 0; r < RINGS; ++r) {
        const double y = -4.35 + (12.30 + 4.35) * r / (RINGS - 1);
        // Cabin over the middle, a lower bonnet in front, a shorter boot behind.
        const double top = 4.6 + 3.01 * smoothStep(-4.8, -2.5, y) * (1 - smoothStep(3.0, 6.0, y)) + 1.2 * (1 - smoothStep(-4.35, -3.0, y));
        const double half = 4.64 - 0.5 * (1 - smoothStep(-4.35, -3.0, y)) - 0.6 * smoothStep(10.0, 12.30, y);
        const double bottom = 1.10, mid = (top + bottom) / 2, h = (top - bottom) / 2;
        std::vector<v3> ring;
        for (int j = 0; j < AROUND; ++j) {
            const double a = 2 * PI * j / AROUND;
            // Counter-clockwise seen from +y, so that the tube's faces point outwards.
            ring.push_back({half * shaped(std::cos(a)), y, mid - h * shaped(std::sin(a))});
        }
        rings.push_back(ring);
    }
    loft(m, rings);
    // The two ends, each a fan over its ring.
    for (int end = 0; end < 2; ++end) {
        const std::vector<v3>& ring = rings[end == 0 ? 0 : RINGS - 1];
        double x0 = 1e30, x1 = -1e30, z0 = 1e30, z1 = -1e30;
        for (const v3& p : ring) {
            x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x), z0 = std::fmin(z0, p.z), z1 = std::fmax(z1, p.z);
        }
        std::vector<int> k;
        for (const v3& p : ring) {
            const auto st = planar(p.x, p.z, x0, x1, z0, z1);
            k.push_back(m.vertex(p, st[0], st[1]));
        }
        for (int j = 1; j + 1 < AROUND; ++j) {
            if (end == 0) m.triangle(k[0], k[size_t(j + 1)], k[size_t(j)], false);
            else m.triangle(k[0], k[size_t(j)], k[size_t(j + 1)], false);
        }
    }
    const double lo[3] = {-4.64, -4.35, 1.10}, hi[3] = {4.64, 12.30, 7.61};
    fitExtent(m, lo, hi);
    return m;
}

meshBuild_t makeWheel() {
    constexpr int AROUND = 48;
    constexpr double RADIUS = 1.67, HALF = 1.10, HUB = 0.85;
    const double PI = std::acos(-1.0);
    meshBuild_t m;
    std::vector<std::vector<v3>> rings(2);
    for (int j = 0; j < AROUND; ++j) {
        const double a = 2 * PI * j / AROUND;
        const double y = RADIUS * std::cos(a), z = RADIUS * std::sin(a);
        rings[0].push_back({-HALF, y, z});
        rings[1].push_back({HALF, y, z});
    }
    loft(m, rings);
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? -HALF : HALF;
        const int centre = m.vertex({side == 0 ? -HUB : HUB, 0, 0}, 0.5, 0.5);
        std::vector<int> k;
        for (const v3& p : rings[size_t(side)]) {
            const auto st = planar(p.y, p.z, -RADIUS, RADIUS, -RADIUS, RADIUS);
            k.push_back(m.vertex({x, p.y, p.z}, st[0], st[1]));
        }
        for (int j = 0; j < AROUND; ++j) {
            const int a = k[size_t(j)], b = k[size_t((j + 1) % AROUND)];
            if (side == 0) m.triangle(centre, b, a, false);
            else m.triangle(centre, a, b, false);
        }
    }
    return m;
}

void writeArrayD(FILE* f, const char* name, const std::vector<double>& values, int perLine) {
    std::fprintf(f, "const double %s[%zu] = {\n", name, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(f, "%s%.9g,%s", i % size_t(perLine) == 0 ? "    " : " ", values[i],
                     (i + 1) % size_t(perLine) == 0 || i + 1 == values.size() ? "\n" : "");
    std::fprintf(f, "};\n\n");
}

void writeArrayI(FILE* f, const char* name, const std::vector<int>& values) {
    std::fprintf(f, "const int %s[%zu] = {\n", name, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        std::fprintf(f, "%s%d,%s", i % 12 == 0 ? "    " : " ", values[i], (i + 1) % 12 == 0 || i + 1 == values.size() ? "\n" : "");
    std::fprintf(f, "};\n\n");
}

// Every triangle must face outwards while building: each one's volume towards the mesh's centre.
void checkOutwards(const meshBuild_t& m) {
    v3 centre;
    for (const v3& p : m.positions) centre = centre + p;
    centre = {centre.x / m.positions.size(), centre.y / m.positions.size(), centre.z / m.positions.size()};
    for (const auto& t : m.triangles) {
        const v3 n = cross(m.positions[t[1]] - m.positions[t[0]], m.positions[t[2]] - m.positions[t[0]]);
        const v3 d = m.positions[t[0]] - centre;
        if (n.x * d.x + n.y * d.y + n.z * d.z < 0) {
            std::fprintf(stderr, "a triangle faces inwards\n");
            std::exit(1);
        }
    }
}

void writeMesh(FILE* f, const std::string& name, meshBuild_t& m) {
    checkOutwards(m);
    std::vector<double> positions, normals, uv;
    std::vector<int> vertexIndex, normalIndex;
    for (const v3& p : m.positions) positions.insert(positions.end(), {p.x, p.y, p.z});
    for (const v3& n : m.normals) normals.insert(normals.end(), {n.x, n.y, n.z});
    for (const auto& st : m.uv) uv.insert(uv.end(), {st[0], st[1]});
    // Counter-clockwise seen from outside (see the top of this file).
    for (size_t t = 0; t < m.triangles.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            vertexIndex.push_back(m.triangles[t][c]);
            normalIndex.push_back(m.normalIndex[t][c]);
        }
    std::fprintf(f, "namespace {\n\n");
    writeArrayD(f, (name + "Vertices").c_str(), positions, 3);
    writeArrayI(f, (name + "VertexIndex").c_str(), vertexIndex);
    writeArrayD(f, (name + "Normals").c_str(), normals, 3);
    writeArrayI(f, (name + "NormalIndex").c_str(), normalIndex);
    writeArrayD(f, (name + "TexCoords").c_str(), uv, 2);
    std::fprintf(f, "}  // namespace\n\n");
    std::fprintf(f,
                 "const builtInMesh_t %sMesh = {%sVertices, %sVertexIndex, %sNormals, %sNormalIndex, %sTexCoords,\n"
                 "                              %zu, %zu, %zu};\n\n",
                 name.c_str(), name.c_str(), name.c_str(), name.c_str(), name.c_str(), name.c_str(),
                 vertexIndex.size(), m.positions.size(), m.normals.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_vehicle_meshes <output .cpp>\n");
        return 2;
    }
    meshBuild_t body = makeBody();
    shade(body);
    fitCounts(body, 901, 693);
    meshBuild_t wheel = makeWheel();
    shade(wheel);
    fitCounts(wheel, 210, 178);
    FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// vehicle_meshes.cpp - the built-in body and wheel meshes of the vehicles.\n"
                    "// Written by tools/make_vehicle_meshes: change the tool and run it again, not this file.\n"
                    "#include \"map/vehicle_meshes.h\"\n\n");
    writeMesh(f, "body", body);
    writeMesh(f, "wheel", wheel);
    return std::fclose(f) == 0 ? 0 : 1;
}
