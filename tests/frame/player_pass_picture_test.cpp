// player_pass_picture_test.cpp - the frame's player pass on bv_arena draws a remote player, replayed from
// the states its receiver queued, where those states put it; probed by pixels.
#include <GL/gl.h>
#include <GL/glu.h>

#include "core/aplayer.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/world.h"

namespace {

class PlayerPassPicture : public EngineWindowSuite {
protected:
    // Lit pixels of a 9 x 9 grid around the point the position projects to.
    int litAround(const vec3_t& at) {
        GLdouble model[16], projection[16], x = 0, y = 0, z = 0;
        GLint viewport[4];
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(e->worldCamera.view.m);
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(at.x, at.y, at.z, model, projection, viewport, &x, &y, &z);
        int lit = 0;
        for (int dy = -8; dy <= 8; dy += 2)
            for (int dx = -8; dx <= 8; dx += 2) {
                const pixel_t p = readPixel(GL_BACK, int(x) + dx, int(y) + dy);
                lit += p.r + p.g + p.b > 30;
            }
        return lit;
    }
    // One player pass over a black, depth-cleared picture.
    void pass() {
        world.setProjection(e->clientWidth, e->clientHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(e->worldCamera.view.m);
        e->drawPlayerPass();
    }
};

TEST_F(PlayerPassPicture, RemotePlayerIsDrawnWhereItsStatesPutIt) {
    if (!world.bsp) loadWorldMap(world, "bv_arena", e->config.gamma);
    e->screenState.store(51);
    e->menuMode = false;
    Aplayer* me = new Aplayer;
    me->isLocal = true;
    me->ready = true;
    me->dead = true;  // drawn from where it lies: not the subject here
    me->position = {-600, 0, 60};
    Aplayer* other = new Aplayer;
    other->ready = true;
    other->team = TEAM_TERRO;
    other->bodyModel = e->outfitModels[0];
    other->selectWeapon(0, e->weaponModels);
    e->players = {me, other};
    e->playerCount.store(2);
    e->localIndex = 0;
    engine = e;
    e->worldCamera = lookAt({-600, 0, 100}, {0, 0, 60});

    const vec3_t away(-300, -200, 36), there(-300, 150, 36);
    auto stateAt = [](uint32_t tick, const vec3_t& p) {
        playerSnapshot_t s;
        s.tick = tick;
        s.position[0] = p.x, s.position[1] = p.y, s.position[2] = p.z;
        s.moveDirection = 1;
        return s;
    };
    // Ticks of a sender up for an hour or more.
    e->remoteQueues[other].snapshots = {stateAt(5000000, there), stateAt(5000100, there)};
    const float savedFrame = frameTime;
    frameTime = 0.05f;
    for (int i = 0; i < 10; ++i) pass();
    frameTime = savedFrame;
    ASSERT_LT(vec3Length(other->position - there), 0.01f) << "replayed to its states";
    const vec3_t chest = there + vec3_t(0, 0, 10);
    EXPECT_GT(litAround(chest), 20) << "the model where it stands";
    EXPECT_EQ(litAround(away + vec3_t(0, 0, 10)), 0) << "nothing where it does not";

    e->remoteQueues.erase(other);
    e->players.clear();
    delete me;
    delete other;
    e->playerCount.store(0);
    engine = nullptr;
}

}  // namespace
