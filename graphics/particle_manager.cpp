// particle_manager.cpp - pParticleManager_t: the list of systems, its lock, its update and drawing.
#include <GL/gl.h>

#include <mutex>

#include "graphics/particles.h"

// Owns the running particle systems and steps, draws and counts them under one lock. Systems enter
// at the front of the list and leave when their update reports them empty or when the list is over
// its limit. The camera axes are read with a stride of 4 because OpenGL stores matrices by column.
void cameraAxes(vec3_t& right, vec3_t& up) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    right = {m[0], m[4], m[8]};
    up = {m[1], m[5], m[9]};
}

void pParticleManager_t::add(pSystem_t* system, const vec3_t& origin, const vec3_t& direction) {
    if (!system) return;
    // Owned from here on, so an exception in start cannot leak the system.
    std::unique_ptr<pSystem_t> owned(system);
    std::lock_guard<criticalSection_t> hold(lock);
    for (auto& s : systems) s->stop();
    owned->start(origin, direction);
    owned->texture = owned->type >= 0 && owned->type < PSYSTEM_TYPE_COUNT ? texture[owned->type] : 0;
    // Newest in front, so the trimming at the back drops the oldest.
    systems.push_front(std::move(owned));
    while (systems.size() > MAX_SYSTEMS) systems.pop_back();
}

void pParticleManager_t::update(float seconds) {
    std::lock_guard<criticalSection_t> hold(lock);
    for (auto it = systems.begin(); it != systems.end();) {
        if ((*it)->update(seconds, gravity))
            ++it;
        else
            it = systems.erase(it);
    }
}

void pParticleManager_t::draw() {
    std::lock_guard<criticalSection_t> hold(lock);
    drawSystemsFacingCamera(systems);
}

void pParticleManager_t::clear() {
    std::lock_guard<criticalSection_t> hold(lock);
    systems.clear();
}

size_t pParticleManager_t::systemCount() {
    std::lock_guard<criticalSection_t> hold(lock);
    return systems.size();
}

int pParticleManager_t::particleCount() {
    std::lock_guard<criticalSection_t> hold(lock);
    int n = 0;
    for (auto& s : systems) n += s->liveCount();
    return n;
}
