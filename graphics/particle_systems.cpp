// particle_systems.cpp - what each kind of particle system emits when it starts, the common step, and
// the drawing of the particles as camera-facing quads.
#include <GL/gl.h>

#include <cmath>

#include "graphics/effect_time.h"
#include "graphics/image.h"
#include "graphics/particles.h"
#include "platform/clock.h"

namespace {
// Fills a pool with particles when a system starts, then moves, fades and retires them at each
// update until none is left. The kinds differ mainly in their start methods, which choose number,
// lifetime, size, speed and gravity factor; the base class does the common step and the drawing.
// Update must run regularly, since it alone retires particles whose time is up. Drawing expects
// blending and texturing to be enabled already, as drawSystemsFacingCamera does.
constexpr float TWO_PI = 6.2831853f;
constexpr float PI = 3.14159265f;

float r() { return randomFraction(); }
// Centred on zero: a fraction of 0 gives -span / 2 and 0.5 gives 0, so jitter(20) stays within 10
// of the centre on each axis.
vec3_t jitter(float span) { return {span * r() - span / 2, span * r() - span / 2, span * r() - span / 2}; }

void setParticle(particle_t& p, uint32_t death, float size, const vec3_t& at, const vec3_t& velocity, int factor,
                 float alpha) {
    p.deathTime = death;
    p.size = size;
    p.position = at;
    p.previousPosition = at;
    p.velocity = velocity;
    p.gravityFactor = factor;
    p.alpha = alpha;
}

vec3_t normalised(vec3_t v) {
    vec3Normalize(v);
    return v;
}
}  // namespace

// The length is 1 because cos²b (cos²a + sin²a) + sin²b = 1.
vec3_t randomDirection() {
    const float a = TWO_PI * randomFraction();
    const float b = TWO_PI * randomFraction();
    return {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
}

void vec3Deflect(vec3_t& v, float a, float b) {
    const float length = vec3Length(v);
    // Written as a negation so that a NaN length leaves here too.
    if (!(length > 0)) return;  // no direction to turn
    const vec3_t n = v * (1.0f / length);
    // A vector along z has a zero cross product with z, so x serves as the helper axis there. For
    // n = (1, 0, 0), p1 is (0, -1, 0) and p2 is (0, 0, -1).
    const vec3_t k = std::fabs(vec3Dot(n, vec3_t(0, 0, 1))) == 1.0f ? vec3_t(1, 0, 0) : vec3_t(0, 0, 1);
    const vec3_t p1 = vec3Cross(n, k);
    const vec3_t p2 = vec3Cross(n, p1);
    vec3_t w = n * std::cos(a) + p1 * std::sin(a);
    w = w * std::cos(b) + p2 * std::sin(b);
    v = w * length;
}

// --- The common step ---------------------------------------------------------------------------

pSystem_t::pSystem_t() : direction(randomDirection()) {}

void pSystem_t::advanceAge(float seconds) {
    age += seconds;
    // A period of 0 or the -1 set by stop never restarts the age.
    if (period > 0 && age > period) age = 0;
}

bool pSystem_t::update(float seconds, const vec3_t& gravity) {
    advanceAge(seconds);
    return updateParticles(gravity, seconds);
}

bool pSystem_t::updateParticles(const vec3_t& gravity, float dt) {
    if (pool.empty()) return false;
    const uint32_t now = mediaTime();
    pool.forEachLive([&](particle_t& p) {
        // Saved before the move, so the two positions span exactly this step.
        p.previousPosition = p.position;
        // Moves with the velocity from before this step's gravity: at 100 units per second and dt
        // = 0.01 the particle goes 2 units.
        p.position += p.velocity * (2 * dt);
        if (type == PSYSTEM_SMOKE) p.size += dt;
        // Fades by 1 per second during the last second of life. The value is not clamped: one that
        // starts at 0.7 crosses zero about 0.3 s before death, and OpenGL clamps the negative
        // colour to 0.
        if (p.deathTime != STAMP_NEVER && stampRemaining(p.deathTime, now) < 1000) p.alpha -= dt;
        p.velocity += gravity * (float(p.gravityFactor) * dt * (type == PSYSTEM_SMOKE ? 0.1f : 1.0f));
        // Retires from inside the walk, so forEachLive must tolerate the removal of the current
        // particle. It comes last because p must not be used afterwards.
        if (p.deathTime != STAMP_NEVER && stampPassed(p.deathTime, now)) pool.retire(&p);
    });
    return true;
}

// --- What each kind emits ----------------------------------------------------------------------

void pSystemSimple_t::start(const vec3_t& at, const vec3_t&) {
    origin = at;
    allocPool(50);
    const uint32_t now = mediaTime();
    // Four groups of four, 16 particles from a pool of 50. A group shares its position and base
    // velocity, and its members fly at 1.0, 1.1, 1.2 and 1.3 times that velocity, which draws them
    // out into a streak.
    for (int group = 0; group < 4; ++group) {
        const vec3_t position = origin + vec3_t(0, 0, 40 * r() - 20);
        const float bx = (60 * r() - 30) * 5, by = (60 * r() - 30) * 5, bz = (10 * r() - 5) * 5;
        const vec3_t base(bx, by, bz);
        for (int n = 0; n < 4; ++n) {
            particle_t* p = emit();
            if (!p) return;
            // Drawn in its own statement, as is the size: the evaluation order of function
            // arguments is unspecified, so calls placed there could use up the random numbers in
            // another order.
            const uint32_t death = stampAfter(now, uint32_t(500 + 1000 * r()));
            const float size = 1 + 3 * r();
            setParticle(*p, death, size, position, base * (1 + n / 10.0f), 1, 1);
        }
    }
}

void pSystemBurst_t::start(const vec3_t& at, const vec3_t&) {
    origin = at;
    allocPool(200);
    if (particle_t* p = emit()) setParticle(*p, stampAfter(mediaTime(), uint32_t(50 + 50 * r())), 5, at, {}, 0, 1);
}

void pSystemBloodImpact_t::start(const vec3_t& at, const vec3_t&) {
    origin = at;
    allocPool(200);
    if (particle_t* p = emit()) setParticle(*p, stampAfter(mediaTime(), 200), 10, at, {}, 0, 1);
}

void pSystemBoom_t::start(const vec3_t& at, const vec3_t& towards) {
    origin = at;
    allocPool(200);
    emit(towards);
}

// With no direction, ten particles scatter around the origin. With one, ten pairs leave within 45
// degrees either way on two turns: a large faint particle and a tiny fast one that lasts 200 ms.
void pSystemBoom_t::emit(const vec3_t& towards) {
    const uint32_t now = mediaTime();
    const bool anywhere = towards.x == 0 && towards.y == 0 && towards.z == 0;
    for (int i = 0; i < 10; ++i) {
        // Qualified because this class's own emit hides the inherited one.
        particle_t* p = pSystem_t::emit();
        if (!p) return;
        p->position = p->previousPosition = origin;
        if (anywhere) {
            p->deathTime = stampAfter(now, uint32_t(500 + 500 * r()));
            p->size = 1 + 7 * r();
            p->velocity = jitter(300);
            p->position += jitter(20);
            p->alpha = 1;
        } else {
            particle_t* q = pSystem_t::emit();
            if (!q) return;
            q->position = q->previousPosition = origin;
            vec3_t v = towards * 20;
            const float a = PI / 4 - r() * PI / 2;
            const float b = PI / 4 - r() * PI / 2;
            vec3Deflect(v, a, b);
            p->velocity = v;
            q->velocity = v * (4 + 8 * r());
            // Along the direction the particles start further out, larger and with less time: i =
            // 0 has size 10 and 1500 ms, i = 9 has size 19, 1050 ms and a start 36 times the
            // direction ahead.
            p->deathTime = stampAfter(now, uint32_t(1500 - 50 * i));
            p->size = 10.0f + float(i);
            p->position += towards * (4.0f * float(i));
            p->alpha = 0.1f;
            q->deathTime = stampAfter(now, 200);
            q->size = 1;
            q->gravityFactor = 1;
            q->alpha = 0.9f;
        }
        p->gravityFactor = 1;
    }
}

void pSystemTorch_t::start(const vec3_t& at, const vec3_t&) {
    origin = at;
    allocPool(200);
    const uint32_t now = mediaTime();
    emitter = emit();
    if (!emitter) return;
    setParticle(*emitter, stampAfter(now, 100), 15, at, {}, 0, 1);
    for (int i = 0; i < 10; ++i) {
        particle_t* p = emit();
        if (!p) return;
        const uint32_t death = stampAfter(now, uint32_t(300 + 300 * r()));
        const float size = 10 + 140 * r();
        const vec3_t position = emitter->position + jitter(10);
        const float vx = 600 * r() - 300, vy = 600 * r() - 300, vz = 10 + 290 * r();
        setParticle(*p, death, size, position, {vx, vy, vz}, 1, 1);
    }
}

bool pSystemTorch_t::update(float seconds, const vec3_t& gravity) {
    // The pointer goes once the emitter's time is up, as the base update below then retires that
    // particle and stop would otherwise write to it.
    if (emitter && stampPassed(emitter->deathTime, mediaTime())) emitter = nullptr;
    return pSystem_t::update(seconds, gravity);
}

// Ends only the emitter; the flames already out keep their own death times.
void pSystemTorch_t::stop() {
    period = -1;
    if (emitter) emitter->deathTime = stampAfter(mediaTime(), 0);
}

void pSystemSmoke_t::start(const vec3_t& at, const vec3_t&) {
    origin = at;
    allocPool(200);
    particle_t* p = emit();
    if (!p) return;
    const uint32_t death = stampAfter(mediaTime(), uint32_t(300 + 1700 * r()));
    const float size = 10 + 50 * r();
    const vec3_t position = origin + jitter(20);
    const float vx = 30 * r() - 15, vy = 20 * r() - 5, vz = 20 * r() - 5;
    setParticle(*p, death, size, position, {vx, vy, vz}, 0, 0.3f);
}

void pSystemHeSmoke_t::start(const vec3_t& at, const vec3_t&) {
    origin = at;
    allocPool(200);
    particle_t* p = emit();
    if (!p) return;
    const uint32_t death = stampAfter(mediaTime(), uint32_t(1000 + 3500 * r()));
    const float size = 50 + 50 * r();
    const vec3_t position = origin + jitter(20);
    const float vx = 100 * r() - 50, vy = 100 * r() - 50, vz = 25 * r();
    // Factor -1 turns gravity round, so the smoke accelerates upwards where gravity points down.
    setParticle(*p, death, size, position, {vx, vy, vz}, -1, 0.7f);
}

// --- Drawing -----------------------------------------------------------------------------------

void drawTexturedQuad(const vec3_t& a, const vec3_t& b, const vec3_t& c, const vec3_t& d) {
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 0);
    glVertex3f(a.x, a.y, a.z);
    glTexCoord2f(1, 0);
    glVertex3f(b.x, b.y, b.z);
    glTexCoord2f(1, 1);
    glVertex3f(c.x, c.y, c.z);
    glTexCoord2f(0, 1);
    glVertex3f(d.x, d.y, d.z);
    glEnd();
}

void drawBillboard(const vec3_t& at, float s, float alpha, const vec3_t& right, const vec3_t& up) {
    glColor4f(1, 1, 1, alpha);
    drawTexturedQuad(at - right * s - up * s, at + right * s - up * s, at + right * s + up * s, at - right * s + up * s);
}

void pSystem_t::draw(const vec3_t& right, const vec3_t& up) {
    glDepthMask(GL_FALSE);
    // Additive blending: the result does not depend on the order of the particles. Depth writes
    // are off meanwhile so that they do not hide one another.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPolygonOffset(-1, -2);
    bindTexture(texture);
    forEachLive([&](const particle_t& p) { drawBillboard(p.position, p.size, p.alpha, right, up); });
    glDepthMask(GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void pSystemBurst_t::draw(const vec3_t& right, const vec3_t& up) {
    // Each spark's quad is turned about the view axis by the system's random direction.
    const vec3_t view = normalised(vec3Cross(normalised(right), normalised(up))) * -1.0f;
    // Both axes are perpendicular to the view axis, so the turned quad still faces the camera. The
    // direction is set at construction, which keeps the angle from jumping between frames.
    const vec3_t r2 = normalised(vec3Cross(view, direction));
    const vec3_t u2 = normalised(vec3Cross(r2, view));
    pSystem_t::draw(r2, u2);
}
