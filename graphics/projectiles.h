// projectiles.h - the explosives in flight (grenade, missile, smoke grenade, laser mine) and the
// manager that moves them, bounces them off the map, sets them off and reports their explosions.
//
// The manager has its own lock, taken by add, update, draw and clear; the frame updates it under
// playersLock and the projectile receiver adds to it on the session's dispatch thread under the
// same lock. Lock order: playersLock, then the manager's lock, then a particle manager's.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/math3d.h"
#include "graphics/effect_pool.h"
#include "platform/sync.h"

class Aplayer;
class CPhysEnv;
class World;
class pParticleManager_t;

// Kinds: these numbers index the manager's textures (the projectile message numbers them otherwise).
enum { PGREN_GRENADE = 0, PGREN_MISSILE = 1, PGREN_SMOKE = 2, PGREN_LASER = 3, PGREN_TYPE_COUNT = 4 };

struct grenade_t {
    uint32_t fuse = 0;  // mediaTime ms; 0: none; 1: explodes at the next update
    float size = 0;
    vec3_t position;
    vec3_t previousPosition;
    vec3_t velocity;  // the laser mine's beam: its length is the beam's reach
    float alpha = 1;
    bool gravity = true;
    bool bounces = false;
    bool stuck = false;
    vec3_t corners[4];  // the laser mine's square around its position
    uint32_t owner = 0;  // the thrower's id
    grenade_t* next = nullptr;
    grenade_t* prev = nullptr;
};

// What one update reads and fills.
struct projectileWorld_t {
    std::vector<vec3_t>* explosionPoints = nullptr;
    std::vector<uint32_t>* explosionOwners = nullptr;
    const std::vector<Aplayer*>* players = nullptr;
    const std::vector<CPhysEnv*>* vehicles = nullptr;
};

class pGrenSystem_t {
public:
    static constexpr int POOL_SIZE = 50;

    int type = 0;
    GLuint texture = 0;                     // set by the manager
    pParticleManager_t* particles = nullptr;  // receives the trails and explosions
    float period = 0;
    float age = 0;
    vec3_t origin;
    vec3_t launchVelocity;

    pGrenSystem_t() = default;
    virtual ~pGrenSystem_t() = default;
    pGrenSystem_t(const pGrenSystem_t&) = delete;
    pGrenSystem_t& operator=(const pGrenSystem_t&) = delete;

    virtual void launch(const vec3_t& origin, const vec3_t& direction, uint32_t owner);
    virtual bool update(float seconds, const vec3_t& gravity, const projectileWorld_t& w);
    virtual void draw(const vec3_t& right, const vec3_t& up);
    virtual void bounce(grenade_t& g, const vec3_t& normal);
    virtual void stop() { period = -1; }

    // The common step: moves, fuses, trails and the laser mine's beam. False once empty.
    bool updateGrenades(float seconds, const vec3_t& gravity, const projectileWorld_t& w);
    // Every live projectile back to the free list.
    void clearLive() { pool.clear(); }
    int liveCount() const { return pool.liveCount(); }
    template <class F> void forEachLive(F&& f) { pool.forEachLive(f); }

protected:
    void allocPool() { pool.allocate(POOL_SIZE); }
    grenade_t* takeFree() { return pool.take(); }
    void explode(grenade_t& g, const projectileWorld_t& w);
    void drawBillboards(const vec3_t& right, const vec3_t& up);
    // The table's values for this kind.
    virtual void setUp(grenade_t& g, uint32_t now) = 0;
    virtual float launchSpeed() const = 0;

private:
    effectPool_t<grenade_t> pool;
};

class pGrenSystemSimple_t final : public pGrenSystem_t {
public:
    pGrenSystemSimple_t() { type = PGREN_GRENADE; }

protected:
    void setUp(grenade_t& g, uint32_t now) override;
    float launchSpeed() const override { return 300; }
};

class pGrenSystemMissile_t final : public pGrenSystem_t {
public:
    pGrenSystemMissile_t() { type = PGREN_MISSILE; }
    void draw(const vec3_t& right, const vec3_t& up) override;

protected:
    void setUp(grenade_t& g, uint32_t now) override;
    float launchSpeed() const override { return 150; }
};

class pGrenSystemSmoke_t final : public pGrenSystem_t {
public:
    pGrenSystemSmoke_t() { type = PGREN_SMOKE; }

protected:
    void setUp(grenade_t& g, uint32_t now) override;
    float launchSpeed() const override { return 300; }
};

class pGrenSystemLazer_t final : public pGrenSystem_t {
public:
    pGrenSystemLazer_t() { type = PGREN_LASER; }
    void launch(const vec3_t& origin, const vec3_t& direction, uint32_t owner) override;
    void draw(const vec3_t& right, const vec3_t& up) override;
    void emit(const vec3_t& direction, uint32_t owner);

protected:
    void setUp(grenade_t& g, uint32_t now) override;
    float launchSpeed() const override { return 1; }
};

// A new system of the kind (PGREN_*), null for another number.
pGrenSystem_t* makeProjectileSystem(int type);

// v - 2 (v . n) n for a unit n.
vec3_t vec3Reflect(const vec3_t& v, const vec3_t& n);
// The missile's five-sided black body with its pointed nose.
void drawMissileBody(const vec3_t& at, const vec3_t& direction);

class pGrenadeManager_t {
public:
    // Beyond this many systems an add is refused: a peer's records cannot grow the manager without
    // bound.
    static constexpr size_t MAX_SYSTEMS = 128;

    World* world = nullptr;
    GLuint texture[PGREN_TYPE_COUNT] = {};
    vec3_t gravity{0, 0, -100};
    pParticleManager_t* particles = nullptr;

    pGrenadeManager_t() = default;
    pGrenadeManager_t(World* world, pParticleManager_t* particles) : world(world), particles(particles) {}
    virtual ~pGrenadeManager_t() = default;
    pGrenadeManager_t(const pGrenadeManager_t&) = delete;
    pGrenadeManager_t& operator=(const pGrenadeManager_t&) = delete;

    // Takes the system over (null is ignored); stopFirst stops the others. False when refused.
    bool add(pGrenSystem_t* system, const vec3_t& origin, const vec3_t& direction, bool stopFirst, uint32_t owner);
    // Once per frame in a game, under playersLock, with the frame's lists.
    void update(std::vector<vec3_t>& explosionPoints, std::vector<uint32_t>& explosionOwners,
                const std::vector<vec3_t>& playerPositions, const std::vector<uint32_t>& playerDpnids,
                const std::vector<Aplayer*>& players, const std::vector<CPhysEnv*>& vehicles);
    void draw();
    void clear();

    size_t systemCount();
    int projectileCount();
    template <class F> void forEachProjectile(F&& f) {
        std::lock_guard<criticalSection_t> hold(lock);
        for (auto& s : systems) s->forEachLive([&](grenade_t& g) { f(*s, g); });
    }

private:
    criticalSection_t lock;
    std::list<std::unique_ptr<pGrenSystem_t>> systems;  // newest first
    void collide(pGrenSystem_t& s, grenade_t& g);
};
