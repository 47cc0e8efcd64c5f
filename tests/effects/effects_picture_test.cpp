// effects_picture_test.cpp - effects drawn over bv_testbed under Xvfb, read back at probe pixels: a bullet
// hole where a shot met the wall, blood of a hit player, an explosion's fire and smoke, a grenade in flight.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "core/data_files.h"
#include "effects_fixture.h"
#include "gl_test_context.h"
#include "graphics/decals.h"
#include "graphics/particles.h"
#include "graphics/projectiles.h"
#include "graphics/texture_cache.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/trace_ray.h"
#include "map/world.h"

namespace {

// Renders the test map into a small context, draws an effect over it and compares the centre pixel
// with the same view without the effect. Each test takes the bare picture first as its baseline,
// then adds one effect in front of the camera and repeats the picture. The thresholds are loose
// sums over the colour channels, since exact colours depend on the GL implementation. Time passes
// only when a test advances the fake clock.
constexpr int W = 320, H = 240;

// Looking west along y = 900 at the wall x = 0, from 80 units away.
const vec3_t EYE(80, 900, 100), WALL_POINT(0, 900, 100);

class EffectsPicture : public EffectClock {
protected:
    void SetUp() override {
        // Skipping here bypasses the rest of SetUp, but TearDown still runs.
        if (!gl.ok()) GTEST_SKIP() << "no GL context: " << gl.error();
        EffectClock::SetUp();
        applyFixedGlState();
        loadWorldMap(w, "bv_testbed", 0);
        camera = lookAt(EYE, WALL_POINT);
    }
    void TearDown() override {
        // Texture names belong to one context, and each test makes its own. The cache is emptied
        // while this one still exists, or the next test could be handed names that mean nothing in
        // its context.
        texMan_t().clear();
        EffectClock::TearDown();
    }
    GLuint texture(const char* file) { return texMan_t().get(dataPath(DATA_PARTICLE_TEXTURE, file).c_str()); }

    // The map from the camera, then whatever the call draws over it; the centre pixel.
    template <class F> rgba_t picture(F&& effects) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        w.setProjection(W, H);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(camera.view.m);
        w.collectVisibleFaces(camera);
        // An earlier effect may have left another colour or texturing switched off. Both would
        // carry over into the walls and spoil the comparison.
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        w.drawFaces(camera.position, false);
        // The effects come after the walls, so they blend over the finished wall and are tested
        // against its depth.
        effects();
        glFinish();
        return gl.pixel(W / 2, H / 2);
    }
    static int sum(const rgba_t& p) { return p.r + p.g + p.b; }
    // Adds absolute differences per channel, so a gain in red cannot cancel a loss in blue.
    static int difference(const rgba_t& a, const rgba_t& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }

    // Declared before the world, so it is destroyed after it and the context outlives the map.
    glTestContext gl{W, H};
    World w;
    camera_t camera;
};

TEST_F(EffectsPicture, ABulletHoleShowsOnTheWallWhereTheShotHit) {
    const rgba_t wall = picture([] {});
    // A black wall could not show a dark hole, so the test stops here if the baseline is too dim.
    ASSERT_GT(sum(wall), 30) << "the lit wall is drawn";
    w.collectLeafFaces(EYE);
    // The vector to the wall is -80 along x. Doubled, it ends at x = -80, well behind the wall, so
    // the hit doesn't depend on rounding at the end of the ray.
    const rayHit_t hit = w.traceLine(EYE, (WALL_POINT - EYE) * 2.0f);
    ASSERT_TRUE(hit.hit);
    mMarkManager_t marks;
    marks.allocPool();
    marks.shotTexture = texture("torch2.tga");
    marks.addMark(hit.normal * -1.0f, hit.point, MARK_SHOT, 3);
    const rgba_t holed = picture([&] { marks.draw(); });
    EXPECT_GT(difference(holed, wall), 30);
    // Away from the hole the wall is unchanged.
    const rgba_t side = gl.pixel(W / 2 + 60, H / 2);
    // Each picture clears the buffer, so the side pixel at x = 220 was read before this redraw of
    // the bare wall.
    picture([] {});
    EXPECT_LE(difference(side, gl.pixel(W / 2 + 60, H / 2)), 2);
}

struct particleRow_t {
    const char* what;
    int type;
    const char* file;
};

// The systems stand at x = 40, halfway between the eye and the wall, and are drawn without an
// update, so the picture shows the particles emitted at the start.
TEST_F(EffectsPicture, ParticlesBrightenTheWallBehindThem) {
    const particleRow_t rows[] = {
        {"blood of a hit player", PSYSTEM_BLOOD, "blood.tga"},
        {"an explosion's fire", PSYSTEM_FIRE, "fire.tga"},
        {"an explosion's rising smoke", PSYSTEM_HE_SMOKE, "smokehe.tga"},
    };
    const rgba_t wall = picture([] {});
    for (const particleRow_t& row : rows) {
        SCOPED_TRACE(row.what);
        pParticleManager_t particles;
        // The texture has to be set before add, which hands the system the manager's texture for
        // its type.
        particles.texture[row.type] = texture(row.file);
        // The branches of a conditional need a common type, hence the casts to the base class.
        pSystem_t* s = row.type == PSYSTEM_BLOOD  ? static_cast<pSystem_t*>(new pSystemSimple_t)
                       : row.type == PSYSTEM_FIRE ? static_cast<pSystem_t*>(new pSystemTorch_t)
                                                  : static_cast<pSystem_t*>(new pSystemHeSmoke_t);
        particles.add(s, {40, 900, 100}, {});
        const rgba_t lit = picture([&] { particles.draw(); });
        EXPECT_GT(sum(lit), sum(wall) + 20);
    }
}

TEST_F(EffectsPicture, AGrenadeInFlightIsDrawn) {
    const rgba_t wall = picture([] {});
    pParticleManager_t particles;
    pGrenadeManager_t grenades(&w, &particles);
    grenades.texture[PGREN_GRENADE] = texture("grenade.tga");
    grenades.add(new pGrenSystemSimple_t, {60, 900, 100}, {0, 0, 0}, true, 7);
    const rgba_t drawn = picture([&] { grenades.draw(); });
    // Only a difference is asked for, since the grenade may be brighter or darker than the wall.
    EXPECT_GT(difference(drawn, wall), 20);
}

}  // namespace

namespace {

// Looking north along x = 40 across the space in front of the west wall.
TEST_F(EffectsPicture, AnArmedLaserMineShowsItsBlueBeamAndAMissileItsDarkBody) {
    // The mine sits on the wall at x = 0 and points along x, so its beam crosses this line of
    // sight at the centre pixel, 100 units ahead.
    camera = lookAt({40, 800, 100}, {40, 900, 100});
    const rgba_t open = picture([] {});
    pParticleManager_t particles;
    pGrenadeManager_t grenades(&w, &particles);
    grenades.texture[PGREN_LASER] = texture("lazer1.tga");
    grenades.add(new pGrenSystemLazer_t, {0, 900, 100}, {300, 0, 0}, true, 7);
    const rgba_t unarmed = picture([&] { grenades.draw(); });
    EXPECT_LE(difference(unarmed, open), 2) << "no beam for its first 5 s";
    // Only the clock moves between the two pictures and no update runs, so drawing itself must
    // judge the mine's age.
    advance(5100);
    const rgba_t armed = picture([&] { grenades.draw(); });
    EXPECT_GT(armed.b, open.b + 60);

    // A second manager keeps the mine's beam out of the missile's picture.
    pGrenadeManager_t missiles(&w, &particles);
    missiles.add(new pGrenSystemMissile_t, {30, 900, 100}, {1, 0, 0}, true, 7);
    // No update has run to leave a trail, so the previous position is set one unit behind to give
    // the body a direction along x. The missile is at x = 30 and the probed line at x = 40, so the
    // body must reach 10 units forward.
    missiles.forEachProjectile([](pGrenSystem_t&, grenade_t& g) { g.previousPosition = g.position - vec3_t(1, 0, 0); });
    const rgba_t body = picture([&] { missiles.draw(); });
    EXPECT_LT(sum(body), sum(open) - 30);
}

}  // namespace
