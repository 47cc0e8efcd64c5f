// trace_sphere.cpp - the sphere slide through the faces of a grid cell and the sphere sweep through this frame's chains.
#include <cmath>

#include "map/coll_grid.h"
#include "map/trace_faces.h"
#include "map/trace_primitives.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {

constexpr float SLIDE_PASSES = 5;     // depth + 1 beyond this ends the slide
constexpr float SLIDE_MIN_SPEED = 0.05f;
constexpr float SLIDE_GAP = 0.05f;    // the sphere stops this short of a contact or of its full move
constexpr float SWEEP_MIN_LENGTH = 0.01f;

}  // namespace

vec3_t World::slideSphere(const vec3_t& position, const vec3_t& velocity, float depth) {
    if (depth + 1 > SLIDE_PASSES) return position;
    const float speed = vec3Length(velocity);
    if (!(speed >= SLIDE_MIN_SPEED)) return position;
    traceRecord_t record = makeTraceRecord(position, velocity, -1);

    // The grid of an unloaded map names freed faces: no map, no faces.
    const vec3_t target = position + velocity;
    const faceList_t* cell = bsp && grid ? grid->cellAt(target.x, target.y, target.z) : nullptr;
    if (cell)
        for (const mapFace_t* face : *cell)
            if (face->collidable) slideSphereHitsFace(*face, record, sphereRadius);
    if (!record.found) return position + record.direction * (speed - SLIDE_GAP);

    sphereHit = true;
    const vec3_t p = record.nearest >= SLIDE_GAP ? position + record.direction * (record.nearest - SLIDE_GAP) : position;
    // The slide plane faces the sphere's new centre from the contact. The destination is moved onto that
    // plane where it passes through the new centre, so that the next pass moves along the plane; moved
    // onto it at the contact itself, the next pass would aim the centre into the face and stall there.
    vec3_t m = p - record.hitPoint;
    vec3Normalize(m);
    const vec3_t destination = target + m * rayPlaneDistance(m, p, m, target);
    sphereHitNormal = record.hitNormal;
    return slideSphere(p, destination - p, depth + 1);
}

rayHit_t World::sweepSphere(const vec3_t& position, const vec3_t& velocity, float radius) const {
    rayHit_t result;
    traceRecord_t record = makeTraceRecord(position, velocity, -1);
    if (!(record.length >= SWEEP_MIN_LENGTH)) return result;
    for (const mapFace_t* head : textureBuckets)
        for (const mapFace_t* face = head; face; face = face->next) sweepSphereHitsFace(*face, record, radius);
    if (record.found) {
        result.hit = 1;
        result.normal = record.hitNormal;
        result.distance = record.nearest;
    } else {
        result.distance = -1;
    }
    return result;
}
