// hit_scan_test.cpp - the hit scan against posed players: the nearest visible one in front of the wall,
// the left hand alone, headshots, the damage fall-off and the three friendly-fire rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/hit_scan.h"
#include "core/teams.h"
#include "players_fixture.h"

namespace {

// Centre of the posed hit box of the named bone, in the map.
vec3_t boxCentre(const Model_MDL& m, const char* bone) {
    // Bones are matched by exact name, and the first box tied to that bone is used. The midpoint
    // is in the bone's own space until posedHitBoxPoint carries it into the map, so the model must
    // have been posed first, as addPosed does.
    for (const studioHitBox_t& box : m.file()->hitBoxes)
        if (std::strcmp(m.file()->bones[size_t(box.bone)].name, bone) == 0) {
            float mid[3], out[3];
            for (int i = 0; i < 3; ++i) mid[i] = (box.min[i] + box.max[i]) / 2;
            m.posedHitBoxPoint(box.bone, mid, out);
            return {out[0], out[1], out[2]};
        }
    // ADD_FAILURE does not stop the test: the caller goes on with a default point, and later
    // failures may only follow from this one.
    ADD_FAILURE() << "no hit box on " << bone;
    return {};
}

// The local player is the shooter: a GIGN, index 0 in the scan's result and id 1 in the damages
// sent. Players added by addPosed follow as indices 1 and 2 with the ids 2 and 3 that the tests
// give them.
class HitScan : public ::testing::Test {
protected:
    void SetUp() override {
        files = outfitFiles("equipe1/agtx.mdl");
        e.local().team = TEAM_GIGN;
        // A count of its own, so that FriendlyFireRules can tell the shooter's deaths in a damage
        // sent back to him.
        e.local().deaths = 4;
        e.local().selectWeapon(0, e->weaponModels);  // USP: 20 down to 5 from 120 to 2000 units
    }
    // The position is set before poseBody, which places the hit boxes in the map. A test that
    // moves the player afterwards has to pose the body again.
    Aplayer* addPosed(uint32_t dpnid, int team, vec3_t at) {
        Aplayer* p = e.addPlayer(dpnid, team);
        p->bodyModel.attachFiles(files, false);
        p->position = at;
        poseBody(*p);
        return p;
    }
    // A shot from start toward target; the map's trace of it ends wallDistance along the ray.
    int shoot(const vec3_t& start, const vec3_t& target, float wallDistance) {
        // Target gives only a direction. Normalising it makes wallDistance a length in map units,
        // and the shot runs on past the target up to SHOT_RANGE.
        vec3_t d = target - start;
        vec3Normalize(d);
        return e->hitScan(start, start + d * SHOT_RANGE, start + d * wallDistance);
    }
    engineWithPlayers e;
    // A reference into e, so it stays declared after it: members are initialised in declaration
    // order.
    recordingSender& sent = e.sent;
    std::shared_ptr<studioFile_t> files;
};

}  // namespace

TEST_F(HitScan, NearestVisiblePlayerInFrontOfTheWallIsHit) {
    struct row {
        const char* name;
        bool nearVisible, nearReady, nearDead;
        float nearSideways;  // y offset of the near player off the ray
        float wall;
        int winner;  // 1 near, 2 far, -1 nobody
    };
    const row rows[] = {
        {"both in the open", true, true, false, 0, 5000, 1},
        {"wall between the two", true, true, false, 0, 450, 1},
        {"near one unseen, far one behind the wall", false, true, false, 0, 450, -1},
        {"near one unseen", false, true, false, 0, 5000, 2},
        {"near one not ready", true, false, false, 0, 5000, 2},
        {"near one dead still takes the shot", true, true, true, 0, 5000, 1},
        {"near one beside the ray", true, true, false, 60, 5000, 2},
    };
    Aplayer* nearP = addPosed(2, TEAM_TERRO, {300, 0, 0});
    Aplayer* farP = addPosed(3, TEAM_TERRO, {600, 0, 0});
    // Both players stand at y 0 in the same outfit, so a level ray through the far one's chest
    // meets the near one's too. A wall at 450 falls between them, at 300 and 600.
    const vec3_t chest = boxCentre(farP->bodyModel, "Bip01 Spine1");
    const vec3_t start(0, chest.y, chest.z);
    for (const row& r : rows) {
        nearP->visible = r.nearVisible;
        nearP->ready = r.nearReady;
        nearP->dead = r.nearDead;
        nearP->position = vec3_t(300, r.nearSideways, 0);
        poseBody(*nearP);
        // Emptied for each row, so the count of one below is this shot's alone.
        sent.clear();
        EXPECT_EQ(shoot(start, vec3_t(chest.x, chest.y, chest.z), r.wall), r.winner) << r.name;
        if (r.winner < 0) {
            EXPECT_TRUE(sent.damages.empty()) << r.name;
            continue;
        }
        ASSERT_EQ(sent.damages.size(), 1u) << r.name;
        EXPECT_EQ(sent.damageTo[0], r.winner == 1 ? 2u : 3u) << r.name;
        // USP: about 290 units deal 18 of 20, about 590 units 16.
        EXPECT_EQ(sent.damages[0].damage, r.nearDead && r.winner == 1 ? 0 : r.winner == 1 ? 18 : 16) << r.name;
    }
}

// A ray through a hand usually risks meeting other boxes, which would decide the result instead.
// Ten directions are tried until one meets the hand and nothing else.
TEST_F(HitScan, LeftHandAloneIsIgnoredRightHandAloneIsNot) {
    Aplayer* p = addPosed(2, TEAM_TERRO, {500, 0, 0});
    const vec3_t directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
                                 {0.7f, 0.7f, 0}, {-0.7f, 0.7f, 0}, {0.7f, -0.7f, 0}, {-0.7f, -0.7f, 0}};
    for (const char* hand : {"Bip01 L Hand", "Bip01 R Hand"}) {
        const vec3_t centre = boxCentre(p->bodyModel, hand);
        bool found = false;
        for (vec3_t d : directions) {
            vec3Normalize(d);
            const vec3_t from = centre - d * 300;
            // The trace runs on a copy, leaving the player's own model object to the real shot.
            Model_MDL probe = p->bodyModel;
            const std::vector<const studioBone_t*> bones = probe.traceHitBoxes(from, d);
            if (bones.size() != 1 || std::strcmp(bones[0]->name, hand) != 0) continue;
            found = true;
            sent.clear();
            // From 300 units back along d toward the centre is the very ray just probed, so the
            // scan faces the same single box.
            const int winner = shoot(from, centre, 5000);
            if (std::strcmp(hand, "Bip01 L Hand") == 0) {
                EXPECT_EQ(winner, -1);
                EXPECT_TRUE(sent.damages.empty());
            } else {
                EXPECT_EQ(winner, 1);
                EXPECT_EQ(sent.damages.size(), 1u);
            }
            break;
        }
        // Without this check the test would pass with nothing shot when no direction isolates the
        // hand.
        EXPECT_TRUE(found) << "no ray meets " << hand << " alone";
    }
}

TEST_F(HitScan, HeadshotDealsAThousandAtAnyRange) {
    Aplayer* p = addPosed(2, TEAM_TERRO, {1900, 0, 0});
    const vec3_t head = boxCentre(p->bodyModel, "Bip01 Head");
    ASSERT_EQ(shoot({0, head.y, head.z}, head, 5000), 1);
    ASSERT_EQ(sent.damages.size(), 1u);
    EXPECT_EQ(sent.damages[0].damage, HEADSHOT_DAMAGE);
    EXPECT_EQ(sent.damages[0].victimDeaths, p->deaths);

    // The same range in the chest: the fall-off's floor.
    const vec3_t chest = boxCentre(p->bodyModel, "Bip01 Spine1");
    // Starting 200 units behind the origin makes the range about 2100, past the 2000 where the
    // fall-off ends. The headshot's damage is still in the list, hence back() below.
    ASSERT_EQ(shoot({-200, chest.y, chest.z}, chest, 5000), 1);
    EXPECT_EQ(sent.damages.back().damage, 5);
}

// Fall-off bounds count 40 map units each: 3 and 50 are 120 and 2000. Halfway, at 1060, the damage
// is 20 - 7.5 = 12.5, cut to 12.
TEST(HitDamage, FallOffFromStartToEnd) {
    Model_MDL usp;
    usp.damageMax = 20, usp.damageMin = 5, usp.falloffStart = 3, usp.falloffEnd = 50;
    Model_MDL flat = usp;
    // With both bounds at 120 units the damage becomes a step: 20 at 100 units, 5 at 121.
    flat.falloffEnd = flat.falloffStart;  // a fall-off of no length divides by nothing
    struct row {
        const Model_MDL* weapon;
        float distance;
        bool headshot;
        int damage;
    };
    const row rows[] = {{&usp, 0, false, 20},    {&usp, 100, false, 20},  {&usp, 120, false, 20},
                        {&usp, 1060, false, 12}, {&usp, 2000, false, 5},  {&usp, 9000, false, 5},
                        {&usp, 9000, true, 1000}, {&flat, 100, false, 20}, {&flat, 121, false, 5}};
    for (const row& r : rows) EXPECT_EQ(shotDamage(*r.weapon, r.distance, r.headshot), r.damage) << r.distance;
}

// A team mate takes the hit in normal mode, absorbs it in friendly mode and turns it on the
// shooter in self mode. An enemy in his place is hit the same way in all three.
TEST_F(HitScan, FriendlyFireRules) {
    struct row {
        int mode, mateTeam;
        int winner;      // 1 the mate, 0 the shooter, -1 nobody
        uint32_t sentTo;  // 0: nothing sent
        bool teamHit;
    };
    const row rows[] = {
        {DAMAGE_NORMAL, TEAM_GIGN, 1, 2, true},   {DAMAGE_FRIENDLY, TEAM_GIGN, -1, 0, false},
        {DAMAGE_SELF, TEAM_GIGN, 0, 1, false},    {DAMAGE_FRIENDLY, TEAM_TERRO, 1, 2, false},
        {DAMAGE_SELF, TEAM_TERRO, 1, 2, false},   {DAMAGE_NORMAL, TEAM_TERRO, 1, 2, false},
    };
    Aplayer* mate = addPosed(2, TEAM_GIGN, {300, 0, 0});
    Aplayer* behind = addPosed(3, TEAM_TERRO, {600, 0, 0});
    const vec3_t chest = boxCentre(behind->bodyModel, "Bip01 Spine1");
    for (const row& r : rows) {
        e->damageMode = r.mode;
        mate->team = r.mateTeam;
        sent.clear();
        // Cleared so that a point left by an earlier row cannot satisfy the self-damage check,
        // which wants the mate's hit point copied to the shooter.
        std::memset(e.local().bodyModel.hitPoint, 0, sizeof e.local().bodyModel.hitPoint);
        EXPECT_EQ(shoot({0, chest.y, chest.z}, chest, 5000), r.winner) << r.mode << " " << r.mateTeam;
        // teamHit outlives a shot: the first row leaves it true and the second expects false, so a
        // scan has to reset it.
        EXPECT_EQ(teamHit, r.teamHit) << r.mode << " " << r.mateTeam;
        if (r.sentTo == 0) {
            EXPECT_TRUE(sent.damages.empty()) << "the mate absorbs the shot: nothing behind him is hit";
            continue;
        }
        ASSERT_EQ(sent.damages.size(), 1u) << r.mode << " " << r.mateTeam;
        EXPECT_EQ(sent.damageTo[0], r.sentTo);
        EXPECT_EQ(sent.damages[0].victimDeaths, r.sentTo == 1 ? 4 : mate->deaths);
        if (r.winner == 0) EXPECT_FLOAT_EQ(e.local().bodyModel.hitPoint[0], mate->bodyModel.hitPoint[0]);
    }
}

// The same 40 units apply: 2 and 10 are 80 and 400. At 240, halfway, 99 falls to 49.5, kept as a
// fraction unlike a shot's damage; beyond the end it stays at min.
TEST(HitDamage, ExplosionFallOff) {
    struct row {
        float distance, start, end, min, max, damage;
    };
    const row rows[] = {
        {0, 2, 10, 0, 99, 99},     {80, 2, 10, 0, 99, 99},   {240, 2, 10, 0, 99, 49.5f},
        {400, 2, 10, 0, 99, 0},    {401, 2, 10, 5, 99, 5},   {5000, 2, 10, 5, 99, 5},
        {80, 2, 2, 5, 99, 99},     {81, 2, 2, 5, 99, 5},  // a fall-off of no length
    };
    for (const row& r : rows)
        EXPECT_FLOAT_EQ(explosionDamage(r.distance, r.start, r.end, r.min, r.max), r.damage) << r.distance;
}
