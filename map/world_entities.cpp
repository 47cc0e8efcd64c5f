// world_entities.cpp - spawn points, flags, ladders and brush entities read from the map's entities.
#include <cstdlib>
#include <cstring>

#include "map/entity_values.h"
#include "map/face_extents.h"
#include "map/world.h"

namespace {

// Turns the map's entity list into the World's spawn points, flag positions, ladder models and
// brush entities. Both loaders walk bsp->entities and pick entities by classname; the point loader
// stores origins, while the brush loader resolves model numbers and marks the faces of those
// models as collidable or not. Drawn brush entities are split into a solid and a blended list, and
// the solid ones are then linked into the BSP leaves they touch. The brush loader needs the
// World's faces already built, in the order of the file.
vec3_t readOrigin(const bspEntity_t& entity) {
    int v[3] = {0, 0, 0};
    scanInts(getEntityValue(entity, "origin"), v, 3);
    return vec3_t(float(v[0]), float(v[1]), float(v[2]));
}

// An exact, case-sensitive match. Brush entities of other classes are not listed for drawing,
// though loadBrushEntities still sets the collidable mark on their faces.
bool isDrawnBrushClass(const char* classname) {
    static const char* const drawn[] = {"func_wall",     "func_illusionary", "func_button",
                                        "func_friction", "func_pushable",    "func_water"};
    for (const char* c : drawn)
        if (std::strcmp(classname, c) == 0) return true;
    return false;
}

}  // namespace

// Clears the lists but not hasFlags or the flag points, which loadMap resets before it comes here.
void World::loadPointEntities() {
    spawnsFfa.clear();
    spawnsGign.clear();
    spawnsTerro.clear();
    armouryPoints.clear();
    ladderModels.clear();

    struct flagClass_t {
        const char* classname;
        // A pointer to member lets one loop fill whichever World field the table names.
        vec3_t World::*point;
    };
    static const flagClass_t flagClasses[] = {{"flag_gign", &World::flagHomeGign},
                                              {"flag_terro", &World::flagHomeTerro},
                                              {"flag_gign_rec", &World::flagCaptureGign},
                                              {"flag_terro_rec", &World::flagCaptureTerro}};
    struct spawnClass_t {
        const char* classname;
        std::vector<vec3_t> World::*list;
    };
    static const spawnClass_t spawnClasses[] = {{"info_player_start", &World::spawnsGign},
                                                {"info_player_deathmatch", &World::spawnsTerro},
                                                {"spawn_deathmatch", &World::spawnsFfa},
                                                {"armoury_entity", &World::armouryPoints}};

    for (const bspEntity_t& entity : bsp->entities) {
        const char* classname = getEntityValue(entity, "classname");
        for (const flagClass_t& f : flagClasses)
            if (std::strcmp(classname, f.classname) == 0) {
                // Of several entities with the same flag class the last one wins, whereas the
                // spawn lists below keep every one.
                this->*f.point = readOrigin(entity);
                hasFlags = true;
            }
        for (const spawnClass_t& s : spawnClasses)
            if (std::strcmp(classname, s.classname) == 0) (this->*s.list).push_back(readOrigin(entity));
        if (std::strcmp(classname, "func_ladder") == 0) {
            int model = 0;
            scanModelNumber(getEntityValue(entity, "model"), model);
            ladderModels.push_back(model);
        }
    }

    // A map without any flag entity puts each side's flag at its first spawn point; with no spawn
    // either, the point keeps its value from loadMap.
    if (!hasFlags) {
        if (!spawnsGign.empty()) flagHomeGign = spawnsGign.front();
        if (!spawnsTerro.empty()) flagHomeTerro = spawnsTerro.front();
    }
    // An x of 0 in both capture points is taken as none given, and each side then captures at its
    // own flag's home. This must follow the step above, which may still set the homes.
    if (flagCaptureGign.x == 0 && flagCaptureTerro.x == 0) {
        flagCaptureGign = flagHomeGign;
        flagCaptureTerro = flagHomeTerro;
    }
}

void World::loadBrushEntities() {
    solidBrushEntities.clear();
    blendedBrushEntities.clear();
    // A renderamt that does not begin with an integer takes the last one that did (0 before any);
    // such a rendermode takes the previous brush entity's rendermode (0 for the first, and 0
    // after one that had no rendermode).
    int lastRenderamt = 0, previousRendermode = 0;
    for (const bspEntity_t& entity : bsp->entities) {
        const char* classname = getEntityValue(entity, "classname");
        if (classname[0] == '\0') continue;

        brushEntity_t record;
        const char* amount = getEntityValue(entity, "renderamt");
        if (amount[0] == '\0') {
            record.renderamt = 1.0f;
        } else {
            scanInts(amount, &lastRenderamt, 1);
            // Scales 0 to 255 to 0 to 1: a renderamt of 128 gives about 0.502.
            record.renderamt = float(lastRenderamt) / 255.0f;
        }
        const char* mode = getEntityValue(entity, "rendermode");
        record.rendermode = 0;
        if (mode[0] != '\0' && scanInts(mode, &record.rendermode, 1) != 1) record.rendermode = previousRendermode;
        // Recorded before the model check below, so an entity dropped there still passes its mode
        // on to the next.
        previousRendermode = record.rendermode;
        const char* modelText = getEntityValue(entity, "model");
        int model = -1;
        if (!scanModelNumber(modelText, model) || model < 0) model = -1;
        // A model number the file does not hold names no model: the entity is ignored.
        if (model >= int(bsp->models.size())) continue;
        record.model = model;

        if (model >= 0) {
            const bspModel_t& m = bsp->models[size_t(model)];
            // The centre of the bounds: mins of 0 and maxs of 128 give 64.
            for (int i = 0; i < 3; ++i) record.origin[i] = (m.mins[i] + m.maxs[i]) / 2;
            // A func_wall always collides; a func_illusionary does so only with rendermode 4. The
            // mode is parsed again from the text, so a value carried over from an earlier entity
            // does not count here.
            const bool collides = std::strcmp(classname, "func_wall") == 0 ||
                                  (std::strcmp(classname, "func_illusionary") == 0 && std::atof(mode) == 4.0);
            // Written for other classes as well, as false. When two entities name the same model,
            // the later one decides.
            for (int i = 0; i < m.numfaces; ++i) faces[size_t(m.firstface + i)]->collidable = collides;
        }

        if (!isDrawnBrushClass(classname)) continue;
        if (std::strcmp(getEntityValue(entity, "skin"), "-1") == 0 && modelText[0] == '\0') continue;
        // Modes 2 and 5 go to the list that drawBrushEntities draws with blending, using renderamt
        // as alpha.
        if (record.rendermode == 2 || record.rendermode == 5)
            blendedBrushEntities.push_back(record);
        else
            solidBrushEntities.push_back(record);
    }
    // Only now is the solid list complete. The leaves keep pointers to its elements, and a later
    // push_back could move them.
    linkBrushEntities();
}

// Adds each solid entity to the leaf of its centre and to the leaf of every vertex of its faces.
// Entities without a model are left out.
void World::linkBrushEntities() {
    for (const brushEntity_t& entity : solidBrushEntities) {
        if (entity.model < 0) continue;
        auto link = [&](const vec3_t& point) {
            auto& list = bsp->leafs[size_t(leafAt(point))].solidEntities;
            // Many vertices fall in the same leaf, so the list is searched first and holds an
            // entity once.
            for (const brushEntity_t* e : list)
                if (e == &entity) return;
            list.push_back(&entity);
        };
        link(vec3_t(entity.origin[0], entity.origin[1], entity.origin[2]));
        const bspModel_t& m = bsp->models[size_t(entity.model)];
        for (int i = 0; i < m.numfaces; ++i) {
            const bspFace_t& f = bsp->faces[size_t(m.firstface + i)];
            for (int k = 0; k < f.numedges; ++k) {
                const bspVertex_t& v = faceVertex(*bsp, f, k);
                link(vec3_t(v.x, v.y, v.z));
            }
        }
    }
}
