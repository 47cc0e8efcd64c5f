// vehicle_meshes_test.cpp - the built-in body and wheel meshes: their counts and extents, indices in
// range, unit normals, texture coordinates in 0..1, triangles turning outwards with their normals, and
// the arrays as the tool writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gl_test_context.h"
#include "map/vehicle_meshes.h"

namespace {

// Holds the two built-in vehicle meshes to a table of expected counts and extents, then to the
// properties drawing them relies on. Both mesh tests walk the same rows and reach the geometry
// through two parallel index arrays, one vertex index and one normal index per corner, three
// corners to a triangle. The last test leaves the table aside: it runs the generating tool into a
// temporary directory and compares its output byte for byte with the source in the tree.
struct meshRow_t {
    const char* what;
    const builtInMesh_t* mesh;
    int vertices, normals, corners;
    double lo[3], hi[3];
};

const meshRow_t rows[] = {
    {"body", &bodyMesh, 901, 693, 2892, {-4.64, -4.35, 1.10}, {4.64, 12.30, 7.61}},
    {"wheel", &wheelMesh, 210, 178, 576, {-1.10, -1.67, -1.67}, {1.10, 1.67, 1.67}},
};

}  // namespace

TEST(VehicleMeshes, CountsExtentsAndRanges)
{
    for (const meshRow_t& r : rows) {
        SCOPED_TRACE(r.what);
        const builtInMesh_t& m = *r.mesh;
        EXPECT_EQ(m.vertexCount, r.vertices);
        EXPECT_EQ(m.normalCount, r.normals);
        ASSERT_EQ(m.cornerCount, r.corners);
        // The bounds start inverted, so the first vertex replaces both; a mesh without vertices
        // would keep them and fail the comparison below.
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        for (int v = 0; v < m.vertexCount; ++v)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], m.vertices[3 * v + k]);
                hi[k] = std::fmax(hi[k], m.vertices[3 * v + k]);
            }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], r.lo[k], 1e-6) << "axis " << k;
            EXPECT_NEAR(hi[k], r.hi[k], 1e-6) << "axis " << k;
        }
        // Two coordinates per vertex, so the body's 901 vertices give 1802 numbers to check.
        for (int v = 0; v < 2 * m.vertexCount; ++v) {
            ASSERT_GE(m.texCoords[v], 0.0);
            ASSERT_LE(m.texCoords[v], 1.0);
        }
        for (int n = 0; n < m.normalCount; ++n)
            ASSERT_NEAR(std::hypot(m.normals[3 * n], m.normals[3 * n + 1], m.normals[3 * n + 2]), 1.0, 1e-6) << n;
        // Indices count whole vertices and normals, not single numbers: for the body the greatest
        // allowed are 900 and 692.
        for (int c = 0; c < m.cornerCount; ++c) {
            ASSERT_GE(m.vertexIndex[c], 0);
            ASSERT_LT(m.vertexIndex[c], m.vertexCount);
            ASSERT_GE(m.normalIndex[c], 0);
            ASSERT_LT(m.normalIndex[c], m.normalCount);
        }
    }
}

TEST(VehicleMeshes, TrianglesTurnCounterClockwiseSeenFromOutside)
{
    // Seen from outside, that is along the normals: each triangle's own normal (by its turn) agrees
    // with the normals of its corners, and the closed mesh encloses a positive volume.
    for (const meshRow_t& r : rows) {
        SCOPED_TRACE(r.what);
        const builtInMesh_t& m = *r.mesh;
        double volume = 0;
        for (int t = 0; t < m.cornerCount / 3; ++t) {
            const double* p[3];
            for (int c = 0; c < 3; ++c) p[c] = &m.vertices[3 * m.vertexIndex[3 * t + c]];
            const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            // The cross product of the two edges, left unnormalised. Edges (1,0,0) and (0,1,0)
            // give (0,0,1): counter-clockwise seen from +z.
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // Signed volume of the tetrahedron between the origin and this triangle. Over a closed
            // mesh the sum is the enclosed volume wherever the origin lies, and negative if the
            // triangles turn inwards.
            volume += (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / 6;
            for (int c = 0; c < 3; ++c) {
                const double* cn = &m.normals[3 * m.normalIndex[3 * t + c]];
                // The comparison is strict, so a triangle without area fails as well: its cross
                // product is zero.
                ASSERT_GT(n[0] * cn[0] + n[1] * cn[1] + n[2] * cn[2], 0) << "triangle " << t;
            }
        }
        EXPECT_GT(volume, 0);
    }
}

TEST(VehicleMeshes, TheCompiledInArraysAreWhatTheToolWrites)
{
    const std::string tool = std::string(BV_BINARY_DIR) + "/tools/make_vehicle_meshes";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "the tool is not built: " << tool;
    tempDir dir;
    const std::string out = dir.file("vehicle_meshes.cpp");
    ASSERT_EQ(std::system((tool + " " + out).c_str()), 0);
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as
        // an empty string, hence the check that the tool's output is not empty.
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string written = read(out);
    ASSERT_FALSE(written.empty());
    // Compared inside EXPECT_TRUE so that a difference does not print both whole files.
    EXPECT_TRUE(written == read(std::string(BV_SOURCE_DIR) + "/map/vehicle_meshes.cpp"))
        << "run tools/make_vehicle_meshes map/vehicle_meshes.cpp again";
}
