// coll_box.h - expanded collision hulls: a polygon grown by an axis-aligned box, with point and segment tests.
#pragma once

#include <memory>
#include <vector>

#include "map/coll_polygon.h"
#include "map/vec3d.h"

// The Minkowski sum of a convex polygon and a box centred on the origin: a box centred at p touches the
// polygon exactly when p lies inside the hull. Immutable once built; copying copies the faces deeply.
struct collBox_t {
    std::vector<hullFace_t> hullFaces;  // bound a convex solid; every normal points out of it
    vec3d_t boundsMin, boundsMax;       // extremes of the face points, widened by the box height
    vec3d_t refVertex;                  // the polygon's first distinct point: inside the hull
    vec3d_t sourceNormal;               // unit normal of the polygon
    vec3d_t boxSize;                    // full extents of the box along x, y, z

    // An empty hull: no faces, bounds that hold no point.
    collBox_t();
    collBox_t(std::vector<hullFace_t> faces, const vec3d_t& refVertex, double margin, const vec3d_t& boxSize,
              const vec3d_t& sourceNormal);

    void computeBounds(double margin);
    bool boundsContain(const vec3d_t& p) const;
    // The first face (in order) that the segment from origin along dir enters; its fraction and normal.
    bool segmentCrosses(const vec3d_t& origin, const vec3d_t& dir, double& fraction, vec3d_t& normal) const;
    // Inside, and more than 0.1 units inside every face plane it lies over.
    bool contains(const vec3d_t& p) const;
};

// The hull of a polygon grown by a box of full extents boxSize. A polygon of fewer than three distinct
// points gives an empty hull, which contains no point and stops no segment.
std::unique_ptr<collBox_t> makeCollBox(const polygon_t& polygon, const vec3d_t& boxSize);

// destination := source moved by offset (points and bounds; normals and sizes stay). Reuses the
// destination's storage, so that refilling a copy of the same shape allocates nothing.
void copyCollBoxMoved(const vec3d_t& offset, collBox_t& destination, const collBox_t& source);

// The point moved along the hull's source normal to 0.1 beyond the hull's cap on the polygon's front side,
// whichever side it came from: out of the hull in one push, slanted or not.
vec3d_t pushOutOfBox(const collBox_t& hull, const vec3d_t& p);
