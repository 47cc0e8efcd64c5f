// spawn_in_solid_test.cpp - a copy of bv_testbed whose entity lump puts a GIGN spawn inside the floor
// (a fault real maps have): the player spawned there comes back into the map through the frame's
// out-of-map rule and never falls forever.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/frame_limiter.h"
#include "core/random.h"
#include "core/teams.h"
#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/wad_file.h"
#include "map/world.h"
#include "platform/clock.h"
#include "players_fixture.h"

namespace {

// bv_testbed with its first GIGN spawn, "100 700 36", moved to the given origin of the same length, so
// that the lumps keep their offsets.
std::string testbedWithFirstSpawnAt(const std::string& origin) {
    std::ifstream in("data/map/bv_testbed.bsp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "\"origin\" \"100 700 36\"", to = "\"origin\" \"" + origin + "\"";
    if (to.size() != from.size()) return {};
    const size_t at = bytes.find(from);
    if (at == std::string::npos) return {};
    bytes.replace(at, from.size(), to);
    return bytes;
}

}  // namespace

TEST(SpawnInsideSolid, ThePlayerComesBackIntoTheMapAndNeverFallsForever) {
    glTestContext gl;
    REQUIRE_GL(gl);
    applyFixedGlState();
    struct row_t {
        const char* what;
        const char* origin;  // the same length as "100 700 36"
        float x, y, z;       // the spawn as read
        float endX, endY;    // where the player stands at the end
    } rows[] = {
        // The movement's collision pushes the player up out of the 16-unit floor where it spawned.
        {"8 units inside the floor", "100 700 -8", 100, 700, -8, 100, 700},
        // Below the floor, outside every leaf: the out-of-map rule puts it on another spawn.
        {"under the floor", "100 70 -99", 100, 70, -99, 100, 900},
    };
    fakeClock_t clock;
    clock.now = 1'000'000'000;
    setClockSource(&clock);
    frameTime = 0.016f;
    for (const row_t& r : rows) {
        const std::string bytes = testbedWithFirstSpawnAt(r.origin);
        ASSERT_FALSE(bytes.empty()) << "the spawn entity of bv_testbed";
        tempDir dir;
        ASSERT_TRUE(writeBytes(dir.file("bv_testbed_bad_spawn.bsp"), bytes));
        world.unloadMap();
        openWadFile("data/map/bv_testbed.wad", world.wadFiles);
        world.loadMap(dir.file("bv_testbed_bad_spawn.bsp").c_str());
        ASSERT_EQ(world.spawnsGign.size(), 3u);
        ASSERT_FLOAT_EQ(world.spawnsGign[0].z, r.z) << r.what;

        // The first draw takes the bad spawn, every later one the last GIGN spawn.
        int draws = 0;
        setGameRandSource([&] { return draws++ == 0 ? 0 : 32767; });
        engineWithPlayers e;
        e->screenState.store(51);
        e->modeTeam = true;
        e.local().team = TEAM_GIGN;
        e.local().selectWeapon(0, e->weaponModels);
        e->moveSpeed = 200;
        e->respawnPlayer(0);
        ASSERT_FLOAT_EQ(e.local().position.y, r.y) << r.what;
        float lowest = e.local().position.z;
        for (int frame = 0; frame < 5 * 60; ++frame) {  // five seconds
            clock.advanceMs(16);
            e->moveVelocity = vec3_t();
            e->stepLocalPlayer();
            lowest = std::min(lowest, e.local().position.z);
        }
        const vec3_t at = e.local().position;
        EXPECT_GT(lowest, -4096 - 500) << r.what << ": taken back before it falls far";
        EXPECT_FALSE(e->cameraOutside) << r.what << ": inside the map at the end";
        EXPECT_TRUE(e->onGround) << r.what;
        EXPECT_NEAR(at.z, 30.1f, 0.5f) << r.what << ": standing on the floor";
        EXPECT_NEAR(at.x, r.endX, 1) << r.what;
        EXPECT_NEAR(at.y, r.endY, 1) << r.what;
        setGameRandSource({});
    }
    setClockSource(nullptr);
    world.unloadMap();
}
