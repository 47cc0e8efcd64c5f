// coll_polygon.h - polygons and faces in double precision: the polygon normal and the one-sided ray tests.
#pragma once

#include <span>
#include <vector>

#include "map/vec3d.h"

// A convex, planar polygon: its points in order, nothing else.
using polygon_t = std::vector<vec3d_t>;
// A face: its points in order followed by its outward unit normal as the last element.
using hullFace_t = std::vector<vec3d_t>;

// Unit normal of a polygon's points; (0, 0, 1) when fewer than three points span a plane. The points run
// clockwise seen from the side the normal points to.
vec3d_t polygonNormal(std::span<const vec3d_t> points);

// One triangle (a, b, c) of a face whose normal is n, against the segment from origin along dir (dir is the
// whole segment). One-sided: only a segment running against n can hit. fraction receives the plane
// crossing (-1 when the segment does not run against n; unchanged for a degenerate corner list).
bool rayHitsTriangle(const vec3d_t& a, const vec3d_t& b, const vec3d_t& c, const vec3d_t& n,
                     const vec3d_t& origin, const vec3d_t& dir, double& fraction);

// The segment from origin along dir against a face (points then normal, see hullFace_t), as a fan of
// triangles from point 0. normal always receives the face's normal; fraction the plane crossing (0.5 when
// nothing was computed). A crossing up to 0.1 units (along the normal) before the start or beyond the end
// counts.
bool polygonRayHit(vec3d_t& normal, std::span<const vec3d_t> face, const vec3d_t& origin, const vec3d_t& dir,
                   double& fraction);
