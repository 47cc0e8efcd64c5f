// trace_primitives.h - single-precision segment, plane, sphere and polygon tests used by the traces and the sphere queries.
#pragma once

#include <span>

#include "core/math3d.h"

struct mapFace_t;

// The face's vertices in vertexArray, three floats each; empty when the face has fewer than three
// vertices or names a range the array does not hold.
std::span<const float> faceVertexCoords(const mapFace_t& face);

// Whether the segment from s along d crosses the plane through q with normal n at a fraction t of d with
// 0 < t <= 1; the crossing goes to out. A segment more parallel to the plane than the tolerance
// (|d . n| below 0.0003, or 0.00001 for the fine test) crosses nothing.
bool segmentHitsPlane(const vec3_t& d, const vec3_t& n, const vec3_t& q, const vec3_t& s, vec3_t& out);
bool segmentHitsPlaneFine(const vec3_t& d, const vec3_t& n, const vec3_t& q, const vec3_t& s, vec3_t& out);

// The distance along the unit direction from origin to where the ray enters the sphere; -1 when it
// misses the sphere.
float raySphereEntryDistance(const vec3_t& centre, const vec3_t& origin, const vec3_t& direction, float radius);

// Whether a point of the face's plane lies inside the face: the angles the face's vertices subtend at the
// point add up to a full turn. A point on a vertex is outside.
bool faceContainsPoint(const mapFace_t& face, const vec3_t& point);

// The point of the segment from start to end nearest to point.
vec3_t closestPointOnSegment(const vec3_t& point, const vec3_t& end, const vec3_t& start);
// The point of the face's edges (the closing edge included) nearest to point; the earlier edge on a tie.
// A face without vertices answers the point itself.
vec3_t closestPointOnFaceEdges(const vec3_t& point, const mapFace_t& face);

// The distance along direction from origin to the plane through planePoint with normal n; -1 when the
// direction is within the tolerance of parallel to the plane (|n . direction| below 0.3).
float rayPlaneDistance(const vec3_t& n, const vec3_t& planePoint, const vec3_t& direction, const vec3_t& origin);
