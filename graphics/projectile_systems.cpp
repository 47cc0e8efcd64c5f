// projectile_systems.cpp - the four kinds of projectile: launch, the common step (flight, fuses,
// explosions, trails, the laser mine's beam, parked vehicles), bounce and drawing.
#include <GL/gl.h>

#include <cmath>

#include "core/aplayer.h"
#include "graphics/effect_time.h"
#include "graphics/image.h"
#include "graphics/particles.h"
#include "graphics/projectiles.h"
#include "map/phys_env.h"
#include "map/trace_primitives.h"
#include "platform/clock.h"

namespace {
// Launches projectiles and steps each one through flight, fuse and explosion. A launch sets the
// kind's fuse and flags, and these flags, more than the type, choose the branch in the common
// step. Triggers only set the fuse to FUSE_NOW; the next update explodes and retires the
// projectile. Explosions and trails go to the particle manager, whose lock is thus taken while the
// projectile manager holds its own. Explosion points and owners are appended in pairs for the
// caller.
constexpr float TWO_PI = 6.2831853f;
constexpr uint32_t ARMING_OFFSET_MS = 95000;  // a fuse this far ahead is not armed yet
constexpr float MISSILE_TOP_SPEED = 400;
constexpr float LASER_REACH_RADIUS = 30;
constexpr float VEHICLE_TRIGGER_RANGE = 50;

vec3_t normalised(vec3_t v) {
    vec3Normalize(v);
    return v;
}

// The fuse's arming time (fuse - 95 s) has passed: 5 s after a laser mine is placed, always for a
// grenade, never for a missile.
bool armed(const grenade_t& g, uint32_t now) { return stampPassed(g.fuse - ARMING_OFFSET_MS, now); }
}  // namespace

// n must have length 1. (3, 0, -4) on a floor with n = (0, 0, 1) has a dot product of -4 and
// becomes (3, 0, 4).
vec3_t vec3Reflect(const vec3_t& v, const vec3_t& n) { return v - n * (2 * vec3Dot(v, n)); }

// The caller owns the result until it is passed to the manager's add. An unknown type gives null,
// which add refuses.
pGrenSystem_t* makeProjectileSystem(int type) {
    switch (type) {
    case PGREN_GRENADE: return new pGrenSystemSimple_t;
    case PGREN_MISSILE: return new pGrenSystemMissile_t;
    case PGREN_SMOKE: return new pGrenSystemSmoke_t;
    case PGREN_LASER: return new pGrenSystemLazer_t;
    default: return nullptr;
    }
}

// --- Launch ------------------------------------------------------------------------------------

void pGrenSystem_t::launch(const vec3_t& at, const vec3_t& direction, uint32_t owner) {
    allocPool();
    origin = at;
    launchVelocity = direction * launchSpeed();
    grenade_t* g = takeFree();
    if (!g) return;
    // The kind's own values come first; the fields common to all kinds follow.
    setUp(*g, mediaTime());
    g->position = g->previousPosition = at;
    g->velocity = launchVelocity;
    g->alpha = 1;
    g->owner = owner;
}

void pGrenSystemSimple_t::setUp(grenade_t& g, uint32_t now) {
    g.fuse = stampAfter(now, 3000);
    g.size = 5;
    g.gravity = true;
    g.bounces = true;
}

void pGrenSystemMissile_t::setUp(grenade_t& g, uint32_t now) {
    // About 11.6 days, so in practice only a hit or a nearby player sets it off. It also keeps the
    // missile unarmed, which bars it from the vehicle check.
    g.fuse = stampAfter(now, 999999999);
    g.size = 10;
    g.gravity = true;
    // With gravity on, this selects the accelerating flight in updateGrenades and makes a
    // collision explode the missile.
    g.bounces = false;
}

void pGrenSystemSmoke_t::setUp(grenade_t& g, uint32_t now) {
    // The fuse leaves 5 s before the smoke starts, at 50 s remaining.
    g.fuse = stampAfter(now, 55000);
    g.size = 5;
    g.gravity = true;
    g.bounces = true;
}

void pGrenSystemLazer_t::setUp(grenade_t& g, uint32_t now) {
    g.fuse = stampAfter(now, 100000);
    g.size = 10;
    g.gravity = false;
    g.bounces = false;
    // A stuck projectile does not move, so its velocity is free to hold the beam: direction and
    // reach.
    g.stuck = true;
}

void pGrenSystemLazer_t::launch(const vec3_t& at, const vec3_t& direction, uint32_t owner) {
    allocPool();
    origin = at;
    // Not scaled by a launch speed, because the vector's length is the reach of the beam.
    launchVelocity = direction;
    emit(direction, owner);
}

void pGrenSystemLazer_t::emit(const vec3_t& direction, uint32_t owner) {
    grenade_t* g = takeFree();
    if (!g) return;
    setUp(*g, mediaTime());
    const vec3_t n = normalised(direction);
    // A from the coordinate axis along which n is smallest, B across n and A.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The axis furthest from n keeps the cross product well away from zero. For n = (0, 0, 1) it
    // is x, giving A = (0, 1, 0) and B = (-1, 0, 0).
    const vec3_t axis = ax <= ay && ax <= az ? vec3_t(1, 0, 0) : ay <= az ? vec3_t(0, 1, 0) : vec3_t(0, 0, 1);
    const vec3_t A = normalised(vec3Cross(n, axis));
    const vec3_t B = normalised(vec3Cross(n, A));
    // One unit off the starting point along the beam, so the quad does not lie in the same plane
    // as a surface there.
    g->position = origin + n;
    g->previousPosition = origin;
    g->velocity = direction;
    // The corners are offsets from the position and span a square of side 16.
    g->corners[0] = (A * -1.0f - B) * 8;
    g->corners[1] = (A - B) * 8;
    g->corners[2] = (A + B) * 8;
    g->corners[3] = (A * -1.0f + B) * 8;
    g->alpha = 1;
    g->owner = owner;
}

// --- The common step ---------------------------------------------------------------------------

bool pGrenSystem_t::update(float seconds, const vec3_t& gravity, const projectileWorld_t& w) {
    age += seconds;
    if (period > 0 && age > period) age = 0;
    return updateGrenades(seconds, gravity, w);
}

void pGrenSystem_t::explode(grenade_t& g, const projectileWorld_t& w) {
    // Steps back to where this update began, which keeps the explosion on the near side of
    // anything crossed during the step.
    g.position = g.previousPosition;
    if (particles) {
        particles->add(new pSystemTorch_t, g.position, vec3_t());
        particles->add(new pSystemHeSmoke_t, g.position, vec3_t());
    }
    // Smoke projectiles show the effects but report no explosion point.
    if (type != PGREN_SMOKE && w.explosionPoints && w.explosionOwners) {
        w.explosionPoints->push_back(g.position);
        w.explosionOwners->push_back(g.owner);
    }
}

bool pGrenSystem_t::updateGrenades(float dt, const vec3_t& gravity, const projectileWorld_t& w) {
    if (pool.empty()) return false;
    const uint32_t now = mediaTime();
    pool.forEachLive([&](grenade_t& item) {
        grenade_t* g = &item;
        g->previousPosition = g->position;
        if (!g->stuck) g->position += g->velocity * (2 * dt);
        if (g->gravity && !g->stuck) {
            if (g->bounces) {
                g->velocity += gravity * (5 * dt);
            } else {
                // Thrust grows with speed: 100 becomes 104 at dt = 0.01. The limit only stops the
                // thrust, so a step from 399 may end above 400.
                if (vec3Length(g->velocity) < MISSILE_TOP_SPEED) g->velocity += g->velocity * (4 * dt);
                g->velocity += gravity * dt;
            }
        }
        // The two special values are tested before the time comparison, which would read them as
        // ordinary stamps.
        const bool fuseGone = g->fuse == FUSE_NOW || (g->fuse != STAMP_NEVER && stampPassed(g->fuse, now));
        if (fuseGone) {
            explode(*g, w);
            pool.retire(g);
        } else if (g->stuck) {
            const vec3_t beam = normalised(g->velocity);
            if (armed(*g, now) && w.players) {
                for (Aplayer* p : *w.players) {
                    if (!p) continue;
                    const vec3_t d = g->position - p->position;
                    // The player must be nearer than the beam's length and ahead of the mine. With
                    // a beam of (100, 0, 0) and a player 40 ahead, d = (-40, 0, 0): 100 > 40 and
                    // the dot product is -40, so the test goes on.
                    if (!(vec3Length(g->velocity) > vec3Length(d)) || !(vec3Dot(beam, d) < 0)) continue;
                    // A sphere around the player rules out most misses before the hit boxes are
                    // traced; -1 means no entry.
                    if (raySphereEntryDistance(p->position, g->position, beam, LASER_REACH_RADIUS) == -1) continue;
                    if (!p->bodyModel.traceHitBoxes(g->position, beam).empty()) g->fuse = FUSE_NOW;
                }
            }
        } else {
            // A projectile at rest leaves no trail and has no direction to normalise.
            const bool resting = g->velocity.x == 0 && g->velocity.y == 0 && g->velocity.z == 0;
            if (particles && !resting)
                particles->add(new pSystemSmoke_t, g->position - normalised(g->velocity) * 30, vec3_t());
            if (type == PGREN_SMOKE) {
                const int32_t left = stampRemaining(g->fuse, now);
                // Emits when an update falls in the first 5 ms of a 60 ms cycle: 48000 ms left
                // does, 48030 does not.
                if (left < 50000 && left % 60 < 5 && particles) particles->add(new pSystemHeSmoke_t, g->position, vec3_t());
            }
            if (armed(*g, now) && w.vehicles) {
                for (const CPhysEnv* v : *w.vehicles) {
                    if (v && vec3Length(g->position - (v->position - vec3_t(0, 0, 30))) < VEHICLE_TRIGGER_RANGE)
                        g->fuse = FUSE_NOW;
                }
            }
        }
    });
    return true;
}

void pGrenSystem_t::bounce(grenade_t& g, const vec3_t& normal) {
    // Keeps 40 % of the speed: (100, 0, -50) on a floor becomes (40, 0, 20).
    g.velocity = vec3Reflect(g.velocity, normal) * 0.4f;
    g.position = g.previousPosition;
}

// --- Drawing -----------------------------------------------------------------------------------

void pGrenSystem_t::drawBillboards(const vec3_t& right, const vec3_t& up) {
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the quads towards the viewer, so they win the depth test against a
    // surface in the same plane.
    glPolygonOffset(-1, -2);
    bindTexture(texture);
    forEachLive([&](grenade_t& g) { drawBillboard(g.position, g.size, g.alpha, right, up); });
    glDepthMask(GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void pGrenSystem_t::draw(const vec3_t& right, const vec3_t& up) { drawBillboards(right, up); }

void drawMissileBody(const vec3_t& at, const vec3_t& direction) {
    const vec3_t d = normalised(direction);
    const vec3_t s1 = vec3Cross(d, vec3_t(0, 0, 1));
    const vec3_t s2 = vec3Cross(s1, d);
    const vec3_t tip = at + d * 30;
    glColor4f(0, 0, 0, 1);
    for (int i = 0; i < 5; ++i) {
        // Five sides of 72 degrees each: a quad for the 20-unit body and a triangle from its front
        // edge to the tip at 30.
        const float a0 = float(i) * TWO_PI / 5, a1 = float(i + 1) * TWO_PI / 5;
        const vec3_t q0 = at + (s1 * std::cos(a0) + s2 * std::sin(a0)) * 5;
        const vec3_t q1 = at + (s1 * std::cos(a1) + s2 * std::sin(a1)) * 5;
        const vec3_t f0 = q0 + d * 20, f1 = q1 + d * 20;
        glBegin(GL_TRIANGLES);
        glVertex3f(f0.x, f0.y, f0.z);
        glVertex3f(f1.x, f1.y, f1.z);
        glVertex3f(tip.x, tip.y, tip.z);
        glEnd();
        glBegin(GL_QUADS);
        glVertex3f(q0.x, q0.y, q0.z);
        glVertex3f(q1.x, q1.y, q1.z);
        glVertex3f(f1.x, f1.y, f1.z);
        glVertex3f(f0.x, f0.y, f0.z);
        glEnd();
    }
}

void pGrenSystemMissile_t::draw(const vec3_t& right, const vec3_t& up) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    forEachLive([](grenade_t& g) { drawMissileBody(g.position, g.position - g.previousPosition); });
    // Restored because the billboards and the systems drawn next rely on both, which are enabled
    // once for the whole list.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    drawBillboards(right, up);
}

void pGrenSystemLazer_t::draw(const vec3_t&, const vec3_t&) {
    const uint32_t now = mediaTime();
    forEachLive([&](grenade_t& g) {
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
        glColor4f(1, 1, 1, 1);
        bindTexture(texture);
        // The texture is added in full over a background scaled by the texture's alpha.
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        drawTexturedQuad(g.position + g.corners[0], g.position + g.corners[1], g.position + g.corners[2],
                         g.position + g.corners[3]);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_TRUE);
        glDisable(GL_TEXTURE_2D);
        // The strips are flat, so culling would hide them from one side.
        glDisable(GL_CULL_FACE);
        if (armed(g, now)) {
            // Two crossed strips from the mine to the end of its beam, along B and along A.
            const vec3_t alongB = (g.corners[2] + g.corners[3]) * 0.5f * 0.1f;
            // Averaging two neighbouring corners leaves 8 along one axis; a tenth of it is 0.8, so
            // the strip is 1.6 wide.
            const vec3_t alongA = (g.corners[1] + g.corners[2]) * 0.5f * 0.1f;
            const vec3_t end = g.position + g.velocity;
            glColor4f(0, 0, 1, 0.5f);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            for (const vec3_t& side : {alongB, alongA}) {
                glBegin(GL_QUADS);
                const vec3_t a = g.position - side, b = g.position + side, c = end + side, d = end - side;
                glVertex3f(a.x, a.y, a.z);
                glVertex3f(b.x, b.y, b.z);
                glVertex3f(c.x, c.y, c.z);
                glVertex3f(d.x, d.y, d.z);
                glEnd();
            }
        }
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
    });
    // Keeps the beam's blue from tinting what is drawn next.
    glColor4f(1, 1, 1, 1);
}
