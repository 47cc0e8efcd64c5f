// decals.h - marks on the map's walls (bullet holes, blood, explosion glow): a fixed pool of 40,
// the oldest reused when it is full, each fading out during its last second.
//
// The manager has its own lock, taken by every operation: a session thread clears the marks at
// the end of a duel round while the frame draws them.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>

#include "core/math3d.h"
#include "graphics/effect_pool.h"
#include "platform/sync.h"

enum { MARK_SHOT = 0, MARK_BLOOD = 1, MARK_GLOW = 20 };

struct mark_t {
    uint32_t expiry = 0;  // mediaTime ms
    vec3_t corners[4];
    vec3_t normal;
    float alpha = 1;
    int glowVariant = 0;  // 0 .. 10; below 5 a glow mark shows its fins
    GLuint texture = 0;
    mark_t* next = nullptr;
    mark_t* prev = nullptr;
};

class mMarkManager_t {
public:
    static constexpr int POOL_SIZE = 40;

    GLuint shotTexture = 0;   // kind 0
    GLuint otherTexture = 0;  // any other kind (blood)
    GLuint glowTexture = 0;   // kind 20
    int count = 0;

    mMarkManager_t() = default;
    virtual ~mMarkManager_t() = default;
    mMarkManager_t(const mMarkManager_t&) = delete;
    mMarkManager_t& operator=(const mMarkManager_t&) = delete;

    void allocPool();
    // One mark on the surface with normal n at P; a zero normal adds nothing.
    void addMark(const vec3_t& n, const vec3_t& P, int kind, float size);
    void update();  // fades with frameTime and retires the expired
    void draw();
    void clear();

    int liveCount();
    // The live marks, newest first, under the lock.
    template <class F> void forEachLive(F&& f) {
        std::lock_guard<criticalSection_t> hold(lock);
        pool.forEachLive(f);
    }

private:
    criticalSection_t lock;
    effectPool_t<mark_t> pool;  // live marks newest first
};
