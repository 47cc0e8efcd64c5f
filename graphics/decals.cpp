// decals.cpp - mMarkManager_t: adding, fading, drawing and clearing the marks of the pool.
#include "graphics/decals.h"

#include <GL/gl.h>

#include <cmath>
#include <mutex>

#include "core/frame_limiter.h"
#include "core/random.h"
#include "graphics/effect_time.h"
#include "graphics/image.h"
#include "graphics/particles.h"
#include "platform/clock.h"

namespace {
// Keeps the wall marks in a fixed pool guarded by one lock. addMark builds a randomly turned quad
// in the surface's plane and stamps its expiry, update fades and retires marks by that stamp, and
// draw blends what is left over the map. allocPool has to run first, since addMark drops marks
// until the pool exists.
constexpr float TWO_PI = 6.2831853f;
constexpr uint32_t MARK_LIFE_MS = 50000;
constexpr uint32_t GLOW_LIFE_MS = 100;

vec3_t normalised(vec3_t v) {
    vec3Normalize(v);
    return v;
}
}  // namespace

void mMarkManager_t::allocPool() {
    std::lock_guard<criticalSection_t> hold(lock);
    count = POOL_SIZE;
    pool.allocate(POOL_SIZE);
}

void mMarkManager_t::addMark(const vec3_t& n, const vec3_t& P, int kind, float size) {
    if (n.x == 0 && n.y == 0 && n.z == 0) return;  // no surface to lie on
    std::lock_guard<criticalSection_t> hold(lock);
    // Without items there is neither a free nor an oldest mark, and retire would be handed null.
    if (!pool.allocated()) return;
    if (!pool.hasFree()) pool.retire(pool.oldest());  // the oldest mark makes room
    mark_t* m = pool.take();

    // A random direction crossed with n gives a random tangent u, and n crossed with u gives v at
    // right angles to it. Each mark is thus turned differently while staying flat on its surface.
    const float a = TWO_PI * randomFraction();
    const float b = TWO_PI * randomFraction();
    const vec3_t q(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
    const vec3_t u = normalised(vec3Cross(n, q));
    const vec3_t v = normalised(vec3Cross(n, u));
    const uint32_t now = mediaTime();
    float s1, s2;
    if (kind == MARK_SHOT) {
        m->texture = shotTexture;
        m->expiry = stampAfter(now, MARK_LIFE_MS);
        s1 = s2 = randomFloat(size - 0.5f, size + 0.5f);
    } else if (kind == MARK_GLOW) {
        m->texture = glowTexture;
        m->expiry = stampAfter(now, GLOW_LIFE_MS);
        s1 = s2 = 2;
    } else {
        m->texture = otherTexture;
        m->expiry = stampAfter(now, MARK_LIFE_MS);
        s1 = randomFloat(15, 25);
        s2 = randomFloat(15, 25);
    }
    // s1 is the half extent at the -u edge and s2 at the +u edge. Equal values give a square, 4
    // units wide for a glow; the separate draws for other kinds give an uneven trapezoid.
    m->corners[0] = P + (u * -1.0f - v) * s1;
    m->corners[1] = P + (u - v) * s2;
    m->corners[2] = P + (u + v) * s2;
    m->corners[3] = P + (u * -1.0f + v) * s1;
    m->normal = n;
    m->alpha = 1;
    // Truncation makes 10 possible just when the fraction is exactly 1.
    m->glowVariant = int(10 * randomFraction());
}

void mMarkManager_t::update() {
    std::lock_guard<criticalSection_t> hold(lock);
    const uint32_t now = mediaTime();
    // Uses the pool's own walk because the lock is already held. The walk reads the next link
    // before calling back, so retiring the current mark is allowed.
    pool.forEachLive([&](mark_t& m) {
        // A glow lives 100 ms, below this threshold from the start, so it begins to fade at its
        // first update.
        if (stampRemaining(m.expiry, now) < 1000) m.alpha -= frameTime;
        if (stampPassed(m.expiry, now)) pool.retire(&m);
    });
}

void mMarkManager_t::draw() {
    std::lock_guard<criticalSection_t> hold(lock);
    // The map's drawing leaves the depth test strict; a mark lies in its wall's plane, and the small
    // offset alone does not lift it clear of the wall's depth at every distance.
    GLint depthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glDepthFunc(GL_LEQUAL);
    // Marks test depth but do not write it, so overlapping marks do not hide one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-5, -5);
    pool.forEachLive([&](mark_t& mark) {
        const mark_t* m = &mark;
        // Set again for each mark, because a glow's fins leave additive blending behind.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        bindTexture(m->texture);
        glColor4f(1, 1, 1, m->alpha);
        drawTexturedQuad(m->corners[0], m->corners[1], m->corners[2], m->corners[3]);
        // The kind is not stored in the mark, so a glow is recognised by its texture. This return
        // ends the callback for one mark, not the whole drawing.
        if (m->texture != glowTexture || m->glowVariant >= 5) return;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        if (m->glowVariant == 1)
            glColor4f(0.6f, 0.5f, 0.5f, 0.4f);
        else if (m->glowVariant == 2)
            glColor4f(0.1f, 0.5f, 0.6f, 0.5f);
        else
            glColor4f(0.5f, 0.5f, 0.5f, 0.3f);
        const vec3_t* c = m->corners;
        const vec3_t m01 = (c[0] + c[1]) * 0.5f, m12 = (c[1] + c[2]) * 0.5f;
        const vec3_t m23 = (c[2] + c[3]) * 0.5f, m30 = (c[3] + c[0]) * 0.5f;
        const vec3_t& n = m->normal;
        // Two crossed fins stand on the lines joining opposite edge midpoints and rise by n. Each
        // is drawn in both windings, so it shows from either side even with face culling on.
        drawTexturedQuad(m01, m23, m23 + n, m01 + n);
        drawTexturedQuad(m23, m01, m01 + n, m23 + n);
        drawTexturedQuad(m12 + n, m30 + n, m30, m12);
        drawTexturedQuad(m30 + n, m12 + n, m12, m30);
    });
    glDepthMask(GL_TRUE);
    glDepthFunc(GLenum(depthFunc));
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void mMarkManager_t::clear() {
    std::lock_guard<criticalSection_t> hold(lock);
    pool.clear();
}

int mMarkManager_t::liveCount() {
    int n = 0;
    // Takes no lock here because the public forEachLive takes it.
    forEachLive([&](const mark_t&) { ++n; });
    return n;
}
