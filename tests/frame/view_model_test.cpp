// view_model_test.cpp - the first-person weapon drawn over the view in a real window, probed by pixels:
// drawn in first person, hidden when zoomed, dead, driving or in third person.
#include <GL/gl.h>

#include "core/aplayer.h"
#include "core/view_model.h"
#include "engine_window_fixture.h"
#include "map/world.h"

namespace {

class FirstPersonWeapon : public EngineWindowSuite {
protected:
    // Pixels of a coarse grid over the view that are not the black clear colour.
    int litProbes() {
        int lit = 0;
        for (int y = 4; y < height; y += 8)
            for (int x = 4; x < width; x += 8) {
                const pixel_t p = readPixel(GL_BACK, x, y);
                if (p.r + p.g + p.b > 30) ++lit;
            }
        return lit;
    }
};

TEST_F(FirstPersonWeapon, DrawnInFirstPersonAndHiddenWhenZoomedDeadDrivingOrInThirdPerson) {
    ASSERT_TRUE(e->weaponModels[28].loaded()) << "the USP's first-person model";
    Aplayer* me = playAlone();
    struct row_t {
        const char* what;
        bool dead, thirdPerson, zoom, driving, drawn;
    } rows[] = {
        {"first person", false, false, false, false, true},
        {"zoomed", false, false, true, false, false},
        {"dead", true, false, false, false, false},
        {"third person", false, true, false, false, false},
        {"driving", false, false, false, true, false},
        {"first person again", false, false, false, false, true},
    };
    for (const row_t& r : rows) {
        me->dead = r.dead;
        me->inVehicle = r.driving;
        e->thirdPersonView = r.thirdPerson;
        zoomed = r.zoom;
        world.setProjection(e->clientWidth, e->clientHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        e->drawViewModel();
        const int lit = litProbes();
        if (r.drawn)
            EXPECT_GT(lit, 20) << r.what << ": the weapon covers part of the view";
        else
            EXPECT_EQ(lit, 0) << r.what;
    }
    zoomed = false;
    e->thirdPersonView = false;
    leavePlayingAlone(me);
}

}  // namespace
