// coll_polygon.cpp - polygon normal and the one-sided segment tests against triangles and faces.
#include "map/coll_polygon.h"

#include <cmath>

vec3d_t polygonNormal(std::span<const vec3d_t> points)
{
    vec3d_t kept[3];
    int count = 0;
    vec3d_t firstEdge;
    for (const vec3d_t& p : points) {
        if (count == 3)
            break;
        bool seen = false;
        for (int i = 0; i < count; ++i)
            seen = seen || kept[i] == p;
        if (seen)
            continue;
        // A point on the line of the first edge spans no plane with it, on either side of the first point
        // (a point behind it would give a zero cross product).
        if (count == 2 && std::fabs(vec3dDot(vec3dNormalized(vec3dSub(p, kept[0])), firstEdge)) > 0.99999)
            continue;
        kept[count++] = p;
        if (count == 2)
            firstEdge = vec3dNormalized(vec3dSub(kept[1], kept[0]));
    }
    if (count < 3)
        return {0, 0, 1};
    return vec3dNormalized(vec3dCross(vec3dSub(kept[2], kept[0]), vec3dSub(kept[1], kept[0])));
}

bool rayHitsTriangle(const vec3d_t& a, const vec3d_t& b, const vec3d_t& c, const vec3d_t& n,
                     const vec3d_t& origin, const vec3d_t& dir, double& fraction)
{
    if (b == a || c == a || c == b)
        return false;
    const double e = vec3dDot(n, dir);
    if (!(e < 0)) {
        fraction = -1;
        return false;
    }
    const vec3d_t w = vec3dSub(origin, a);
    const double t = -vec3dDot(n, w) / e;
    fraction = t;
    const double planeSlack = 0.1 / std::fabs(e);
    if (!(t >= -planeSlack && t <= 1 + planeSlack))
        return false;

    // Barycentric coordinates of the crossing; each edge gets 0.01 units of slack. A degenerate triangle
    // makes den zero and the comparisons below fail on the infinite or undefined quotients.
    const vec3d_t u = vec3dSub(b, a);
    const vec3d_t v = vec3dSub(c, a);
    const vec3d_t q = vec3dCross(dir, v);
    const double den = vec3dDot(q, u);
    const double beta = vec3dDot(q, w) / den;
    const double uSlack = 0.01 / vec3dLength(u);
    if (!(beta >= -uSlack && beta <= 1 + uSlack))
        return false;
    const double gamma = vec3dDot(vec3dCross(w, u), dir) / den;
    const double vSlack = 0.01 / vec3dLength(v);
    if (!(gamma >= -vSlack && gamma <= 1 + vSlack))
        return false;
    const double sumSlack = 0.01 / vec3dLength(vec3dScale(vec3dAdd(u, v), 0.5));
    return beta + gamma <= 1 + sumSlack;
}

bool polygonRayHit(vec3d_t& normal, std::span<const vec3d_t> face, const vec3d_t& origin, const vec3d_t& dir,
                   double& fraction)
{
    fraction = 0.5;
    if (face.empty())
        return false;
    normal = face.back();
    const size_t pointCount = face.size() - 1;
    if (pointCount < 3)
        return false;
    // Every triangle of the fan shares the plane: once the crossing is out of range, none can hit.
    const double absE = std::fabs(vec3dDot(normal, dir));
    for (size_t i = 1; i + 1 < pointCount; ++i) {
        if (rayHitsTriangle(face[0], face[i], face[i + 1], normal, origin, dir, fraction))
            return true;
        if (fraction * absE < -0.1 || (fraction - 1) * absE > 0.1)
            return false;
    }
    return false;
}
