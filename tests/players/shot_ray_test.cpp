// shot_ray_test.cpp - the shot ray with a fixed random source: spread, recoil, zoom and where the ray
// points (the pellets of a shot that use it: local_player_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "core/hit_scan.h"
#include "core/random.h"
#include "players_fixture.h"

namespace {
// Hands out the given draws in order, then 0.
class fixedDraws {
public:
    explicit fixedDraws(std::deque<int> d) : draws(std::move(d)) {
        setGameRandSource([this] {
            if (draws.empty()) return 0;
            int v = draws.front();
            draws.pop_front();
            return v;
        });
    }
    ~fixedDraws() { setGameRandSource({}); }
    std::deque<int> draws;
};

struct kick_t {
    float pitch, yaw;
};

// The kick one clear call gives with the two draws, for the local weapon as it stands.
kick_t kickOf(engineWithPlayers& e, int angleDraw, int radiusDraw) {
    fixedDraws draws({angleDraw, radiusDraw});
    const float pitch = e->viewCamera.angles[0], yaw = e->viewCamera.angles[2];
    vec3_t end;
    e->computeShotRay(end, 0, 0, 0, false);
    kick_t k{e->viewCamera.angles[0] - pitch, e->viewCamera.angles[2] - yaw};
    for (int i = 0; i < 3; ++i) {
        e->viewCamera.angles[i] -= e->viewKick[i];
        e->moveCamera.angles[i] -= e->moveKick[i];
    }
    return k;
}
}  // namespace

TEST(ShotRay, SpreadAndRecoilKickBothCameras) {
    engineWithPlayers e;
    e.local().selectWeapon(11, e->weaponModels);  // AK-47
    const Model_MDL& w = e.local().weaponModel;
    ASSERT_GT(w.spreadH, 0);
    ASSERT_NE(w.recoilH, 0);
    struct row {
        const char* name;
        int angleDraw, radiusDraw;
        float pitch, yaw;  // expected kick, before the yaw's division by the pitch's cosine
    };
    const row rows[] = {
        {"no spread: recoil alone", 0, 0, -w.recoilV / 3, w.recoilH},
        {"full spread sideways", 0, GAME_RAND_MAX, -w.recoilV / 3, w.spreadH + w.recoilH},
        {"full spread half way round", GAME_RAND_MAX / 2, GAME_RAND_MAX, -w.recoilV / 3, -w.spreadH + w.recoilH},
    };
    for (const row& r : rows) {
        const kick_t k = kickOf(e, r.angleDraw, r.radiusDraw);
        const float c = std::cos(3 * k.pitch * DEG2RAD);
        EXPECT_NEAR(k.pitch, r.pitch, 2e-3) << r.name;
        EXPECT_NEAR(k.yaw, r.yaw / c, 2e-3) << r.name;
        EXPECT_FLOAT_EQ(e->moveKick.x, e->viewKick.x) << r.name;
        EXPECT_FLOAT_EQ(e->moveKick.z, e->viewKick.z) << r.name;
    }
    // A quarter turn puts the spread on the pitch.
    const kick_t up = kickOf(e, 8192, GAME_RAND_MAX);
    EXPECT_NEAR(up.pitch, (w.spreadV - w.recoilV) / 3, 2e-3);
    EXPECT_NEAR(up.yaw, w.recoilH / std::cos(3 * up.pitch * DEG2RAD), 2e-3);
}

TEST(ShotRay, ZoomDividesByHalfTheZoomLevelAndNoZoomDividesByNothing) {
    engineWithPlayers e;
    e.local().selectWeapon(20, e->weaponModels);  // M-40A4, zoom 14
    e.local().weaponModel.zoomLevel = 14;
    const kick_t plain = kickOf(e, 0, GAME_RAND_MAX);
    e->zoomActive = true;
    const kick_t zoomed = kickOf(e, 0, GAME_RAND_MAX);
    EXPECT_NEAR(zoomed.pitch, plain.pitch / 7, 1e-4);
    EXPECT_NEAR(zoomed.yaw * std::cos(3 * zoomed.pitch * DEG2RAD), plain.yaw * std::cos(3 * plain.pitch * DEG2RAD) / 7,
                1e-4);

    // Zoom held with a weapon that has none (zoom level 0): the kick stays whole and finite.
    e.local().selectWeapon(0, e->weaponModels);
    ASSERT_EQ(e.local().weaponModel.zoomLevel, 0);
    e->zoomActive = false;
    const kick_t pistol = kickOf(e, 0, GAME_RAND_MAX);
    e->zoomActive = true;
    vec3_t end;
    const kick_t held = kickOf(e, 0, GAME_RAND_MAX);
    EXPECT_TRUE(std::isfinite(held.pitch) && std::isfinite(held.yaw));
    EXPECT_FLOAT_EQ(held.pitch, pistol.pitch);
    EXPECT_FLOAT_EQ(held.yaw, pistol.yaw);
    e->computeShotRay(end, 0, 0, 0, false);
    EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z));
}

TEST(ShotRay, RayRunsFromTheStartThroughTheTurnedAimPoint) {
    engineWithPlayers e;
    Aplayer& me = e.local();
    me.selectWeapon(0, e->weaponModels);
    me.weaponModel.spreadH = me.weaponModel.spreadV = me.weaponModel.recoilH = me.weaponModel.recoilV = 0;
    me.position = vec3_t(100, 200, 30);
    me.bodyModel.eyePosition[2] = 20;
    struct row {
        float pitch, yaw, bodyTurn;
        vec3_t direction;
    };
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    const row rows[] = {
        {0, 0, 0, {1, 0, 0}},
        {0, 90, 0, {0, -1, 0}},
        {0, 120, 10, {0, -1, 0}},  // the body turn takes three times itself off the yaw
        {10, 0, 0, {c30, 0, -s30}},
        {-10, 0, 0, {c30, 0, s30}},
    };
    for (const row& r : rows) {
        e->viewCamera.angles[0] = r.pitch;
        e->moveCamera.angles[2] = r.yaw;
        e->bodyTurn = r.bodyTurn;
        const vec3_t start = me.position + vec3_t(0, 0, 20);
        vec3_t end;
        e->computeShotRay(end, start.x, start.y, start.z, false);
        const vec3_t d = (end - start) * (1.0f / SHOT_RANGE);
        EXPECT_NEAR(d.x, r.direction.x, 1e-4) << r.pitch << " " << r.yaw;
        EXPECT_NEAR(d.y, r.direction.y, 1e-4) << r.pitch << " " << r.yaw;
        EXPECT_NEAR(d.z, r.direction.z, 1e-4) << r.pitch << " " << r.yaw;
    }
}
