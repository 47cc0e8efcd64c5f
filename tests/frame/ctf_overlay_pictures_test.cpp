// ctf_overlay_pictures_test.cpp - whole game frames of a capture-the-flag game on bv_ctf, in real windows
// of 800 x 600 and 1280 x 1024, read back by probe pixels: the head-up display in the bottom-left corner,
// the crosshair in the middle, the scopes of zooming weapons, the scoreboard's team columns and a flag
// floating over its carrier.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/aplayer.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "graphics/news_ticker.h"
#include "core/teams.h"
#include "engine_window_fixture.h"
#include "frame_trace_recorder.h"
#include "map/map_loading.h"
#include "map/map_test_helpers.h"
#include "map/world.h"
#include "platform/clock.h"
#include "platform/sdl_libraries.h"

namespace {

constexpr int AK47 = 11, G36 = 16, AWP = 21;
const vec3_t carrierAt(-600, 0, 36);

struct windowSize_t {
    int w, h;
};

class ctfPictures : public ::testing::TestWithParam<windowSize_t> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        startBitmapFonts();  // as start-up does: the names over players and the labels use GLUT's fonts
        w = GetParam().w;
        h = GetParam().h;
        // Frames of no length: what the pictures show does not hang on how long a loaded machine takes to
        // draw one (the scoreboard shows for 5 s after its key).
        setClockSource(&frameClock);
        e = std::make_unique<Engine>();
        try {
            e->create(w, h, 24, 0, false);
        } catch (const basic_exception& x) {
            e.reset();
            setClockSource(nullptr);
            GTEST_SKIP() << "no window: " << x.what();
        }
        e->frameLimiter->msPerFrame = 0;
        loadWorldMap(world, "bv_ctf", e->config.gamma);
        startGame();
    }
    void TearDown() override {
        if (!e) {
            setClockSource(nullptr);
            return;
        }
        for (Aplayer* p : e->players) delete p;
        e->players.clear();
        e->playerCount.store(0);
        world.unloadMap();
        e->shutdown();
        e.reset();
        setClockSource(nullptr);
    }

    fakeClock_t frameClock;

    // "moi" (GIGN, this process) looks down the GIGN half toward "ennemi" (TERRO); the round runs.
    void startGame() {
        e->screenState.store(51);
        e->menuMode = false;
        e->isHost = true;
        e->modeCtf = true;
        e->roundPhase = 2;
        e->newsTicker->state = TICKER_STILL;
        e->newsTicker->slide = 0;
        e->scoreBoard->shownTime = 30;
        e->setupFlags();
        {
            std::lock_guard<criticalSection_t> hold(e->playersLock);
            for (AFlag& f : e->flags) f.position = f.home;
            // Only the GIGN flag keeps its model: the other three turn too, and would blur the differences.
            for (int i : {FLAG_TERRO, BASE_GIGN, BASE_TERRO}) e->flags[i].model = Model_MDL();
        }
        me = addPlayer(1, "moi", TEAM_GIGN, vec3_t(-900, 0, 36));
        me->isLocal = true;
        me->inVehicle = true;  // the local step leaves the cameras to the test
        me->selectWeapon(AK47, e->weaponModels);
        enemy = addPlayer(2, "ennemi", TEAM_TERRO, carrierAt);
        e->localIndex = 0;
        e->localDpnid = 1;
        e->hostDpnid = 1;
        placeCamera();
    }
    // The camera of every frame: the first-person weapon rebuilds worldCamera's view from its angles.
    void placeCamera() { e->worldCamera = lookAt({-900, 0, 60}, {-600, 0, 60}); }
    Aplayer* addPlayer(uint32_t id, const char* name, int team, const vec3_t& at) {
        auto* p = new Aplayer;
        p->dpnid = id;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->team = team;
        p->ready = true;
        p->dead = false;
        p->position = at;
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        e->players.push_back(p);
        e->playerCount.store(int(e->players.size()));
        return p;
    }

    // One frame; the picture it swapped.
    std::vector<unsigned char> frame() {
        frameTraceRecorder trace;
        placeCamera();
        e->frame();
        return frameTraceRecorder::picture();
    }
    static frameTraceRecorder::rgb_t at(const std::vector<unsigned char>& p, int width, int x, int y) {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        if (x < 0 || y < 0 || i + 3 >= p.size()) return {-1, -1, -1};
        return {p[i], p[i + 1], p[i + 2]};
    }
    // Pixels of the box [x0, x1) x [y0, y1) that pass the test.
    int count(const std::vector<unsigned char>& p, int x0, int y0, int x1, int y1,
              const std::function<bool(const frameTraceRecorder::rgb_t&)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(p, w, x, y)) ? 1 : 0;
        return n;
    }
    static bool red(const frameTraceRecorder::rgb_t& c) { return c.r > 150 && c.g < 90 && c.b < 90; }
    static bool blue(const frameTraceRecorder::rgb_t& c) { return c.b > 150 && c.r < 90 && c.g < 90; }
    static bool yellow(const frameTraceRecorder::rgb_t& c) { return c.r > 180 && c.g > 180 && c.b < 100; }
    static bool green(const frameTraceRecorder::rgb_t& c) { return c.g > 180 && c.r < 130 && c.b < 130; }
    static bool white(const frameTraceRecorder::rgb_t& c) { return c.r > 215 && c.g > 215 && c.b > 215; }
    static bool black(const frameTraceRecorder::rgb_t& c) { return c.r < 12 && c.g < 12 && c.b < 12; }

    int w = 0, h = 0;
    std::unique_ptr<Engine> e;
    Aplayer* me = nullptr;
    Aplayer* enemy = nullptr;
};

}  // namespace

TEST_P(ctfPictures, theHudSitsInTheBottomLeftWithTheWeaponAndItsMagazine) {
    const auto p = frame();
    // The bars under the strip: red health from x 180 to 330 at y 36..46, blue energy at y 56..66.
    EXPECT_GT(count(p, 185, 38, 325, 45, red), 300);
    EXPECT_GT(count(p, 185, 58, 325, 65, blue), 300);
    EXPECT_EQ(count(p, 334, 38, 346, 45, red), 0) << "the health bar ends at 100 health";
    // The weapon's name in red above the ammunition icon, the magazine in yellow beside it.
    EXPECT_GT(count(p, 350, 55, 420, 72, red), 20);
    EXPECT_GT(count(p, 382, 20, 450, 42, yellow), 20);

    // Hurt: the red bar is shorter.
    me->health = 40;
    const auto hurt = frame();
    EXPECT_GT(count(hurt, 185, 38, 235, 45, red), 100);
    EXPECT_EQ(count(hurt, 245, 38, 325, 45, red), 0);
}

TEST_P(ctfPictures, theCrosshairIsInTheMiddleAndZoomingShowsTheScopes) {
    const auto withCell = frame();
    e->crosshair->size = 0;  // a cell of no size: the same picture without the crosshair
    const auto without = frame();
    e->crosshair->size = 1;
    const int cx = w / 2, cy = h / 2;
    const auto changed = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0, int y0,
                             int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto p = at(a, w, x, y), q = at(b, w, x, y);
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            }
        return n;
    };
    // The default cell, a cross in a circle, 32 pixels across at the configured size 0, in the middle only.
    EXPECT_GT(changed(withCell, without, cx - 16, cy - 16, cx + 16, cy + 16), 40);
    EXPECT_EQ(changed(withCell, without, 0, cy - 16, cx - 17, cy + 16), 0);
    EXPECT_EQ(changed(withCell, without, cx + 17, cy - 16, w, cy + 16), 0);
    EXPECT_FALSE(black(at(withCell, w, 2, h / 2)));

    struct row_t {
        int weapon;
        const char* what;
    } rows[] = {{G36, "the first scope (zoom 4)"}, {AWP, "the second scope (zoom 16)"}};
    for (const row_t& r : rows) {
        me->selectWeapon(r.weapon, e->weaponModels);
        e->zoomActive = true;
        const auto scope = frame();
        // Black outside the lens at the top corners and both sides, the scene inside it.
        for (const auto& edge : {at(scope, w, 2, h - 3), at(scope, w, w - 3, h - 3), at(scope, w, 2, h / 2),
                                 at(scope, w, w - 3, h / 2)})
            EXPECT_TRUE(black(edge)) << r.what << " " << edge.r << "," << edge.g << "," << edge.b;
        EXPECT_FALSE(black(at(scope, w, cx - w / 8, cy + h / 8))) << r.what;
        // The lens: the scene as it was, but for the reticle's lines.
        EXPECT_LT(changed(scope, without, cx - w / 8 - 8, cy + h / 8 - 8, cx - w / 8 + 8, cy + h / 8 + 8), 40)
            << r.what;
    }
    e->zoomActive = false;
}

TEST_P(ctfPictures, theScoreboardShowsBothPlayersInTheirTeamColumns) {
    const int top = 2 * h / 3;  // the first row is 16 pixels below
    const auto hidden = frame();
    e->scoreBoard->keyPressed();  // what the scoreboard key does
    const auto shown = frame();
    const auto gignRow = [&](const std::vector<unsigned char>& p) { return count(p, 50, top - 16, 110, top, white); };
    const auto terroRow = [&](const std::vector<unsigned char>& p) { return count(p, 450, top - 16, 530, top, white); };
    EXPECT_GT(gignRow(shown), 20) << "1-moi";
    EXPECT_GT(terroRow(shown), 20) << "2-ennemi";
    EXPECT_LT(gignRow(hidden), 5);
    EXPECT_LT(terroRow(hidden), 5);
    // One player a side: no second row.
    EXPECT_LT(count(shown, 50, top - 32, 110, top - 16, white), 5);
    EXPECT_LT(count(shown, 450, top - 32, 530, top - 16, white), 5);
}

TEST_P(ctfPictures, aTakenFlagFloatsOverItsCarrier) {
    // The GIGN flag's home lies behind the camera: at home it is out of the picture.
    const auto home = frame();
    {
        std::lock_guard<criticalSection_t> hold(e->playersLock);
        e->flags[FLAG_GIGN].carrier = int(enemy->dpnid);
    }
    e->takeAndCaptureFlags();  // the carried flag's place, as the frame sets it while the round runs
    const auto carried = frame();
    EXPECT_FLOAT_EQ(e->flags[FLAG_GIGN].position.z, carrierAt.z + 60);
    // The flag turns up in the middle column, above the carrier's feet.
    int changedAbove = 0, changedElsewhere = 0;
    const int cx = w / 2, cy = h / 2;
    for (int y = 100; y < h - 20; y += 2)
        for (int x = 0; x < w; x += 2) {
            const auto a = at(home, w, x, y), b = at(carried, w, x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 40) continue;
            const bool middle = x > cx - w / 6 && x < cx + w / 6 && y > cy - h / 20;
            (middle ? changedAbove : changedElsewhere)++;
        }
    EXPECT_GT(changedAbove, 20);
    EXPECT_LT(changedElsewhere, changedAbove / 10 + 5);
    GLint culled = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_FRONT) << "the flags leave the map's culling as they found it";
}

INSTANTIATE_TEST_SUITE_P(windowSizes, ctfPictures, ::testing::Values(windowSize_t{800, 600}, windowSize_t{1280, 1024}),
                         [](const ::testing::TestParamInfo<windowSize_t>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });
