// particles.h - particle systems (blood, sparks, debris, fire, smoke) and the manager that owns,
// updates and draws them as camera-facing quads.
//
// A system emits all its particles when the manager starts it, then moves, fades and retires them;
// the manager deletes it at the first update that finds it empty. Each manager has its own lock,
// taken by add, update, draw and clear: systems are added from the session's dispatch thread too.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <list>
#include <memory>

#include "core/math3d.h"
#include "graphics/effect_pool.h"
#include "platform/sync.h"

// Kinds (the numbers index the manager's textures; there is no 1).
enum {
    PSYSTEM_BLOOD = 0,         // pSystemSimple_t: blood burst
    PSYSTEM_SPARK = 2,         // pSystemBurst_t: impact spark, muzzle flash
    PSYSTEM_BLOOD_IMPACT = 3,  // pSystemBloodImpact_t
    PSYSTEM_DEBRIS = 4,        // pSystemBoom_t
    PSYSTEM_FIRE = 5,          // pSystemTorch_t: explosion fire
    PSYSTEM_SMOKE = 6,         // pSystemSmoke_t: smoke puff
    PSYSTEM_HE_SMOKE = 7,      // pSystemHeSmoke_t: rising smoke
    PSYSTEM_TYPE_COUNT = 8,
};

struct particle_t {
    uint32_t deathTime = 0;  // mediaTime ms; 0: never dies
    float size = 0;          // half the quad's side
    vec3_t position;
    vec3_t previousPosition;
    vec3_t velocity;  // units per second before the step's factor 2
    float alpha = 1;
    int gravityFactor = 1;  // -1 rises, 0 none, 1 falls
    particle_t* next = nullptr;
    particle_t* prev = nullptr;
};

class pSystem_t {
public:
    int type = 0;
    GLuint texture = 0;  // set by the manager
    vec3_t direction;    // a random unit vector
    vec3_t origin;
    float age = 0;
    float period = 0;

    pSystem_t();
    virtual ~pSystem_t() = default;
    pSystem_t(const pSystem_t&) = delete;
    pSystem_t& operator=(const pSystem_t&) = delete;

    virtual void start(const vec3_t& origin, const vec3_t& direction) = 0;
    // Moves, fades and retires; false when the system had no particle left at the start.
    virtual bool update(float seconds, const vec3_t& gravity);
    virtual void draw(const vec3_t& right, const vec3_t& up);
    virtual void collide() {}
    virtual void stop() { period = -1; }

    int liveCount() const { return pool.liveCount(); }
    // The live particles, newest first (tests and drawing).
    template <class F> void forEachLive(F&& f) const { pool.forEachLive(f); }

protected:
    void allocPool(int count) { pool.allocate(count); }
    particle_t* emit() { return pool.take(); }  // null when the pool is spent
    bool updateParticles(const vec3_t& gravity, float seconds);
    void advanceAge(float seconds);

private:
    effectPool_t<particle_t> pool;
};

class pSystemSimple_t final : public pSystem_t {
public:
    pSystemSimple_t() { type = PSYSTEM_BLOOD; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
};

class pSystemBurst_t final : public pSystem_t {
public:
    pSystemBurst_t() { type = PSYSTEM_SPARK; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
    void draw(const vec3_t& right, const vec3_t& up) override;
};

class pSystemBloodImpact_t final : public pSystem_t {
public:
    pSystemBloodImpact_t() { type = PSYSTEM_BLOOD_IMPACT; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
};

class pSystemBoom_t final : public pSystem_t {
public:
    pSystemBoom_t() { type = PSYSTEM_DEBRIS; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
    void emit(const vec3_t& direction);
};

class pSystemTorch_t final : public pSystem_t {
public:
    particle_t* emitter = nullptr;
    pSystemTorch_t() { type = PSYSTEM_FIRE; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
    bool update(float seconds, const vec3_t& gravity) override;
    void stop() override;
};

class pSystemSmoke_t final : public pSystem_t {
public:
    pSystemSmoke_t() { type = PSYSTEM_SMOKE; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
};

class pSystemHeSmoke_t final : public pSystem_t {
public:
    pSystemHeSmoke_t() { type = PSYSTEM_HE_SMOKE; }
    void start(const vec3_t& origin, const vec3_t& direction) override;
};

// v turned by the angles a and b about two axes perpendicular to it; its length is kept. A zero
// vector stays zero.
void vec3Deflect(vec3_t& v, float a, float b);

class pParticleManager_t {
public:
    // Beyond this many systems the oldest is dropped when one is added: a peer's records cannot
    // grow a manager without bound.
    static constexpr size_t MAX_SYSTEMS = 512;

    GLuint texture[PSYSTEM_TYPE_COUNT] = {};
    vec3_t gravity;

    pParticleManager_t() = default;
    explicit pParticleManager_t(const vec3_t& gravity) : gravity(gravity) {}
    virtual ~pParticleManager_t() = default;
    pParticleManager_t(const pParticleManager_t&) = delete;
    pParticleManager_t& operator=(const pParticleManager_t&) = delete;

    // Stops every system already there, starts this one and takes it over (null is ignored).
    void add(pSystem_t* system, const vec3_t& origin, const vec3_t& direction);
    void update(float seconds);
    void draw();
    void clear();

    size_t systemCount();
    int particleCount();
    // Runs f on every system under the lock, newest first.
    template <class F> void forEachSystem(F&& f) {
        std::lock_guard<criticalSection_t> hold(lock);
        for (auto& s : systems) f(*s);
    }

private:
    criticalSection_t lock;
    std::list<std::unique_ptr<pSystem_t>> systems;  // newest first
};

// The camera's right and up axes from the current modelview matrix (its first two rows).
void cameraAxes(vec3_t& right, vec3_t& up);
// Draws every system of a manager's list facing the camera, blended and textured. The clear colour
// stays the frame's (the storm's background when the camera is outside).
template <class List>
void drawSystemsFacingCamera(List& systems) {
    vec3_t right, up;
    cameraAxes(right, up);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    for (auto& s : systems) s->draw(right * -1.0f, up);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
// One quad (a triangle fan) with the texture's corners (0, 0), (1, 0), (1, 1), (0, 1) in that order.
void drawTexturedQuad(const vec3_t& a, const vec3_t& b, const vec3_t& c, const vec3_t& d);
// One camera-facing quad of half-side size at the point, in white with the alpha.
void drawBillboard(const vec3_t& at, float size, float alpha, const vec3_t& right, const vec3_t& up);
