// studio_hitbox.cpp - rays against the posed hit boxes of a model, and the two small ray tests of the callers.
#include <cmath>

#include "graphics/studio_model.h"
#include "map/coll_polygon.h"

namespace {

// Corner numbering: bit 0 of the x pattern 0110 0110, y 0011 0011, z 0000 1111.
constexpr int CORNER_X[8] = {0, 1, 1, 0, 0, 1, 1, 0};
constexpr int CORNER_Y[8] = {0, 0, 1, 1, 0, 0, 1, 1};
// Corners 0 to 3 go round the box at its low z as (0,0), (1,0), (1,1), (0,1) in x and y; 4 to 7
// repeat that ring at the high z. BOX_FACES relies on this numbering.
constexpr int CORNER_Z[8] = {0, 0, 0, 0, 1, 1, 1, 1};
// Faces in test order, each wound so that its normal points out of the box.
constexpr int BOX_FACES[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};

// The face being tested: four corners and its normal (main thread only).
vec3d_t faceBuffer[5];

}  // namespace

// Normal of the face in the buffer: normalise((p2 - p0) x (p1 - p0)).
static vec3d_t hitBoxQuadNormal() {
    // For the first face, corners (0,0,0), (1,0,0), (1,1,0) give (1,1,0) x (1,0,0) = (0,0,-1),
    // which points out through the low z side.
    return vec3dNormalized(
        vec3dCross(vec3dSub(faceBuffer[2], faceBuffer[0]), vec3dSub(faceBuffer[1], faceBuffer[0])));
}

// Pythagoras gives the squared distance from the line, so direction must have unit length. Point
// (3,4,0) against the x axis gives 25 - 9 = 16, a distance of 4. Points behind the origin count
// too, and the clamp stops rounding from feeding sqrt a negative number.
bool isNearRay(const vec3_t& point, const vec3_t& origin, const vec3_t& direction, float radius) {
    vec3_t v = point - origin;
    float along = vec3Dot(v, direction);
    float distance2 = vec3Dot(v, v) - along * along;
    return radius > std::sqrt(distance2 > 0 ? distance2 : 0);
}

// Returns the distance to the nearer crossing, for a unit direction: a centre 10 ahead with radius
// 2 gives 8. A miss gives -1, and an origin inside the sphere or beyond it also gives a negative
// value.
float raySphereDistance(const vec3_t& centre, const vec3_t& origin, const vec3_t& direction, float radius) {
    vec3_t v = centre - origin;
    float a = vec3Dot(v, direction);
    float disc = radius * radius - (vec3Dot(v, v) - a * a);
    if (disc < 0) return -1;
    return a - std::sqrt(disc);
}

// The first face hit in table order decides the result. On a miss, point and normal keep their old
// values.
bool rayHitsBox(const float corners[8][3], const vec3_t& origin, const vec3_t& direction, vec3_t& point,
                vec3_t& normal) {
    vec3d_t o{origin.x, origin.y, origin.z};
    vec3d_t segment{double(direction.x) * STUDIO_RAY_LENGTH, double(direction.y) * STUDIO_RAY_LENGTH,
                    double(direction.z) * STUDIO_RAY_LENGTH};
    for (const int* face : BOX_FACES) {
        for (int i = 0; i < 4; ++i) faceBuffer[i] = {corners[face[i]][0], corners[face[i]][1], corners[face[i]][2]};
        faceBuffer[4] = hitBoxQuadNormal();
        vec3d_t n;
        double fraction;
        if (polygonRayHit(n, faceBuffer, o, segment, fraction)) {
            vec3d_t p = vec3dAdd(o, vec3dScale(segment, fraction));
            point = {float(p.x), float(p.y), float(p.z)};
            normal = {float(n.x), float(n.y), float(n.z)};
            return true;
        }
    }
    return false;
}

// Takes a point from bone space through the pose matrices, then placeMatrix and origin, into the
// space the ray is given in.
void Model_MDL::posedHitBoxPoint(int bone, const float in[3], float out[3]) const {
    mat3x4Transform(boneTransforms[bone], in, out);
    if (!firstPerson) {
        int cls = boneClass[bone];
        if (crouching && (cls == 3 || cls == 2)) mat3x4Transform(crouchMatrix, out, out);
        if (cls == 1) mat3x4Transform(legMatrix, out, out);
        else if (cls == 2) mat3x4Transform(headMatrix, out, out);
    }
    mat3x4Transform(placeMatrix, out, out);
    for (int i = 0; i < 3; ++i) out[i] += origin[i];
}

// Returns the bones of the boxes hit in file order, not by distance; hitPoint and hitNormal
// describe the nearest hit and stay unchanged if there is none. The pointers lead into the loaded
// file's bone list and last no longer than it does.
std::vector<const studioBone_t*> Model_MDL::traceHitBoxes(const vec3_t& rayOrigin, const vec3_t& direction) {
    std::vector<const studioBone_t*> hits;
    if (!loaded()) return hits;
    requireStudioThread();
    float nearest = STUDIO_RAY_LENGTH;
    const std::vector<studioHitBox_t>& boxes = m_pstudiohdr->hitBoxes;
    hitBoxCount = int(boxes.size());
    for (size_t b = 0; b < boxes.size() && b < STUDIO_MAX_HITBOXES; ++b) {
        const studioHitBox_t& box = boxes[b];
        float mid[3], centre[3], diagonal2 = 0;
        for (int i = 0; i < 3; ++i) {
            mid[i] = (box.min[i] + box.max[i]) * 0.5f;
            diagonal2 += (box.max[i] - box.min[i]) * (box.max[i] - box.min[i]);
        }
        posedHitBoxPoint(box.bone, mid, centre);
        // A sphere of half the diagonal rules out distant boxes before their corners are posed:
        // sides 2, 2 and 1 give sqrt(9) / 2 = 1.5. Boxes skipped here keep their earlier
        // hitBoxCorners.
        if (!isNearRay({centre[0], centre[1], centre[2]}, rayOrigin, direction, std::sqrt(diagonal2) * 0.5f)) continue;
        float (*corners)[3] = hitBoxCorners[b];
        for (int c = 0; c < 8; ++c) {
            float p[3] = {CORNER_X[c] ? box.max[0] : box.min[0], CORNER_Y[c] ? box.max[1] : box.min[1],
                          CORNER_Z[c] ? box.max[2] : box.min[2]};
            posedHitBoxPoint(box.bone, p, corners[c]);
        }
        vec3_t point, normal;
        if (!rayHitsBox(corners, rayOrigin, direction, point, normal)) continue;
        float d = vec3Length(rayOrigin - point);
        if (d > 0 && d < STUDIO_RAY_LENGTH) {
            if (d < nearest) {
                nearest = d;
                hitPoint[0] = point.x, hitPoint[1] = point.y, hitPoint[2] = point.z;
                hitNormal[0] = normal.x, hitNormal[1] = normal.y, hitNormal[2] = normal.z;
            }
            hits.push_back(&m_pstudiohdr->bones[size_t(box.bone)]);
        }
    }
    return hits;
}
