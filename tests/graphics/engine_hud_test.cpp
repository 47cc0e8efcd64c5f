// engine_hud_test.cpp - the Engine's head-up display step and information line against the draw recorder,
// on an Engine that is not initialised and a fake clock.
#include "core/aplayer.h"
#include "core/engine.h"
#include "platform/clock.h"
#include "recorder_fixture.h"

namespace {

// Wires an Engine by hand with two fonts, a display, an account and one living player. The fonts
// stay the fixture's; the display, the account and the player are plain allocations that TearDown
// has to free.
class engineHud : public recorderTest {
protected:
    void SetUp() override {
        recorderTest::SetUp();
        // The fake clock is in place before the Engine is built, so time moves only when a test
        // advances it.
        setClockSource(&clock);
        clock.advanceMs(100000);
        e = std::make_unique<Engine>();
        second = std::make_unique<font_t>(fontFile("rexlia free.ttf").c_str());
        e->fonts[0] = font.get();
        e->fonts[1] = second.get();
        e->hud = new hud_t;
        e->account = new account_t;
        me = new Aplayer;
        me->dead = false;
        me->health = 80;
        std::snprintf(me->weaponModel.weaponName, sizeof me->weaponModel.weaponName, "AK-47");
        me->weaponModel.ammoInClip = 12;
        me->weaponModel.magazineSize = 30;
        e->players.push_back(me);
        e->playerCount.store(1);
    }
    // The Engine is destroyed after this, with the fixture's members. Every pointer it was lent is
    // cleared here so that its destructor meets none that is freed or owned elsewhere. The clock
    // source is reset while the fake clock still exists.
    void TearDown() override {
        delete e->hud;
        delete e->account;
        e->hud = nullptr;
        e->account = nullptr;
        for (font_t*& f : e->fonts) f = nullptr;
        delete me;
        e->players.clear();
        setClockSource(nullptr);
        recorderTest::TearDown();
    }
    // Finds the first text call whose string matches exactly, or null. The pointer leads into
    // rec.calls, so it is good only until that list is cleared or grows.
    const drawCall_t* text(const std::string& s) const {
        for (const drawCall_t& c : rec.calls)
            if (c.kind == drawCall_t::text && c.str == s) return &c;
        return nullptr;
    }
    fakeClock_t clock;
    std::unique_ptr<Engine> e;
    // Members are destroyed in reverse order, so this font goes before the Engine that points to
    // it.
    std::unique_ptr<font_t> second;
    Aplayer* me = nullptr;
};

}  // namespace

TEST_F(engineHud, theWeaponsNameAndMagazineSitOverTheStrip) {
    // 13 differs from the 16 and 20 used for the two texts, so a size that is not restored would
    // show.
    font->size = 13;
    e->drawHud();
    const drawCall_t* name = text("AK-47");
    const drawCall_t* magazine = text("12/30");
    ASSERT_TRUE(name && magazine);
    EXPECT_EQ(name->x[0], 350);
    EXPECT_EQ(name->y[0], 55);
    EXPECT_EQ(name->size, 16);
    EXPECT_EQ(name->colour[0], 1);
    EXPECT_EQ(name->colour[1], 0);
    EXPECT_EQ(magazine->x[0], 382);
    EXPECT_EQ(magazine->y[0], 20);
    EXPECT_EQ(magazine->size, 20);
    EXPECT_EQ(magazine->colour[1], 1);
    EXPECT_EQ(magazine->colour[2], 0);
    EXPECT_EQ(font->size, 13) << "the first font's size is given back";
    EXPECT_TRUE(text("vie: 80"));
    // The step must end with depth writes on, since this state carries over to whatever is drawn
    // next.
    EXPECT_TRUE(rec.depthWrites);
    EXPECT_FALSE(text("Gamma = 5"));
}

TEST_F(engineHud, theGammaShowsWhileItsKeysAreHeld) {
    e->clientHeight = 600;
    e->config.gamma = 9;
    e->gammaKeysHeld = true;
    e->drawHud();
    const drawCall_t* gamma = text("Gamma = 9");
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->x[0], 20);
    // Half the window's height: 600 / 2.
    EXPECT_EQ(gamma->y[0], 300);
    EXPECT_EQ(gamma->size, 16);
    EXPECT_EQ(gamma->colour[2], 0);
}

TEST_F(engineHud, withoutALocalRecordNothingIsDrawn) {
    // There is one player, at index 0, so index 3 names no record.
    e->localIndex = 3;
    e->drawHud();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(engineHud, theInformationLineCountsFramesEachSecondAndNamesTheAccountOnline) {
    struct row_t {
        const char* what;
        bool debug, lan;
        // In LAN or debug mode the line gives the rate and the face count. Only the online line
        // without debug takes level, grade and weapon level from the account.
        const char* first;   // the first call, before a second has passed
        const char* later;   // after 1001 ms and 9 more frames
    } rows[] = {
        {"online", false, false, "Niveau: 3 | Grade: Sergent | N.Armes: 2 | FPS: 0 ",
         "Niveau: 3 | Grade: Sergent | N.Armes: 2 | FPS: 10 "},
        {"LAN", false, true, "FPS: 0 FACES :0", "FPS: 10 FACES :0"},
        {"debug", true, false, "FPS: 0 FACES :0", "FPS: 10 FACES :0"},
    };
    e->account->level = 3;
    e->account->weaponLevel = 2;
    std::snprintf(e->account->gradeName, sizeof e->account->gradeName, "Sergent");
    for (const row_t& r : rows) {
        e->config.debug = r.debug;
        e->lanMode = r.lan;
        // Each row starts its own second at the current fake time, so neither frames nor rate
        // carry over from the row before.
        e->infoFrameCount = 0;
        e->infoFrameRate = 0;
        e->infoRateTick = tickCount();
        rec.calls.clear();
        e->drawInfoLine();
        ASSERT_EQ(rec.texts().size(), 1u) << r.what;
        EXPECT_EQ(rec.texts()[0].str, r.first) << r.what;
        EXPECT_EQ(rec.texts()[0].x[0], 0) << r.what;
        EXPECT_FLOAT_EQ(rec.texts()[0].colour[1], 0.9f) << r.what;
        // Eight frames at the same instant follow the first one. The call after the clock moves is
        // the tenth and counts itself, hence the rate of 10. 1001 ms is just past the full second.
        for (int i = 0; i < 8; ++i) e->drawInfoLine();
        clock.advanceMs(1001);
        rec.calls.clear();
        e->drawInfoLine();
        EXPECT_EQ(rec.texts().back().str, r.later) << r.what;
        // Blending has to be off again when the line is done.
        EXPECT_FALSE(rec.blend) << r.what;
    }
}
