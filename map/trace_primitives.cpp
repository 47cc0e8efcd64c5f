// trace_primitives.cpp - single-precision segment, plane, sphere and polygon tests used by the traces and the sphere queries.
#include "map/trace_primitives.h"

#include <algorithm>
#include <cmath>

#include "map/map_face.h"

namespace {

// This tolerance and the fine one are compared with d . n without dividing by the length of d, so
// a long move may run closer to parallel than a short one before it is refused.
constexpr float PLANE_TOLERANCE = 0.0003f;
constexpr float PLANE_TOLERANCE_FINE = 0.00001f;
// Between unit vectors this refuses directions within about 17.5 degrees of the plane.
constexpr float RAY_PLANE_TOLERANCE = 0.3f;
// A point inside a face sees its vertices turn once around it: 6.28 within 0.03.
constexpr float FULL_TURN = 6.28f;
constexpr float FULL_TURN_TOLERANCE = 0.03f;

vec3_t vertexAt(std::span<const float> coords, size_t i) {
    return vec3_t(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
}

// Solves n . (s + d * t - q) = 0 for t. From 2 above the plane with d reaching 8 straight down, t
// = -2 / -8 = 0.25.
bool crossesPlane(const vec3_t& d, const vec3_t& n, const vec3_t& q, const vec3_t& s, vec3_t& out, float tolerance) {
    const float a = vec3Dot(d, n);
    if (std::fabs(a) < tolerance) return false;
    const float t = vec3Dot(n, q - s) / a;
    // Written as a negation so that a NaN fraction is refused too; out stays untouched on every
    // refusal.
    if (!(t > 0 && t <= 1)) return false;
    out = s + d * t;
    return true;
}

// The unit vector from the vertex to the point; zero when they coincide.
vec3_t unitFrom(const vec3_t& vertex, const vec3_t& point) {
    vec3_t u = point - vertex;
    vec3Normalize(u);
    return u;
}

float distanceSquared(const vec3_t& a, const vec3_t& b) {
    const vec3_t d = a - b;
    return vec3Dot(d, d);
}

}  // namespace

std::span<const float> faceVertexCoords(const mapFace_t& face) {
    // Widened before adding, so that a huge first vertex plus count cannot overflow int and slip
    // past the range check.
    const long long first = face.firstVertex, count = face.vertexCount;
    if (count < 3 || first < 0 || first + count > vertexArray.count ||
        (first + count) * 3 > static_cast<long long>(vertexArray.data.size()))
        return {};
    // The span is a view into vertexArray, not a copy: it dangles once that storage is
    // reallocated.
    return std::span<const float>(vertexArray.data).subspan(size_t(first) * 3, size_t(count) * 3);
}

bool segmentHitsPlane(const vec3_t& d, const vec3_t& n, const vec3_t& q, const vec3_t& s, vec3_t& out) {
    return crossesPlane(d, n, q, s, out, PLANE_TOLERANCE);
}

bool segmentHitsPlaneFine(const vec3_t& d, const vec3_t& n, const vec3_t& q, const vec3_t& s, vec3_t& out) {
    return crossesPlane(d, n, q, s, out, PLANE_TOLERANCE_FINE);
}

float raySphereEntryDistance(const vec3_t& centre, const vec3_t& origin, const vec3_t& direction, float radius) {
    const vec3_t l = centre - origin;
    const float a = vec3Dot(l, direction);
    // By Pythagoras the bracket is the squared distance from the centre to the ray's line, which
    // holds only for a unit direction. Centre 10 ahead, radius 4: x = 16 and the entry is at 10 -
    // 4 = 6. An origin inside the sphere gives a negative entry.
    const float x = radius * radius - (vec3Dot(l, l) - a * a);
    if (x < 0) return -1;
    return a - std::sqrt(x);
}

bool faceContainsPoint(const mapFace_t& face, const vec3_t& point) {
    const std::span<const float> coords = faceVertexCoords(face);
    const size_t count = coords.size() / 3;
    if (count == 0) return false;
    // Walk the vertices once, keeping only the first and the previous unit vectors: no scratch, any count.
    const vec3_t first = unitFrom(vertexAt(coords, 0), point);
    vec3_t previous = first;
    float sum = 0;
    for (size_t i = 1; i <= count; ++i) {
        // The last round returns to the first vector to close the polygon. From a square's centre
        // the four angles sum to 6.283 and pass; from one of its corners the zero vector makes two
        // right angles and the sum is 4.71.
        const vec3_t current = i < count ? unitFrom(vertexAt(coords, i), point) : first;
        // Rounding can push the dot product of two unit vectors just past +-1.
        sum += std::acos(std::clamp(vec3Dot(previous, current), -1.0f, 1.0f));
        previous = current;
    }
    return std::fabs(sum - FULL_TURN) < FULL_TURN_TOLERANCE;
}

vec3_t closestPointOnSegment(const vec3_t& point, const vec3_t& end, const vec3_t& start) {
    vec3_t u = end - start;
    const float length = vec3Length(u);
    vec3Normalize(u);
    // The projection is a length in map units, hence the comparison with length below. Coinciding
    // ends leave u zero, so o is 0 and the answer is start.
    const float o = vec3Dot(point - start, u);
    if (o < 0) return start;
    if (o > length) return end;
    return start + u * o;
}

vec3_t closestPointOnFaceEdges(const vec3_t& point, const mapFace_t& face) {
    const std::span<const float> coords = faceVertexCoords(face);
    const size_t count = coords.size() / 3;
    if (count == 0) return point;
    vec3_t best;
    float bestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        const vec3_t c = closestPointOnSegment(point, vertexAt(coords, (i + 1) % count), vertexAt(coords, i));
        const float d = distanceSquared(point, c);
        if (i == 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

float rayPlaneDistance(const vec3_t& n, const vec3_t& planePoint, const vec3_t& direction, const vec3_t& origin) {
    const float d = vec3Dot(n, direction);
    // The signed height of the origin above the plane when n is a unit vector. At height 5 with d
    // = -0.5 the distance is 10; a plane behind the origin gives a negative one.
    const float e = vec3Dot(n, origin) - vec3Dot(n, planePoint);
    if (std::fabs(d) < RAY_PLANE_TOLERANCE) return -1;
    return -e / d;
}
