// coll_box.cpp - building expanded hulls (caps, box faces and edge faces) and their point and segment tests.
#include "map/coll_box.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Builds the solid that a box covers around a flat polygon as a list of faces, each holding its
// points with the outward normal as last element, and tests points and segments against it.
// makeCollBox drops repeated points, finds the extreme vertices and the normal, then gathers caps,
// box faces and edge quads into one list, from which the collBox_t constructor takes its bounds.
// Edge quads and the caps of normals with a zero component follow the same walks, so corner
// numbers, chain tables and walking direction must change together.
constexpr double axisLimit = 0.99999;  // a normal component above this is taken as axial
constexpr double zeroLimit = 0.00001;  // a normal component at most this is taken as zero

// Corner k of the box around a point: bit patterns of the signs (x, y, z), numbered 0..7 as
// (-,-,-) (+,-,-) (+,+,-) (-,+,-) (-,-,+) (+,-,+) (+,+,+) (-,+,+).
vec3d_t corner(const vec3d_t& p, const vec3d_t& half, int k)
{
    const bool px = k == 1 || k == 2 || k == 5 || k == 6;
    const bool py = k == 2 || k == 3 || k == 6 || k == 7;
    const bool pz = k >= 4;
    return {p.x + (px ? half.x : -half.x), p.y + (py ? half.y : -half.y), p.z + (pz ? half.z : -half.z)};
}

// The corner whose signs are those of n (every component of n non-zero).
int cornerOfSigns(const vec3d_t& n)
{
    // Zero counts as negative here, so a normal with a zero component would get the same side of
    // that axis for n and for -n; appendCaps therefore comes here only for general normals. For
    // (0.5, -0.5, 0.7) the entry is [1][0][1], corner 5.
    static const int table[2][2][2] = {{{0, 4}, {3, 7}}, {{1, 5}, {2, 6}}};  // [x>0][y>0][z>0]
    return table[n.x > 0][n.y > 0][n.z > 0];
}

enum class normalClass { general, zFacing, yFacing, xFacing, zeroX, zeroY, zeroZ };

normalClass classify(const vec3d_t& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > zeroLimit && ay > zeroLimit && az > zeroLimit)
        return normalClass::general;
    if (az > axisLimit)
        return normalClass::zFacing;
    if (ay > axisLimit)
        return normalClass::yFacing;
    if (ax > axisLimit)
        return normalClass::xFacing;
    if (ax <= zeroLimit)
        return normalClass::zeroX;
    if (ay <= zeroLimit)
        return normalClass::zeroY;
    // Here x and y are both above zeroLimit, so z is the negligible component. A unit normal has
    // just one at this point: two such components would have put the third above axisLimit.
    return normalClass::zeroZ;
}

// The six extreme vertices of a polygon (first in the list wins ties).
struct extremes_t {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};

extremes_t findExtremes(const polygon_t& pts)
{
    extremes_t e;
    for (int i = 1; i < static_cast<int>(pts.size()); ++i) {
        if (pts[i].x < pts[e.minX].x) e.minX = i;
        if (pts[i].x > pts[e.maxX].x) e.maxX = i;
        if (pts[i].y < pts[e.minY].y) e.minY = i;
        if (pts[i].y > pts[e.maxY].y) e.maxY = i;
        if (pts[i].z < pts[e.minZ].z) e.minZ = i;
        if (pts[i].z > pts[e.maxZ].z) e.maxZ = i;
    }
    return e;
}

// A walk around the polygon through four extreme vertices of one coordinate plane: chain c runs from
// ends[c] to ends[(c + 1) % 4], stepping by step (indices wrap around).
struct walk_t {
    int ends[4];
    int step;
};

enum class walkPlane { xy, xz, yz };

walk_t makeWalk(walkPlane plane, const extremes_t& e, const vec3d_t& n)
{
    switch (plane) {
    case walkPlane::xy: return {{e.minX, e.minY, e.maxX, e.maxY}, n.z > 0 ? -1 : 1};
    // The sign is the reverse of the other two planes because turning from x to z runs the
    // opposite way round y than x to y does round z, or y to z round x.
    case walkPlane::xz: return {{e.minX, e.minZ, e.maxX, e.maxZ}, n.y > 0 ? 1 : -1};
    case walkPlane::yz: break;
    }
    return {{e.minY, e.minZ, e.maxY, e.maxZ}, n.x > 0 ? -1 : 1};
}

int nextIndex(int i, int step, int count)
{
    // Adding count keeps the left operand of % from going negative: from index 0 with step -1 and
    // 4 points the result is 3.
    return (i + step + count) % count;
}

// A cap: every vertex of each chain moved by that chain's corner, then the normal.
hullFace_t walkedCap(const polygon_t& pts, const vec3d_t& half, const walk_t& w, const int corners[4],
                     const vec3d_t& normal)
{
    const int count = static_cast<int>(pts.size());
    hullFace_t cap;
    cap.reserve(pts.size() + 5);
    for (int c = 0; c < 4; ++c) {
        const int last = w.ends[(c + 1) % 4];
        // The point is added before the end test, so a chain whose two ends are one vertex still
        // gives one point. Each end vertex appears in two chains, under both their corners: a
        // square gives 4 + 4 points, then the normal, which is the size reserved above.
        for (int i = w.ends[c];; i = nextIndex(i, w.step, count)) {
            cap.push_back(corner(pts[i], half, corners[c]));
            if (i == last)
                break;
        }
    }
    cap.push_back(normal);
    return cap;
}

// The quads swept by the polygon's edges along one box edge per chain (e1 to e2).
void appendEdgeFaces(std::vector<hullFace_t>& faces, const polygon_t& pts, const vec3d_t& half, const walk_t& w,
                     const int chainCorners[4][2])
{
    const int count = static_cast<int>(pts.size());
    for (int c = 0; c < 4; ++c) {
        const int first = w.ends[c], last = w.ends[(c + 1) % 4];
        if (first == last)
            continue;
        const int e1 = chainCorners[c][0], e2 = chainCorners[c][1];
        for (int a = first; a != last;) {
            const int b = nextIndex(a, w.step, count);
            hullFace_t quad = {corner(pts[a], half, e1), corner(pts[a], half, e2), corner(pts[b], half, e2),
                               corner(pts[b], half, e1)};
            // The normal comes from the winding, so the walking direction and the order e1, e2
            // decide which way it points. It must be computed while the quad holds only its four
            // points.
            quad.push_back(polygonNormal(quad));
            faces.push_back(std::move(quad));
            a = b;
        }
    }
}

vec3d_t withPositive(const vec3d_t& n, double component)
{
    return component > 0 ? n : vec3dNegate(n);
}

void appendCaps(std::vector<hullFace_t>& faces, const polygon_t& pts, const vec3d_t& half, const extremes_t& e,
                const vec3d_t& n)
{
    struct capShape_t {
        walkPlane plane;
        int cap1[4], cap2[4];
        vec3d_t normal1;
    };
    capShape_t shape{};
    const bool sameSign = [&] {
        switch (classify(n)) {
        case normalClass::zeroX: return (n.y > 0) == (n.z > 0);
        case normalClass::zeroY: return (n.x > 0) == (n.z > 0);
        case normalClass::zeroZ: return (n.x > 0) == (n.y > 0);
        default: return false;
        }
    }();
    switch (classify(n)) {
    case normalClass::general: {
        const vec3d_t negated = vec3dNegate(n);
        const int k = cornerOfSigns(n), kOpposite = cornerOfSigns(negated);
        hullFace_t cap1, cap2;
        cap1.reserve(pts.size() + 1);
        cap2.reserve(pts.size() + 1);
        for (const vec3d_t& p : pts) {
            cap1.push_back(corner(p, half, k));
            // Both caps list their points in the same order although they face opposite ways, so
            // the normal stored at the end, not the winding, tells which side is out.
            cap2.push_back(corner(p, half, kOpposite));
        }
        cap1.push_back(n);
        cap2.push_back(negated);
        faces.push_back(std::move(cap1));
        faces.push_back(std::move(cap2));
        return;
    }
    case normalClass::zFacing: shape = {walkPlane::xy, {4, 5, 6, 7}, {0, 1, 2, 3}, {0, 0, 1}}; break;
    case normalClass::yFacing: shape = {walkPlane::xz, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, -1, 0}}; break;
    case normalClass::xFacing: shape = {walkPlane::yz, {1, 2, 6, 5}, {0, 3, 7, 4}, {1, 0, 0}}; break;
    case normalClass::zeroX:
        // With one component zero, the cap is reached by a whole box edge, hence two corners
        // instead of one. In the zeroY case, (0.6, 0, 0.8) has equal signs and takes corners 5 and
        // 6 for cap1, 0 and 3 for cap2. Its negation takes the same corners, and withPositive
        // turns the normal back to match cap1.
        shape = sameSign ? capShape_t{walkPlane::xz, {7, 6, 6, 7}, {0, 1, 1, 0}, withPositive(n, n.z)}
                        : capShape_t{walkPlane::xz, {4, 5, 5, 4}, {3, 2, 2, 3}, withPositive(n, n.z)};
        break;
    case normalClass::zeroY:
        shape = sameSign ? capShape_t{walkPlane::yz, {5, 6, 6, 5}, {0, 3, 3, 0}, withPositive(n, n.z)}
                        : capShape_t{walkPlane::yz, {4, 7, 7, 4}, {1, 2, 2, 1}, withPositive(n, n.z)};
        break;
    case normalClass::zeroZ:
        shape = sameSign ? capShape_t{walkPlane::yz, {2, 2, 6, 6}, {0, 0, 4, 4}, withPositive(n, n.y)}
                        : capShape_t{walkPlane::yz, {3, 3, 7, 7}, {1, 1, 5, 5}, withPositive(n, n.y)};
        break;
    }
    const walk_t w = makeWalk(shape.plane, e, n);
    faces.push_back(walkedCap(pts, half, w, shape.cap1, shape.normal1));
    faces.push_back(walkedCap(pts, half, w, shape.cap2, vec3dNegate(shape.normal1)));
}

}  // namespace

collBox_t::collBox_t()
{
    computeBounds(0);
}

collBox_t::collBox_t(std::vector<hullFace_t> faces, const vec3d_t& refVertex_, double margin,
                     const vec3d_t& boxSize_, const vec3d_t& sourceNormal_)
    : hullFaces(std::move(faces)), refVertex(refVertex_), sourceNormal(sourceNormal_), boxSize(boxSize_)
{
    computeBounds(margin);
}

void collBox_t::computeBounds(double margin)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Inverted infinite bounds are the start value for the minimum and maximum, and they stay as
    // they are when there are no faces, so that boundsContain then fails for every point.
    boundsMin = {inf, inf, inf};
    boundsMax = {-inf, -inf, -inf};
    for (const hullFace_t& face : hullFaces) {
        // Stops one short of the end because the last element is the normal, not a point. Writing
        // i + 1 on the left also keeps an empty face from wrapping the unsigned size.
        for (size_t i = 0; i + 1 < face.size(); ++i) {
            const vec3d_t& p = face[i];
            boundsMin = {std::fmin(boundsMin.x, p.x), std::fmin(boundsMin.y, p.y), std::fmin(boundsMin.z, p.z)};
            boundsMax = {std::fmax(boundsMax.x, p.x), std::fmax(boundsMax.y, p.y), std::fmax(boundsMax.z, p.z)};
        }
    }
    boundsMin = vec3dSub(boundsMin, {margin, margin, margin});
    boundsMax = vec3dAdd(boundsMax, {margin, margin, margin});
}

bool collBox_t::boundsContain(const vec3d_t& p) const
{
    return p.x >= boundsMin.x && p.x <= boundsMax.x && p.y >= boundsMin.y && p.y <= boundsMax.y &&
           p.z >= boundsMin.z && p.z <= boundsMax.z;
}

bool collBox_t::segmentCrosses(const vec3d_t& origin, const vec3d_t& dir, double& fraction, vec3d_t& normal) const
{
    // The faces bound a convex solid, which a line enters only once, so the first hit is taken
    // without comparing fractions. Callers should read fraction and normal only after a true
    // result.
    for (const hullFace_t& face : hullFaces)
        if (polygonRayHit(normal, face, origin, dir, fraction))
            return true;
    return false;
}

bool collBox_t::contains(const vec3d_t& p) const
{
    double fraction;
    vec3d_t normal;
    // refVertex is inside, so a point is outside if the segment towards it enters through a face.
    // The bounds test is more than a shortcut: an empty hull has no face to cross, and only its
    // bounds make it contain nothing.
    return boundsContain(p) && !segmentCrosses(p, vec3dSub(refVertex, p), fraction, normal);
}

std::unique_ptr<collBox_t> makeCollBox(const polygon_t& polygon, const vec3d_t& boxSize)
{
    // Repeated points, adjacent or not, are dropped by exact comparison and the first one stays. A
    // repeated neighbour would otherwise make an edge of no length, whose quads have no area to
    // take a normal from.
    polygon_t pts;
    pts.reserve(polygon.size());
    for (const vec3d_t& p : polygon) {
        bool seen = false;
        for (const vec3d_t& q : pts)
            seen = seen || q == p;
        if (!seen)
            pts.push_back(p);
    }
    if (pts.size() < 3)
        return std::make_unique<collBox_t>();

    const vec3d_t half = vec3dScale(boxSize, 0.5);
    const extremes_t e = findExtremes(pts);
    const vec3d_t n = polygonNormal(pts);

    std::vector<hullFace_t> faces;
    // Room for two caps, six box faces and, for each of the three axes, one quad per polygon edge:
    // 17 faces for a triangle.
    faces.reserve(8 + 3 * pts.size());
    appendCaps(faces, pts, half, e, n);

    // The box's own faces at the polygon's extreme vertices; on an exactly axial normal the caps replace
    // the pair of that axis.
    struct boxFace_t {
        int vertex;
        int corners[4];
        vec3d_t normal;
        double axis;  // the normal component that leaves the face out when exactly 1 or -1
    };
    const boxFace_t boxFaces[6] = {
        {e.minZ, {0, 1, 2, 3}, {0, 0, -1}, n.z}, {e.maxZ, {4, 5, 6, 7}, {0, 0, 1}, n.z},
        {e.minY, {0, 1, 5, 4}, {0, -1, 0}, n.y}, {e.maxY, {2, 3, 7, 6}, {0, 1, 0}, n.y},
        {e.minX, {3, 0, 4, 7}, {-1, 0, 0}, n.x}, {e.maxX, {1, 2, 6, 5}, {1, 0, 0}, n.x},
    };
    for (const boxFace_t& b : boxFaces) {
        // The comparison is exact, unlike the tolerance in classify: a normal a hair off the axis
        // gets axial caps and keeps this pair of box faces as well.
        if (b.axis == 1 || b.axis == -1)
            continue;
        hullFace_t face;
        face.reserve(5);
        for (int k : b.corners)
            face.push_back(corner(pts[b.vertex], half, k));
        face.push_back(b.normal);
        faces.push_back(std::move(face));
    }

    // The faces swept by the polygon's edges along the box's edges, one family per non-zero component.
    static const int zChains[4][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}};
    static const int yChains[4][2] = {{3, 0}, {2, 1}, {6, 5}, {7, 4}};
    static const int xChains[4][2] = {{0, 1}, {3, 2}, {7, 6}, {4, 5}};
    // A polygon edge can run parallel to z only if n.z is zero, so past this test no quad swept
    // along z collapses to a line. The same holds for y and x below.
    if (std::fabs(n.z) > zeroLimit)
        appendEdgeFaces(faces, pts, half, makeWalk(walkPlane::xy, e, n), zChains);
    if (std::fabs(n.y) > zeroLimit)
        appendEdgeFaces(faces, pts, half, makeWalk(walkPlane::xz, e, n), yChains);
    if (std::fabs(n.x) > zeroLimit)
        appendEdgeFaces(faces, pts, half, makeWalk(walkPlane::yz, e, n), xChains);

    return std::make_unique<collBox_t>(std::move(faces), pts[0], boxSize.z, boxSize, n);
}

void copyCollBoxMoved(const vec3d_t& offset, collBox_t& destination, const collBox_t& source)
{
    destination.hullFaces.resize(source.hullFaces.size());
    for (size_t f = 0; f < source.hullFaces.size(); ++f) {
        const hullFace_t& from = source.hullFaces[f];
        hullFace_t& to = destination.hullFaces[f];
        // The destination must be a different hull from the source, since assign may not read from
        // the vector it fills. The loop below leaves out the last element: a normal is a direction
        // and does not move.
        to.assign(from.begin(), from.end());
        for (size_t i = 0; i + 1 < to.size(); ++i)
            to[i] = vec3dAdd(to[i], offset);
    }
    destination.boundsMin = vec3dAdd(source.boundsMin, offset);
    destination.boundsMax = vec3dAdd(source.boundsMax, offset);
    destination.refVertex = vec3dAdd(source.refVertex, offset);
    destination.sourceNormal = source.sourceNormal;
    destination.boxSize = source.boxSize;
}

vec3d_t pushOutOfBox(const collBox_t& hull, const vec3d_t& p)
{
    // Onto the polygon's plane, then along the normal by the box's reach that way (its support) plus 0.1:
    // beyond the hull's cap whatever the slant, on the polygon's front side.
    const vec3d_t& n = hull.sourceNormal;
    const vec3d_t q = vec3dSub(p, vec3dScale(n, vec3dDot(n, vec3dSub(p, hull.refVertex))));
    const vec3d_t& s = hull.boxSize;
    // For a box of 32 by 32 by 72, the normal (0, 0, 1) gives a reach of 36, and (0.6, 0, 0.8)
    // gives (19.2 + 57.6) / 2 = 38.4.
    const double reach = (std::fabs(n.x) * s.x + std::fabs(n.y) * s.y + std::fabs(n.z) * s.z) / 2;
    return vec3dAdd(q, vec3dScale(n, reach + 0.1));
}
