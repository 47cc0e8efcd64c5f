// minkowski_reference.h - brute-force references for the hull tests: signed distance to a polygon grown by
// a box, and random convex polygons of every normal class.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "map/coll_polygon.h"

namespace collref {

// Signed distance from p to the Minkowski sum of a convex planar polygon and a box of full extents size:
// negative inside (minus the depth), positive outside (a lower bound of the distance). The sum is the
// intersection of the half-spaces along the box axes, the polygon normal and every edge crossed with an
// axis, so the maximum gap over those directions is exact inside.
inline double signedDistance(const polygon_t& poly, const vec3d_t& size, const vec3d_t& p)
{
    std::vector<vec3d_t> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const vec3d_t n = polygonNormal(poly);
    axes.push_back(n);
    const vec3d_t boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (size_t i = 0; i < poly.size(); ++i) {
        const vec3d_t edge = vec3dSub(poly[(i + 1) % poly.size()], poly[i]);
        for (const vec3d_t& b : boxAxes) {
            const vec3d_t c = vec3dCross(edge, b);
            if (vec3dLength(c) > 1e-9 * (1 + vec3dLength(edge)))
                axes.push_back(vec3dNormalized(c));
        }
    }
    double worst = -1e300;
    for (const vec3d_t& axis : axes) {
        for (double sign : {1.0, -1.0}) {
            const vec3d_t a = vec3dScale(axis, sign);
            double support = -1e300;
            for (const vec3d_t& v : poly)
                support = std::max(support, vec3dDot(a, v));
            support += (std::fabs(a.x) * size.x + std::fabs(a.y) * size.y + std::fabs(a.z) * size.z) / 2;
            worst = std::max(worst, vec3dDot(a, p) - support);
        }
    }
    return worst;
}

// A convex polygon of 3 to 8 points in a plane through centre with unit normal n, in either winding.
inline polygon_t randomPolygonInPlane(std::mt19937& rng, const vec3d_t& centre, const vec3d_t& n)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const vec3d_t helper = std::fabs(n.z) < 0.9 ? vec3d_t{0, 0, 1} : vec3d_t{1, 0, 0};
    const vec3d_t t1 = vec3dNormalized(vec3dCross(n, helper));
    const vec3d_t t2 = vec3dCross(n, t1);
    const int count = 3 + static_cast<int>(unit(rng) * 6);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back(unit(rng) * 6.283185307179586);
    std::sort(angles.begin(), angles.end());
    const double rx = 8 + unit(rng) * 150, ry = 8 + unit(rng) * 150;
    polygon_t poly;
    for (double a : angles)
        poly.push_back(vec3dAdd(centre, vec3dAdd(vec3dScale(t1, rx * std::cos(a)), vec3dScale(t2, ry * std::sin(a)))));
    if (unit(rng) < 0.5)
        std::reverse(poly.begin(), poly.end());
    return poly;
}

// An axis-aligned rectangle (a typical map face: ties in the extreme vertices), normal along one axis.
inline polygon_t randomAxialRectangle(std::mt19937& rng, const vec3d_t& centre)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const int axis = static_cast<int>(unit(rng) * 3) % 3;
    const double a = 4 + std::floor(unit(rng) * 200), b = 4 + std::floor(unit(rng) * 200);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    polygon_t poly(4, centre);
    const double du[4] = {-a, a, a, -a}, dv[4] = {-b, -b, b, b};
    for (int i = 0; i < 4; ++i) {
        poly[i][u] += du[i];
        poly[i][v] += dv[i];
    }
    if (unit(rng) < 0.5)
        std::reverse(poly.begin(), poly.end());
    std::rotate(poly.begin(), poly.begin() + static_cast<int>(unit(rng) * 4) % 4, poly.end());
    return poly;
}

// A random unit normal of one of the classes the hull builder tells apart: general, one zero component
// (walls, ramps), or axial.
inline vec3d_t randomNormal(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0, 1), sym(-1, 1);
    vec3d_t n{sym(rng), sym(rng), sym(rng)};
    const int kind = static_cast<int>(unit(rng) * 5) % 5;
    if (kind < 3)
        n[kind] = 0;  // zero-x, zero-y or zero-z
    else if (kind == 3)
        n = {0, 0, unit(rng) < 0.5 ? 1.0 : -1.0};
    return vec3dNormalized(n);
}

}  // namespace collref
