// phys_contacts.cpp - CPhysEnv's contacts with the map: each particle's sphere swept along its own path
// of the step through the collidable faces of the collision grid around it.
#include <algorithm>
#include <cmath>

#include "map/coll_grid.h"
#include "map/map_face.h"
#include "map/phys_env.h"
#include "map/trace_primitives.h"
#include "map/world.h"

namespace {

constexpr float PUSH_GAP = 0.01f;     // a particle pushed out stops this far beyond its radius
constexpr float EDGE_SLACK = 1.0f;    // a touching point this near a face's edge still meets the face
constexpr int MAX_LISTS = 64;         // cell lists looked at for one particle's path

vec3_t positionOf(const physParticle_t& p) { return {p.position[0], p.position[1], p.position[2]}; }

// The distinct cell lists of the grid cells that the box from lo to hi touches (clamped to the grid).
int listsAround(const collGrid_t& grid, const vec3_t& lo, const vec3_t& hi, const faceList_t* out[MAX_LISTS]) {
    int first[3], last[3];
    const int counts[3] = {grid.cellCountX, grid.cellCountY, grid.cellCountZ};
    for (int k = 0; k < 3; ++k) {
        if (counts[k] <= 0) return 0;
        const double a = std::floor((lo[k] - grid.origin[k]) / grid.cellSize);
        const double b = std::floor((hi[k] - grid.origin[k]) / grid.cellSize);
        first[k] = int(std::clamp(a, 0.0, double(counts[k] - 1)));
        last[k] = int(std::clamp(b, 0.0, double(counts[k] - 1)));
    }
    int n = 0;
    uint32_t seen[MAX_LISTS];
    for (int i = first[0]; i <= last[0]; ++i)
        for (int j = first[1]; j <= last[1]; ++j)
            for (int k = first[2]; k <= last[2]; ++k) {
                const uint32_t index = grid.cellLists[(size_t(i) * grid.cellCountY + j) * grid.cellCountZ + k];
                if (index == 0 || std::find(seen, seen + n, index) != seen + n) continue;
                if (n == MAX_LISTS) return n;
                seen[n] = index;
                out[n++] = &grid.lists[index];
            }
    return n;
}

bool touchesFace(const mapFace_t& face, const vec3_t& point) {
    if (faceContainsPoint(face, point)) return true;
    return vec3Length(closestPointOnFaceEdges(point, face) - point) <= EDGE_SLACK;
}

struct sweepHit_t {
    bool found = false;
    float t = 2;  // fraction of the path
    vec3_t normal;
    float height = 0;  // the centre's height above the face's plane where it touches
};

// The sphere moving from start to end against the face's front: it meets the face where its centre
// comes within the radius of the plane over the face, or at once when it already cuts the plane there.
void sweepFace(const mapFace_t& face, const vec3_t& start, const vec3_t& end, float radius, sweepHit_t& hit) {
    const vec3_t n(face.orientedPlane[0], face.orientedPlane[1], face.orientedPlane[2]);
    const float c = face.orientedPlane[3];
    const float s0 = vec3Dot(n, start) + c, s1 = vec3Dot(n, end) + c;
    if (!(s1 < radius) || !(s0 > -radius)) return;  // ends clear of it, or starts behind it
    float t = 0;
    float height = s0;
    if (s0 >= radius) {
        t = (s0 - radius) / (s0 - s1);
        height = radius;
    }
    if (!(t < hit.t)) return;
    const vec3_t centre = start + (end - start) * t;
    if (!touchesFace(face, centre - n * height)) return;
    hit = {true, t, n, height};
}

}  // namespace

bool CPhysEnv::detectContacts(physParticle_t* array) {
    contactCount = 0;
    if (!world || !world->bsp || !world->grid || !contacts) return false;
    const collGrid_t& grid = *world->grid;
    for (int i = 0; i < particleCount && contactCount < contactRoom; ++i) {
        const vec3_t start = positionOf(particles[i]);
        const vec3_t end = positionOf(array[i]);
        const float r = PHYS_PARTICLE_RADIUS;
        vec3_t lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(start[k], end[k]) - r;
            hi[k] = std::max(start[k], end[k]) + r;
        }
        const faceList_t* lists[MAX_LISTS];
        const int listCount = listsAround(grid, lo, hi, lists);
        sweepHit_t hit;
        for (int l = 0; l < listCount; ++l)
            for (const mapFace_t* face : *lists[l])
                if (face->collidable) sweepFace(*face, start, end, r, hit);
        if (!hit.found) continue;
        // Back along the path to the touching point, out to the radius, then on along the face.
        const vec3_t touch = start + (end - start) * hit.t;
        const vec3_t out = touch + hit.normal * (r - hit.height + PUSH_GAP);
        vec3_t rest = end - touch;
        const float inward = vec3Dot(rest, hit.normal);
        if (inward < 0) rest -= hit.normal * inward;
        const vec3_t finish = out + rest;
        physContact_t& contact = contacts[contactCount++];
        contact.particle = i;
        for (int k = 0; k < 3; ++k) {
            contact.normal[k] = hit.normal[k];
            contact.position[k] = finish[k];
        }
    }
    return contactCount > 0;
}

// Each contact's particle takes its place out of the face and loses the velocity into the face (no bounce).
void CPhysEnv::cancelNormalVelocity(physParticle_t* array) {
    for (int c = 0; c < contactCount; ++c) {
        const physContact_t& contact = contacts[c];
        physParticle_t& p = array[contact.particle];
        const vec3_t n(contact.normal[0], contact.normal[1], contact.normal[2]);
        const vec3_t v(p.velocity[0], p.velocity[1], p.velocity[2]);
        const float into = vec3Dot(n, v);
        for (int k = 0; k < 3; ++k) {
            p.position[k] = contact.position[k];
            if (into < 0) p.velocity[k] -= into * n[k];
        }
    }
}
