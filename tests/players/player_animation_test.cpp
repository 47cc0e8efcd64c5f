// player_animation_test.cpp - the local player's animation state machine on hand-made models and on a real
// outfit: shots paced by the first-person sequence, reloads that refill the magazine, the shell-by-shell
// reload broken off by fire, throws, the draw after a weapon change, the aim pose and the death sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "mdl_fixture.h"
#include "players_fixture.h"
#include "weapon_files.h"

namespace {

constexpr int USP = 0, XM1014 = 4, GRENADE = 25, C4 = 26;
constexpr float STEP = 0.01f;

// A model of the simple fixture's skeleton whose sequences are the given labels and frame counts.
fixtureModel modelWithSequences(const std::vector<std::pair<std::string, int>>& sequences) {
    fixtureModel fx = simpleFixture();
    fx.sequences.clear();
    for (const auto& [label, frames] : sequences) {
        fixtureSequence s;
        s.label = label;
        s.frames = frames;
        s.fps = 10;
        s.channels.resize(2);
        fx.sequences.push_back(s);
    }
    return fx;
}

const std::vector<std::pair<std::string, int>> BODY_SEQUENCES = {
    {"idle1", 5}, {"run", 5}, {"jump", 5}, {"ref_aim_onehanded", 3}, {"ref_shoot_onehanded", 5},
    {"ref_reload_onehanded", 9}, {"ref_shoot_shotgun", 5}, {"ref_reload_shotgun", 9}, {"ref_shoot_grenade", 4},
    {"ref_shoot_hegrenade", 4}, {"gutshot", 6}, {"back", 6}};
const std::vector<std::pair<std::string, int>> VIEW_SEQUENCES = {
    {"idle1", 5}, {"idle", 5}, {"draw", 4}, {"shoot", 4}, {"reload", 6}, {"pullpin", 3},
    {"throw", 4}, {"start_reload", 3}, {"insert", 3}, {"after_reload", 3}};

const char* label(const Model_MDL& m, int sequence) { return m.file()->sequences[size_t(sequence)].label; }


class fixedDraw {
public:
    explicit fixedDraw(int value) { setGameRandSource([value] { return value; }); }
    ~fixedDraw() { setGameRandSource({}); }
};

class LocalAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        me().dead = false;
        me().visible = false;
        attachFixture(bodyFile, modelWithSequences(BODY_SEQUENCES));
        attachFixture(viewFile, modelWithSequences(VIEW_SEQUENCES));
    }
    Aplayer& me() { return e.local(); }
    // Takes weapon i with the hand-made first-person model, as a respawned player holds it.
    void hold(int weapon) {
        giveWeaponFiles(e->weaponModels, weapon, Model_MDL(), viewFile);
        me().selectWeapon(weapon, e->weaponModels);
        me().bodyModel = bodyFile;
        me().weaponModel.ammoInClip = me().weaponModel.magazineSize;
        me().weaponModel.speed = 4;  // legs at 1 x their frame rate
        std::strcpy(me().bodyAnim, "aim");
        std::strcpy(me().legsAnim, "idle1");
    }
    void step(float seconds = STEP) {
        me().animStep = seconds;
        me().advanceAnimationState(seconds);
    }
    // Steps until the condition holds; false when it never does within the limit.
    template <class F>
    bool stepUntil(F done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    engineWithPlayers e;
    Model_MDL bodyFile, viewFile;
};

}  // namespace

TEST_F(LocalAnimation, HeldFireStartsEachShotOnlyAfterTheShootSequenceHasEnded) {
    hold(USP);
    me().firing = true;
    std::vector<int> shots;
    for (int i = 0; i < 100; ++i) {
        step();
        if (me().shotStarted) {
            shots.push_back(i);
            EXPECT_STREQ(me().weaponAnim, "shoot");
            EXPECT_STREQ(me().bodyAnim, "shoot");
            EXPECT_TRUE(me().reloading) << "no new shot while it plays";
        }
    }
    // Four frames at a rate of 3: the sequence plays its three frame steps in a quarter of a second.
    ASSERT_GE(shots.size(), 3u);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 25) << "shot " << i;
        EXPECT_LE(shots[i] - shots[i - 1], 28) << "shot " << i;
    }
    EXPECT_EQ(me().weaponModel.ammoInClip, me().weaponModel.magazineSize - int(shots.size()));
    EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceB), "ref_shoot_onehanded");
}

TEST_F(LocalAnimation, EmptyPistolReloadsByItselfAndTheEndOfTheReloadRefillsTheMagazine) {
    hold(USP);
    me().weaponModel.ammoInClip = 0;
    me().firing = true;
    step();
    EXPECT_TRUE(me().reloading);
    EXPECT_FALSE(me().shotStarted);
    EXPECT_STREQ(me().weaponAnim, "reload");
    EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceB), "ref_reload_onehanded");
    int frames = 0;
    while (me().reloading && frames < 1000) {
        step();
        ++frames;
        EXPECT_FALSE(me().shotStarted);
        // The third-person upper body follows the first-person reload.
        if (me().reloading)
            EXPECT_EQ(me().bodyModel.frameB,
                      std::trunc(9.0f * me().viewModel.frameB / float(me().viewModel.frameCountB)));
    }
    // Six frames at 10 a second stretched to the weapon's 3 s: five frame steps in 2.5 s.
    EXPECT_NEAR(frames * STEP, 2.5f, 0.05f);
    EXPECT_EQ(me().weaponModel.ammoInClip, 12);
    EXPECT_STREQ(me().bodyAnim, "aim");
    step();
    EXPECT_TRUE(me().shotStarted) << "fire goes on once the magazine is full";
}

TEST_F(LocalAnimation, ShotgunInsertsShellByShellAndFireBreaksTheReloadOff) {
    hold(XM1014);
    me().weaponModel.ammoInClip = 0;
    step();
    EXPECT_STREQ(me().weaponAnim, "start_reload");
    ASSERT_TRUE(stepUntil([&] { return me().weaponModel.ammoInClip == 2; }));
    EXPECT_STREQ(me().weaponAnim, "insert");
    ASSERT_TRUE(stepUntil([&] { return !me().reloading; }));
    EXPECT_EQ(me().weaponModel.ammoInClip, 3) << "full";

    me().weaponModel.ammoInClip = 0;
    step();
    ASSERT_TRUE(stepUntil([&] { return me().weaponModel.ammoInClip == 1; }));
    step();  // into the second shell
    me().firing = true;
    step();
    EXPECT_STREQ(me().weaponAnim, "after_reload");
    EXPECT_FALSE(me().shotStarted);
    ASSERT_TRUE(stepUntil([&] { return !me().reloading; }));
    EXPECT_EQ(me().weaponModel.ammoInClip, 1) << "the shell being inserted is not added";
}

TEST_F(LocalAnimation, GrenadeIsThrownAndAnEmptyOneShowsThePinWithoutReloading) {
    hold(GRENADE);
    me().firing = true;
    step();
    EXPECT_STREQ(me().weaponAnim, "throw");
    me().firing = false;
    ASSERT_TRUE(stepUntil([&] { return !me().reloading; }));
    EXPECT_STREQ(me().weaponAnim, "idle") << "after a throw";
    me().weaponModel.ammoInClip = 0;
    for (int i = 0; i < 300; ++i) {
        step();
        ASSERT_FALSE(me().reloading) << "a grenade never reloads";
    }
    EXPECT_EQ(me().weaponModel.ammoInClip, 0);
    EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceB), "ref_shoot_grenade") << "the aim pose";
}

TEST_F(LocalAnimation, AnEmptyC4FiredInOperatorModeIsDroppedAndTheCountStaysAtZero) {
    hold(C4);
    me().weaponModel.ammoInClip = 0;
    me().firing = true;  // the controls let an operator fire on an empty magazine
    step();
    EXPECT_TRUE(me().shotStarted);
    EXPECT_STREQ(me().weaponAnim, "drop");
    EXPECT_EQ(me().weaponModel.ammoInClip, 0);
}

TEST_F(LocalAnimation, AfterAWeaponChangeNoShotStartsUntilTheDrawHasEnded) {
    hold(USP);
    me().weaponChanged = true;
    me().firing = true;
    step();
    EXPECT_STREQ(me().weaponAnim, "draw");
    EXPECT_FALSE(me().shotStarted);
    int frames = 1;
    while (!me().shotStarted && frames < 500) {
        step();
        ++frames;
    }
    // Four frames at 10 a second: three frame steps, then the shot in the next update.
    EXPECT_NEAR(frames * STEP, 0.31f, 0.02f);
}

TEST_F(LocalAnimation, AimingHoldsTheShootPosesLastFrameAndTheLegsFollowTheirName) {
    hold(USP);
    std::strcpy(me().legsAnim, "run");
    for (int i = 0; i < 5; ++i) step();
    EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceA), "run");
    EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceB), "ref_shoot_onehanded");
    EXPECT_EQ(me().bodyModel.frameB, 4) << "the last of its five frames";
    EXPECT_GT(me().bodyModel.frameA, 0) << "the legs run";
    EXPECT_STREQ(me().weaponAnim, "idle");
    // A name the model lacks keeps a valid sequence.
    std::strcpy(me().legsAnim, "crouchrun");
    step();
    EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceA), "run");
    // A jump plays its legs forward.
    me().moveDirection = -1;
    std::strcpy(me().legsAnim, "jump");
    step();
    EXPECT_FLOAT_EQ(me().moveDirection, 1);
}

TEST_F(LocalAnimation, DeathSequenceIsChosenOnceFromThoseTheModelHasAndHoldsItsLastFrame) {
    hold(USP);
    struct row_t {
        int draw;
        const char* want;
    } rows[] = {
        {0, "gutshot"},      // "death1" drawn: the model lacks it, the next it has is "gutshot"
        {16384, "gutshot"},  // "gutshot" itself
        {23000, "back"},     // "left" drawn: the next it has is "back"
        {32767, "gutshot"},  // "forward" drawn (the largest draw): round to the list's start
    };
    for (const row_t& r : rows) {
        me().dead = true;
        me().deathChosen = false;
        me().lastLegsAnim[0] = me().lastBodyAnim[0] = 0;
        {
            fixedDraw draw(r.draw);
            step();
        }
        EXPECT_STREQ(me().deathAnim, r.want) << r.draw;
        EXPECT_STREQ(label(me().bodyModel, me().bodyModel.sequenceA), r.want);
        fixedDraw other(r.draw == 0 ? 32000 : 0);
        for (int i = 0; i < 60; ++i) step();  // past the sequence's half second
        for (int i = 0; i < 100; ++i) {
            step();
            ASSERT_EQ(std::trunc(me().bodyModel.frameA), 4) << "held on its last frame step, " << r.want;
        }
        EXPECT_STREQ(me().deathAnim, r.want) << "chosen once";
        EXPECT_TRUE(me().weaponChanged) << "the draw plays after the respawn";
    }
    me().dead = false;
    step();
    EXPECT_FALSE(me().deathChosen);
}

TEST(RandomDeathSequence, DrawsTheNineNamesAsTheCLibraryRangeGives) {
    struct row_t {
        int draw;
        const char* name;
    } rows[] = {{0, "death1"}, {4095, "death1"}, {4096, "death2"}, {16384, "gutshot"}, {32766, "right"},
                {32767, "forward"}};
    for (const row_t& r : rows) {
        setGameRandSource([&] { return r.draw; });
        EXPECT_STREQ(randomDeathSequence(), r.name) << r.draw;
    }
    setGameRandSource([] { return 0; });
    Model_MDL empty;
    EXPECT_STREQ(randomDeathSequence(&empty), "death1") << "a model without sequences keeps the drawn name";
}

TEST(RealOutfitAnimation, ShootReloadAndDeathOnTheAgtxOutfitWithTheUsp) {
    engineWithPlayers e;
    Aplayer& me = e.local();
    me.dead = false;
    me.visible = false;
    giveWeaponDataFiles(e->weaponModels, USP, "USP");
    me.selectWeapon(USP, e->weaponModels);
    me.bodyModel.attachFiles(readModelFiles("data/model/tenues/equipe1/agtx.mdl"), false);
    std::strcpy(me.bodyAnim, "aim");
    std::strcpy(me.legsAnim, "idle1");
    me.weaponModel.ammoInClip = 2;
    ASSERT_EQ(me.weaponModel.magazineSize, 12);
    auto step = [&] {
        me.animStep = STEP;
        me.advanceAnimationState(STEP);
    };
    me.firing = true;
    int shots = 0, frames = 0;
    for (; frames < 2000 && me.weaponModel.ammoInClip != 12; ++frames) {
        step();
        shots += me.shotStarted;
        if (std::strcmp(me.weaponAnim, "reload") == 0)
            EXPECT_STREQ(label(me.bodyModel, me.bodyModel.sequenceB), "ref_reload_onehanded");
    }
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(me.weaponModel.ammoInClip, 12) << "the reload refilled the magazine";
    me.firing = false;
    step();
    step();
    EXPECT_STREQ(label(me.bodyModel, me.bodyModel.sequenceB), "ref_shoot_onehanded") << "aim pose";

    me.dead = true;
    setGameRandSource([] { return 0; });
    step();
    setGameRandSource({});
    EXPECT_STREQ(label(me.bodyModel, me.bodyModel.sequenceA), "death1");
    for (int i = 0; i < 300; ++i) step();
    EXPECT_EQ(std::trunc(me.bodyModel.frameA), 23) << "the death's last frame step holds";
}
