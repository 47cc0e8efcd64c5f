// projectile_manager.cpp - pGrenadeManager_t: adding systems, the per-frame update with proximity
// fusing and map collision, drawing and clearing.
#include <GL/gl.h>

#include <algorithm>
#include <mutex>

#include "core/frame_limiter.h"

#include "graphics/effect_time.h"
#include "graphics/particles.h"
#include "graphics/projectiles.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {
constexpr float PROXIMITY_RANGE = 20;

// A bouncing projectile that can go no further lies still until its fuse.
void comeToRest(grenade_t& g) {
    g.position = g.previousPosition;
    g.gravity = false;
    g.velocity = vec3_t();
}

// Any other explodes at the next update, on this side of what it met.
void setOff(grenade_t& g) {
    g.position = g.previousPosition;
    g.fuse = FUSE_NOW;
}
}  // namespace

bool pGrenadeManager_t::add(pGrenSystem_t* system, const vec3_t& origin, const vec3_t& direction, bool stopFirst,
                            uint32_t owner) {
    if (!system) return false;
    std::unique_ptr<pGrenSystem_t> owned(system);
    std::lock_guard<criticalSection_t> hold(lock);
    if (systems.size() >= MAX_SYSTEMS) return false;
    if (stopFirst)
        for (auto& s : systems) s->stop();
    owned->particles = particles;
    owned->launch(origin, direction, owner);
    owned->texture = owned->type >= 0 && owned->type < PGREN_TYPE_COUNT ? texture[owned->type] : 0;
    systems.push_front(std::move(owned));
    return true;
}

void pGrenadeManager_t::collide(pGrenSystem_t& s, grenade_t& g) {
    if (!world) return;
    // The step just taken, with the faces seen from where it started: a projectile that crossed a
    // wall during this step (a slow frame, its first step) bounces off it instead of coming to rest
    // in the air where it left the map.
    world->collectLeafFaces(g.previousPosition);
    const rayHit_t h = world->traceLineSolid(g.previousPosition, g.position - g.previousPosition);
    if (h.hit) {
        const bool flat = h.normal.x == 0 && h.normal.y == 0 && h.normal.z == 0;
        if (!g.bounces)
            setOff(g);
        else if (flat)
            comeToRest(g);
        else
            s.bounce(g, h.normal);
    } else if (world->leafAt(g.position) == 0) {
        if (g.bounces)
            comeToRest(g);
        else
            setOff(g);
    }
}

void pGrenadeManager_t::update(std::vector<vec3_t>& explosionPoints, std::vector<uint32_t>& explosionOwners,
                               const std::vector<vec3_t>& playerPositions, const std::vector<uint32_t>& playerDpnids,
                               const std::vector<Aplayer*>& players, const std::vector<CPhysEnv*>& vehicles) {
    std::lock_guard<criticalSection_t> hold(lock);
    const projectileWorld_t w{&explosionPoints, &explosionOwners, &players, &vehicles};
    const size_t listed = std::min(playerPositions.size(), playerDpnids.size());
    for (auto it = systems.begin(); it != systems.end();) {
        pGrenSystem_t& s = **it;
        if (!s.update(frameTime, gravity, w)) {
            it = systems.erase(it);
            continue;
        }
        s.forEachLive([&](grenade_t& g) {
            for (size_t i = 0; i < listed; ++i)
                if (g.owner != playerDpnids[i] && vec3Length(g.position - playerPositions[i]) < PROXIMITY_RANGE)
                    g.fuse = FUSE_NOW;
            if (g.fuse != FUSE_NOW && !g.stuck) collide(s, g);
        });
        ++it;
    }
}

void pGrenadeManager_t::draw() {
    std::lock_guard<criticalSection_t> hold(lock);
    drawSystemsFacingCamera(systems);
}

void pGrenadeManager_t::clear() {
    std::lock_guard<criticalSection_t> hold(lock);
    for (auto& s : systems) s->clearLive();
}

size_t pGrenadeManager_t::systemCount() {
    std::lock_guard<criticalSection_t> hold(lock);
    return systems.size();
}

int pGrenadeManager_t::projectileCount() {
    std::lock_guard<criticalSection_t> hold(lock);
    int n = 0;
    for (auto& s : systems) n += s->liveCount();
    return n;
}
