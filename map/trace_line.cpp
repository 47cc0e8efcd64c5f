// trace_line.cpp - shot traces: the nearest map face a segment meets among this frame's texture chains.
#include <cstring>

#include "map/trace_faces.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {

// The texture record of the face; none for an index the list does not hold.
const mapTexture_t* textureOf(const World& world, const mapFace_t& face) {
    if (face.texture < 0 || size_t(face.texture) >= world.textures.size()) return nullptr;
    return world.textures[size_t(face.texture)].get();
}

// Names ordered after "{" in byte order: the see-through textures ("{fence") and anything above '{'.
bool isSeeThrough(const std::string& name) { return std::strcmp(name.c_str(), "{") > 0; }

// The collidable faces from first on, following the chain links when wholeChain is set, else first alone.
void traceBucket(const World& world, const mapFace_t* first, traceRecord_t& record, bool wholeChain) {
    if (!first) return;
    const mapTexture_t* texture = textureOf(world, *first);
    if (!texture || isSeeThrough(texture->name)) return;
    const float before = record.nearest;
    for (const mapFace_t* face = first; face; face = wholeChain ? face->next : nullptr)
        if (face->collidable) segmentHitsFace(*face, record);
    if (record.nearest < before) record.hitSky = texture->name == "sky";
}

rayHit_t hitOf(const traceRecord_t& record) {
    rayHit_t hit;
    hit.hit = 1;
    hit.hitSky = record.hitSky;
    hit.point = record.start + record.direction * record.nearest;
    hit.distance = record.nearest;
    hit.normal = record.hitNormal;
    return hit;
}

}  // namespace

traceRecord_t makeTraceRecord(const vec3_t& start, const vec3_t& move, float nearest) {
    traceRecord_t record;
    record.start = start;
    record.move = move;
    record.length = vec3Length(move);
    record.direction = move;
    vec3Normalize(record.direction);  // a zero move keeps a zero direction
    record.nearest = nearest;
    return record;
}

void World::traceFaceChain(const mapFace_t* first, traceRecord_t& record) const {
    traceBucket(*this, first, record, true);
}

rayHit_t World::traceLine(const vec3_t& start, const vec3_t& delta) const {
    traceRecord_t record = makeTraceRecord(start, delta, TRACE_REACH);
    for (const mapFace_t* head : textureBuckets) traceFaceChain(head, record);
    // Blended brush entities are not in the chains: each face of their models is traced by itself.
    if (bsp) {
        for (const brushEntity_t& entity : blendedBrushEntities) {
            if (entity.model <= 0 || size_t(entity.model) >= bsp->models.size()) continue;
            const bspModel_t& model = bsp->models[size_t(entity.model)];
            for (long long i = model.firstface; i < (long long)model.firstface + model.numfaces; ++i)
                if (i >= 0 && size_t(i) < faces.size()) traceBucket(*this, faces[size_t(i)].get(), record, false);
        }
    }
    if (record.found) return hitOf(record);
    rayHit_t miss;
    miss.point = start + delta;
    miss.distance = record.length;
    return miss;
}

rayHit_t World::traceLineSolid(const vec3_t& start, const vec3_t& delta) const {
    traceRecord_t record = makeTraceRecord(start, delta, TRACE_REACH);
    for (const mapFace_t* head : textureBuckets) {
        if (!head) continue;
        const mapTexture_t* texture = textureOf(*this, *head);
        if (!texture || isSeeThrough(texture->name) || texture->name == "sky") continue;
        for (const mapFace_t* face = head; face; face = face->next) segmentHitsFace(*face, record);
    }
    if (record.found) {
        rayHit_t hit = hitOf(record);
        hit.hitSky = 0;
        return hit;
    }
    rayHit_t miss;
    miss.point = start;
    return miss;
}
