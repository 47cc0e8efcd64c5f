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

void World::traceFaceChain(const mapFace_t* first, traceRecord_t& record) const {
    if (!first) return;
    const mapTexture_t* texture = textureOf(*this, *first);
    if (!texture || isSeeThrough(texture->name)) return;
    const float before = record.nearest;
    for (const mapFace_t* face = first; face; face = face->next)
        if (face->collidable) segmentHitsFace(*face, record);
    if (record.nearest < before) record.hitSky = texture->name == "sky";
}

rayHit_t World::traceLine(const vec3_t& start, const vec3_t& delta) const {
    traceRecord_t record = makeTraceRecord(start, delta, TRACE_REACH);
    for (const mapFace_t* head : textureBuckets) traceFaceChain(head, record);
    // Blended brush entities are drawn apart from the chains: the shot traces their models' faces too.
    if (bsp) {
        for (const brushEntity_t& entity : blendedBrushEntities) {
            if (entity.model <= 0 || size_t(entity.model) >= bsp->models.size()) continue;
            const bspModel_t& model = bsp->models[size_t(entity.model)];
            for (long long i = model.firstface; i < (long long)model.firstface + model.numfaces; ++i)
                if (i >= 0 && size_t(i) < faces.size()) traceFaceChain(faces[size_t(i)].get(), record);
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
