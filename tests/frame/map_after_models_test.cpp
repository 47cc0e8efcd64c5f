// map_after_models_test.cpp - the map's faces on bv_testbed, seen from a spawn point, are drawn the same
// whatever the frame before drew (the first-person weapon); probed by the depth each frame leaves.
#include <GL/gl.h>

#include <vector>

#include "core/aplayer.h"
#include "engine_window_fixture.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/world.h"

namespace {

class MapAfterModels : public EngineWindowSuite {
protected:
    // Probes of a coarse grid that a map face covers: the sky is drawn at the far end and writes no depth.
    int coveredProbes() {
        std::vector<float> depth(size_t(width) * height);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        int covered = 0;
        for (int y = 4; y < height; y += 8)
            for (int x = 4; x < width; x += 8) covered += depth[size_t(y) * width + size_t(x)] < 1.0f;
        return covered;
    }
    // The map pass of one game frame, from the frame's own depth clear.
    int drawMapFrame() {
        world.setProjection(e->clientWidth, e->clientHeight);
        glClear(GL_DEPTH_BUFFER_BIT);
        e->drawMap();
        glFinish();
        return coveredProbes();
    }
};

TEST_F(MapAfterModels, FacesSeenFromASpawnAreDrawnAfterTheFirstPersonWeapon) {
    loadWorldMap(world, "bv_testbed", e->config.gamma);
    ASSERT_FALSE(world.spawnsFfa.empty());
    Aplayer* me = playAlone();
    e->thirdPersonView = false;
    ASSERT_TRUE(me->viewModel.loaded()) << "the first-person weapon";

    // A standing eye over each free-for-all spawn, looking level across the room and a little down.
    for (const vec3_t& s : world.spawnsFfa) {
        SCOPED_TRACE(testing::Message() << "spawn " << s.x << " " << s.y << " " << s.z);
        const camera_t view = lookAt(s + vec3_t(0, 0, 28), vec3_t(1000, 600, 20));
        e->worldCamera = view;
        e->cameraOutside = false;
        const int fresh = drawMapFrame();
        EXPECT_GT(fresh, (width / 8) * (height / 8) * 9 / 10) << "floor and walls fill the view";
        e->drawViewModel();
        e->worldCamera = view;  // the weapon's draw rebuilt the view from the camera's angles
        EXPECT_EQ(drawMapFrame(), fresh) << "the next frame's map, after the weapon was drawn";
    }

    leavePlayingAlone(me);
    world.unloadMap();
}

}  // namespace
