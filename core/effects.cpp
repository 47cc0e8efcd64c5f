// effects.cpp - the Engine's effect managers and the game's calls that add to them: blood, smoke,
// marks, impact bursts, muzzle flashes, projectiles, and the player's own particle manager.
#include <mutex>

#include "core/aplayer.h"
#include "core/data_files.h"
#include "core/engine.h"
#include "core/effects.h"
#include "core/engine_vehicles.h"
#include "graphics/effect_time.h"
#include "graphics/texture_cache.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {
// Turns game events into particle systems, marks and projectiles, and hands them to the Engine's
// managers or to a player's own particle manager. Engine::makeEffectManagers has to run first,
// since it builds the Engine's managers and gets their textures; effects meant for a manager that
// does not exist are dropped. The projectile manager is built on the world's particle manager, and
// each player's manager borrows texture names from that one too.
constexpr float SHOT_MARK_SIZE = 3;

GLuint particleTexture(texMan_t& cache, const char* file) {
    return cache.get(dataPath(DATA_PARTICLE_TEXTURE, file).c_str());
}

pParticleManager_t* worldParticles() { return engine ? engine->particles : nullptr; }

// Takes over the system from the caller: it goes to the manager, or is deleted here when there is
// none. Callers can therefore pass a fresh object without a null check of their own.
void addTo(pParticleManager_t* manager, pSystem_t* system, const vec3_t& at, const vec3_t& direction = {}) {
    if (manager)
        manager->add(system, at, direction);
    else
        delete system;
}

// PROJECTILE_PLASMA has no case of its own: it becomes a missile, as does an unknown kind, so the
// result is never null.
pGrenSystem_t* systemForLaunch(int kind) {
    switch (kind) {
    case PROJECTILE_C4: return new pGrenSystemLazer_t;
    case PROJECTILE_GRENADE: return new pGrenSystemSimple_t;
    case PROJECTILE_SMOKE: return new pGrenSystemSmoke_t;
    default: return new pGrenSystemMissile_t;
    }
}
}  // namespace

void Engine::makeEffectManagers() {
    // The texture cache is kept when init runs again; only the managers are rebuilt.
    if (!textureManager) textureManager = new texMan_t;
    texMan_t& cache = *textureManager;
    // A second init replaces the managers of the first.
    delete markManager;
    // The projectile manager was constructed with the particles pointer, so it goes before the
    // manager it points to.
    delete grenadeManager;
    delete particles;
    delete viewParticles;
    markManager = new mMarkManager_t;
    markManager->allocPool();
    markManager->shotTexture = particleTexture(cache, "torch2.tga");
    markManager->otherTexture = particleTexture(cache, "blood2.tga");
    markManager->glowTexture = particleTexture(cache, "hegrenade.tga");

    particles = new pParticleManager_t(vec3_t(0, 0, 0));
    // The index is the system type, so the order must follow the PSYSTEM_ values. A null entry
    // loads nothing for that type.
    static const char* const worldFiles[PSYSTEM_TYPE_COUNT] = {
        "blood.tga", nullptr, "tire.tga", "blood_impact.tga", "smoke.tga", "fire.tga", "smoke2.tga", "smokehe.tga"};
    viewParticles = new pParticleManager_t(vec3_t(0, 0, -392));
    static const char* const viewFiles[PSYSTEM_TYPE_COUNT] = {
        "blood2.tga", nullptr, "tire.tga", nullptr, "smoke.tga", nullptr, "smoke2.tga", "smokehe.tga"};
    for (int t = 0; t < PSYSTEM_TYPE_COUNT; ++t) {
        if (worldFiles[t]) particles->texture[t] = particleTexture(cache, worldFiles[t]);
        if (viewFiles[t]) viewParticles->texture[t] = particleTexture(cache, viewFiles[t]);
    }

    // Has to come after the new particles manager is made, because the pointer is handed over
    // here.
    grenadeManager = new pGrenadeManager_t(&world, particles);
    static const char* const projectileFiles[PGREN_TYPE_COUNT] = {"grenade.tga", "missile.tga", "hegrenade.tga",
                                                                   "lazer1.tga"};
    for (int t = 0; t < PGREN_TYPE_COUNT; ++t) grenadeManager->texture[t] = particleTexture(cache, projectileFiles[t]);
}

// Empties marks and projectiles only; systems already in the particle managers are not touched.
void Engine::clearEffects() {
    if (markManager) markManager->clear();
    if (grenadeManager) grenadeManager->clear();
}

// The player's particle manager takes the GL names the world's manager already holds: player
// creation runs on the session's dispatch thread, which never touches GL or the texture cache.
void Aplayer::createVehicleAndParticles() {
    createPlayerVehicle(*this);
    delete particles;
    particles = new pParticleManager_t(vec3_t(0, 0, -100));
    // Without a world manager the player still gets a particle manager, but no textures are
    // assigned to it.
    if (const pParticleManager_t* w = worldParticles()) {
        particles->texture[PSYSTEM_BLOOD] = w->texture[PSYSTEM_BLOOD];    // blood.tga
        particles->texture[PSYSTEM_SPARK] = w->texture[PSYSTEM_FIRE];     // fire.tga
        particles->texture[PSYSTEM_DEBRIS] = w->texture[PSYSTEM_DEBRIS];  // smoke.tga
        particles->texture[PSYSTEM_FIRE] = w->texture[PSYSTEM_FIRE];      // fire.tga
        particles->texture[PSYSTEM_SMOKE] = w->texture[PSYSTEM_SMOKE];    // smoke2.tga
    }
}

// Clearing the pointer matters: a later emitPlayerBlood or emitPlayerSmoke then has its system
// deleted by addTo instead of reaching a freed manager.
void destroyVehicleAndParticles(Aplayer& player) {
    destroyPlayerVehicle(player);
    delete player.particles;
    player.particles = nullptr;
}

void emitPlayerBlood(Aplayer& player) { addTo(player.particles, new pSystemSimple_t, player.position); }

void emitPlayerSmoke(Aplayer& player) { addTo(player.particles, new pSystemSmoke_t, player.position); }

// The blood is split between two managers: one system at the victim's position in its own manager,
// one at the hit point in the world's.
void addHitParticles(Aplayer& victim, const vec3_t& hitPoint) {
    addTo(victim.particles, new pSystemSimple_t, victim.position);
    addTo(worldParticles(), new pSystemBloodImpact_t, hitPoint);
}

void addBloodSplats(const vec3_t& at, const vec3_t& direction) {
    if (!engine || !engine->inGame() || !engine->markManager) return;
    for (int i = 0; i < 3; ++i) {
        // Maps each fraction f to 2f - 1, so 0.5 leaves a component unchanged and 0.75 adds 0.5 to
        // it.
        const float dx = 2 * randomFraction() - 1, dy = 2 * randomFraction() - 1, dz = 2 * randomFraction() - 1;
        const rayHit_t h = world.traceLine(at, direction + vec3_t(dx, dy, dz));
        // A ray that hits nothing leaves no mark, so one call adds from zero to three.
        if (h.hit) engine->markManager->addMark(h.normal * -1.0f, h.point, MARK_BLOOD, SHOT_MARK_SIZE);
    }
}

void addMarkOfKind(int kind, float size, const vec3_t& point, const vec3_t& normal) {
    if (engine && engine->markManager) engine->markManager->addMark(normal, point, kind, size);
}

void addShotMark(const vec3_t& point, const vec3_t& normal) { addMarkOfKind(MARK_SHOT, SHOT_MARK_SIZE, point, normal); }

void addBoomParticles(const vec3_t& point, const vec3_t& velocity) {
    addTo(worldParticles(), new pSystemBoom_t, point, velocity);
}

void addBurstParticles(const vec3_t& point, const vec3_t& velocity) {
    addTo(worldParticles(), new pSystemBurst_t, point, velocity);
}

void addImpactBurst(const vec3_t& point) { addTo(worldParticles(), new pSystemBoom_t, point); }

void addWorldMuzzleFlash(const vec3_t& muzzle) { addTo(worldParticles(), new pSystemBurst_t, muzzle); }

// The flash starts at the view model's attachment point and goes to viewParticles, apart from the
// world's effects.
void addViewMuzzleFlash(Aplayer& shooter) {
    float at[3];
    shooter.viewModel.getAttachmentOrigin(at, true);
    addTo(engine ? engine->viewParticles : nullptr, new pSystemBurst_t, vec3_t(at[0], at[1], at[2]));
}

std::function<void(const projectileLaunch_t&)> projectileLaunchWatcher;

void launchProjectile(const projectileLaunch_t& launch) {
    // Runs before the engine check, so the watcher sees a launch even when there is no projectile
    // manager to take it.
    if (projectileLaunchWatcher) projectileLaunchWatcher(launch);
    if (!engine || !engine->grenadeManager) return;
    engine->grenadeManager->add(systemForLaunch(launch.kind), launch.start, launch.direction, true, launch.owner);
}

// systemType is numbered differently from the PROJECTILE_ kinds and must not be mixed with them: a
// grenade is 0 here but 1 as a kind, and a smoke grenade is 2 here but 3 as a kind. The false
// passed to add marks the other difference from launchProjectile, which passes true.
void addRemoteProjectile(int systemType, const vec3_t& start, const vec3_t& direction, uint32_t owner) {
    if (!engine || !engine->grenadeManager) return;
    engine->grenadeManager->add(makeProjectileSystem(systemType), start, direction, false, owner);
}
