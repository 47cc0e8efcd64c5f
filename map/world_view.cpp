// world_view.cpp - projection, view frustum, leaf search and the collection of visible faces.
#include <GL/gl.h>

#include <cmath>

#include "map/coll_ladder.h"
#include "map/world.h"

// Sets up the perspective and decides which map faces are worth drawing. buildFrustum turns a
// camera into five planes, using the half-angles setProjection stored, so a projection must be set
// first. collectVisibleFaces then finds the camera's leaf with leafAt, walks that leaf's list in
// visibleLeaves and links the surviving faces into one chain per texture. The chains, the face
// bits and the planes are shared state of the World: each new collection overwrites the previous
// one, and isPointVisible also rebuilds the planes.
camera_t cameraGlobal;

namespace {

constexpr double HALF_ANGLE = 0.6981316953897476;  // 40 degrees
constexpr float POINT_BOX = 40.0f;

float dot3(const float a[3], const vec3_t& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

// A float coordinate kept in 16 bits (truncated toward zero, clamped to the 16-bit range).
int16_t toShort(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also ends here; casting
    // it or an out-of-range float to int16_t would be undefined. In range, -40.7 becomes -40.
    if (!(v > -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return int16_t(v);
}

}  // namespace

int16_t truncateToShort(float v) { return toShort(v); }

// The horizontal angle is fixed and the vertical one follows the window's shape. At 800 by 600, c
// is tan 40° = 0.839 and e is 0.839 * 600 / 800 = 0.629. Sizes below 1 are raised to 1, which
// keeps the division by width valid.
void World::setProjection(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double c = std::tan(HALF_ANGLE);
    const double e = c * height / width;
    glFrustum(-c, c, -e, e, nearPlane, FAR_PLANE);
    const double bounds[6] = {-c, c, -e, e, 1.0, FAR_PLANE};
    for (int i = 0; i < 6; ++i) frustumBounds[i] = bounds[i];
    const int halfWidth = width / 2, halfHeight = height / 2;
    // x is the distance at which half the window's width spans 40 degrees, so the horizontal angle
    // comes back as 40. For 800 by 600, x is about 476.7 and the vertical half-angle is atan(300 /
    // 476.7), about 32.2 degrees.
    const double x = std::cos(HALF_ANGLE) * halfWidth / std::sin(HALF_ANGLE);
    const double horizontal = std::atan2(double(halfWidth), x);
    const double vertical = std::atan2(double(halfHeight), x);
    horizontalHalfAngleSin = std::sin(horizontal);
    horizontalHalfAngleCos = std::cos(horizontal);
    verticalHalfAngleSin = std::sin(vertical);
    verticalHalfAngleCos = std::cos(vertical);
    glMatrixMode(GL_MODELVIEW);
}

// Reloads the projection matrix from the side bounds setProjection stored; the viewport and the
// culling angles stay as they are.
void World::applyProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(frustumBounds[0], frustumBounds[1], frustumBounds[2], frustumBounds[3], nearPlane,
              nearPlane * frustumBounds[5]);
    glMatrixMode(GL_MODELVIEW);
}

void World::buildFrustum(const camera_t& camera) {
    const float* m = camera.view.m;
    // Elements 0, 4 and 8 form a row of an OpenGL column-major matrix, so these are the eye's
    // right, up and backward axes in world coordinates.
    const vec3_t r0(m[0], m[4], m[8]), r1(m[1], m[5], m[9]), r2(m[2], m[6], m[10]);
    const float ch = float(horizontalHalfAngleCos), sh = float(horizontalHalfAngleSin);
    const float cv = float(verticalHalfAngleCos), sv = float(verticalHalfAngleSin);
    // The normals point out of the view: one plane behind the eye, then right, left, top and
    // bottom. There is no far plane. All five pass through the camera's position, which is why
    // each d is the normal's dot product with it.
    const vec3_t normals[5] = {r2, r0 * ch + r2 * sh, r0 * -ch + r2 * sh, r1 * cv + r2 * sv, r1 * -cv + r2 * sv};
    for (int i = 0; i < 5; ++i) {
        frustumPlanes[i].normal[0] = normals[i].x;
        frustumPlanes[i].normal[1] = normals[i].y;
        frustumPlanes[i].normal[2] = normals[i].z;
        frustumPlanes[i].d = vec3Dot(normals[i], camera.position);
    }
}

bool World::isBoxCulled(const int16_t mins[3], const int16_t maxs[3]) const {
    for (const frustumPlane_t& p : frustumPlanes) {
        vec3_t corner;
        // Picks the corner lying deepest on the inner side of the plane. If even that one is
        // outside, the whole box is. With normal (1, 0, 0) and d = 100, a box from x = 120 to 200
        // gives 20 and is culled; one from 90 to 200 gives -10 and stays. A box outside the view
        // but not wholly beyond a single plane is kept.
        for (int i = 0; i < 3; ++i) corner[i] = p.normal[i] > 0 ? mins[i] : maxs[i];
        if (dot3(p.normal, corner) - p.d > 0) return true;
    }
    return false;
}

bool World::isFaceCulled(const mapFace_t& face) const {
    // A face is dropped only when every corner lies clearly beyond one plane: the margin keeps the faces
    // that touch the window's edge by a fraction of a pixel.
    constexpr float MARGIN = 16.0f;
    for (const frustumPlane_t& p : frustumPlanes) {
        bool outside = true;
        for (int k = 0; k < face.vertexCount && outside; ++k) {
            const float* v = &vertexArray.data[size_t(face.firstVertex + k) * 3];
            outside = p.normal[0] * v[0] + p.normal[1] * v[1] + p.normal[2] * v[2] - p.d > MARGIN;
        }
        // Without the count test, a face with no vertices would leave outside true and be culled
        // by the first plane.
        if (outside && face.vertexCount > 0) return true;
    }
    return false;
}

// Walks the tree of model 0 from its head node down to a leaf. Without a map the answer is 0, so
// callers that go on to index map data check bsp themselves.
int World::leafAt(const vec3_t& point) const {
    if (!bsp) return 0;
    int node = bsp->models[0].headnode[0];
    while (node >= 0) {
        const bspNode_t& n = bsp->nodes[size_t(node)];
        const bspPlane_t& plane = bsp->planes[size_t(n.planenum)];
        // Types 0 to 2 are planes across the x, y or z axis, where one subtraction replaces the
        // dot product. A point exactly on the plane goes to child 0.
        const float d = plane.type >= 0 && plane.type <= 2 ? point[plane.type] - plane.dist
                                                           : dot3(plane.normal, point) - plane.dist;
        node = n.children[d >= 0 ? 0 : 1];
    }
    // Leaves are stored as negative children: -1 is leaf 0 and -5 is leaf 4.
    return -(node + 1);
}

namespace {

// Whether the face's front looks at q (a face whose plane holds q passes either way).
bool facesPoint(const mapFace_t& face, const vec3_t& q) {
    // A nonzero side means the face looks against its plane's normal, so its front is the
    // half-space where s is negative.
    const float s = dot3(face.planeNormal, q) - face.planeDist;
    return face.side == 0 ? s >= 0 : s <= 0;
}

}  // namespace

void World::clearChains() {
    visibleFaceCount = 0;
    for (auto& head : textureBuckets) head = nullptr;
    if (visibleFaceBits) visibleFaceBits->clearBits();
}

// Pushes the face at the head of its texture's chain, so a chain runs in reverse order of
// insertion. A face must go in once per collection: adding it again while it is the head would
// make its next point to itself and the chain endless.
void World::putInChain(mapFace_t& face) {
    face.next = textureBuckets[size_t(face.texture)];
    textureBuckets[size_t(face.texture)] = &face;
    ++visibleFaceCount;
}

void World::collectVisibleFaces(const camera_t& camera) {
    // Done before the map test, so that without a map the chains end up empty instead of keeping
    // the last collection.
    clearChains();
    buildFrustum(camera);
    if (!bsp) return;
    const vec3_t& q = camera.position;
    const std::vector<int>& visible = visibleLeaves[size_t(leafAt(q))];
    auto consider = [&](int i) {
        // Neighbouring leaves share faces and an entity can be listed in several leaves; the bit
        // lets a face into its chain only once.
        if (visibleFaceBits->test(i) || !facesPoint(*faces[size_t(i)], q)) return;
        visibleFaceBits->set(i);
        putInChain(*faces[size_t(i)]);
    };
    // A leaf with no visibility list gets every face, with neither the frustum nor the facing test
    // applied.
    if (visible.empty()) {
        for (size_t i = 0; i < faces.size(); ++i) {
            visibleFaceBits->set(int(i));
            putInChain(*faces[i]);
        }
        return;
    }
    for (int leafNumber : visible) {
        const bspLeaf_t& leaf = bsp->leafs[size_t(leafNumber)];
        if (isBoxCulled(leaf.mins, leaf.maxs)) continue;
        for (const brushEntity_t* entity : leaf.solidEntities) {
            // A negative model number has no entry in bsp->models to take faces from.
            if (entity->model < 0) continue;
            const bspModel_t& m = bsp->models[size_t(entity->model)];
            for (int i = 0; i < m.numfaces; ++i) consider(m.firstface + i);
        }
        for (int i = 0; i < leaf.numMarkSurfaces; ++i) consider(bsp->marksurfaces[size_t(leaf.firstMarkSurface + i)]);
    }
}

// Like collectVisibleFaces but for a bare point: no frustum test, no faces of brush entities, and
// an empty visibility list yields empty chains.
void World::collectLeafFaces(const vec3_t& point) {
    clearChains();
    if (!bsp) return;
    for (int leafNumber : visibleLeaves[size_t(leafAt(point))]) {
        const bspLeaf_t& leaf = bsp->leafs[size_t(leafNumber)];
        for (int i = 0; i < leaf.numMarkSurfaces; ++i) {
            const int f = bsp->marksurfaces[size_t(leaf.firstMarkSurface + i)];
            if (visibleFaceBits->test(f) || !facesPoint(*faces[size_t(f)], point)) continue;
            visibleFaceBits->set(f);
            putInChain(*faces[size_t(f)]);
        }
    }
}

// Tests a box reaching 40 units each way around the point, first against the view of cameraGlobal,
// then against the leaves visible from viewer. The two are separate inputs, so they should
// describe the same eye. An empty visibility list gives false here, unlike in collectVisibleFaces.
bool World::isPointVisible(const vec3_t& point, const vec3_t& viewer) {
    buildFrustum(cameraGlobal);
    int16_t mins[3], maxs[3];
    for (int i = 0; i < 3; ++i) {
        maxs[i] = toShort(point[i] + POINT_BOX);
        mins[i] = toShort(point[i] - POINT_BOX);
    }
    if (isBoxCulled(mins, maxs)) return false;
    if (!bsp) return false;
    for (int leafNumber : visibleLeaves[size_t(leafAt(viewer))]) {
        const bspLeaf_t& leaf = bsp->leafs[size_t(leafNumber)];
        if (classifyShortBoxes(leaf.mins, maxs, mins, leaf.maxs) != BOXES_DISJOINT) return true;
    }
    return false;
}
