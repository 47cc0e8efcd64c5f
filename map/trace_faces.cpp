// trace_faces.cpp - one face against a moving sphere or a segment, recording the nearest contact in a traceRecord_t.
#include "map/trace_faces.h"

#include <span>

#include "map/map_face.h"
#include "map/trace_primitives.h"
#include "map/trace_ray.h"

namespace {

// A face's oriented plane (n . p + c = 0, n towards its front) and a point of it.
struct facePlane_t {
    vec3_t normal;
    float constant = 0;
    vec3_t point;
};

bool planeOf(const mapFace_t& face, facePlane_t& plane) {
    const std::span<const float> coords = faceVertexCoords(face);
    if (coords.empty()) return false;
    plane.normal = vec3_t(face.orientedPlane[0], face.orientedPlane[1], face.orientedPlane[2]);
    plane.constant = face.orientedPlane[3];
    plane.point = vec3_t(coords[0], coords[1], coords[2]);
    return true;
}

void recordContact(traceRecord_t& record, float distance, const vec3_t& point, const vec3_t& normal) {
    record.nearest = distance;
    record.found = 1;
    record.hitPoint = point;
    record.hitNormal = normal;
}

// The sphere against the face; fine selects the finer plane tolerance for a sphere still in front of the plane.
bool sphereHitsFace(const mapFace_t& face, traceRecord_t& record, float radius, bool fine) {
    facePlane_t plane;
    if (!planeOf(face, plane)) return false;
    const vec3_t& n = plane.normal;
    // The sphere's point nearest to the plane, and its height above it.
    const vec3_t p = record.start - n * radius;
    const float u = vec3Dot(n, p) + plane.constant;
    if (u > record.length || u < -2 * radius) return false;

    vec3_t contact;
    bool crosses;
    if (u < 0)  // the sphere already cuts the plane: where its axis toward the centre meets it
        crosses = segmentHitsPlane(n * radius, n, plane.point, p, contact);
    else if (fine)
        crosses = segmentHitsPlaneFine(record.move, n, plane.point, p, contact);
    else
        crosses = segmentHitsPlane(record.move, n, plane.point, p, contact);
    if (!crosses) return false;
    if (!faceContainsPoint(face, contact)) contact = closestPointOnFaceEdges(contact, face);

    // How far the sphere travels before its surface reaches the contact point.
    const float d = raySphereEntryDistance(record.start, contact, record.direction * -1.0f, radius);
    if (!(d >= 0 && d <= record.length)) return false;
    if (record.found && !(d < record.nearest)) return false;
    recordContact(record, d, contact, n);
    return true;
}

}  // namespace

bool slideSphereHitsFace(const mapFace_t& face, traceRecord_t& record, float radius) {
    return sphereHitsFace(face, record, radius, true);
}

void sweepSphereHitsFace(const mapFace_t& face, traceRecord_t& record, float radius) {
    sphereHitsFace(face, record, radius, false);
}

void segmentHitsFace(const mapFace_t& face, traceRecord_t& record) {
    facePlane_t plane;
    if (!planeOf(face, plane)) return;
    const float s = vec3Dot(plane.normal, record.start) + plane.constant;
    if (!(s >= 0 && s <= record.length)) return;
    vec3_t crossing;
    if (!segmentHitsPlaneFine(record.move, plane.normal, plane.point, record.start, crossing)) return;
    if (!faceContainsPoint(face, crossing)) return;
    const float distance = vec3Length(crossing - record.start);
    if (distance < record.nearest) recordContact(record, distance, crossing, plane.normal);
}
