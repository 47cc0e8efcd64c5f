// damage_rules_test.cpp - damage, death, frags, the team-kill penalty and the followed player on a fake session.
#include <cmath>
#include <cstring>

#include "core/damage.h"

#include "core/hit_scan.h"
#include "core/random.h"
#include "netgame_fixture.h"

namespace {

netDamage_t damageTo(uint32_t victim, int damage, int deaths = 0) {
    netDamage_t d;
    d.victimId = int32_t(victim);
    d.damage = uint16_t(damage);
    d.victimDeaths = uint16_t(deaths);
    return d;
}

class damageRules : public fakeSessionGame {
protected:
    damageRules() {
        addPlayer(2, "tireur", 1).position = vec3_t(100, 0, 0);
        setGameRandSource([] { return 0; });  // the follow target: a scan, never the local player at once
    }
    ~damageRules() override { setGameRandSource({}); }
};

}  // namespace

TEST_F(damageRules, healthFollowsOperatorModeCountdownAndHeadshotRule) {
    struct row_t {
        const char* what;
        bool operatorMode, ctf;
        int roundPhase;
        bool headshotOnly;
        int damage, healthAfter;
        bool deathSent;
    } rows[] = {
        {"body shot", false, false, 0, false, 30, 70, false},
        {"lethal body shot", false, false, 0, false, 150, 0, true},
        {"operator mode takes nothing", true, false, 0, false, 150, 100, false},
        {"capture the flag countdown", false, true, 1, false, 150, 100, false},
        {"capture the flag once the round runs", false, true, 0, false, 40, 60, false},
        {"headshots only: a body shot deals nothing", false, false, 0, true, 99, 100, false},
        {"headshots only: a headshot still kills", false, false, 0, true, 1000, 0, true},
    };
    for (const row_t& r : rows) {
        local().health = 100;
        local().dead = false;
        local().deaths = 0;
        sender.sent.clear();
        e->operatorMode = r.operatorMode;
        e->modeCtf = r.ctf;
        e->roundPhase = r.roundPhase;
        e->headshotOnly = r.headshotOnly;
        receive(2, damageTo(1, r.damage));
        EXPECT_EQ(local().health, r.healthAfter) << r.what;
        EXPECT_EQ(sender.ofKind(NETMSG_DEATH).size(), r.deathSent ? 1u : 0u) << r.what;
        EXPECT_EQ(local().dead, r.deathSent) << r.what;
    }
}

TEST_F(damageRules, lethalDamageAnnouncesTheKillerAndStartsTheLocalDeath) {
    e->modeCtf = true;
    receive(2, damageTo(1, 1000));
    const auto deaths = sender.ofKind(NETMSG_DEATH);
    ASSERT_EQ(deaths.size(), 1u);
    netDeath_t d;
    ASSERT_EQ(decodeNetMessage(deaths[0].bytes.data(), deaths[0].bytes.size(), d), NET_ACCEPTED);
    EXPECT_EQ(d.killerId, 2);
    EXPECT_EQ(d.damage, 1000.0f);
    EXPECT_EQ(deaths[0].to, SESSION_ID_ALL_PLAYERS);
    EXPECT_FLOAT_EQ(e->respawnDelay, 5.0f);  // capture the flag
    // Pushed away from the shooter (who stands on +x), upwards.
    EXPECT_LT(local().velocity.x, 0);
    EXPECT_FLOAT_EQ(local().velocity.z, 1);
    // A second lethal hit on the dead player announces nothing more.
    receive(2, damageTo(1, 1000));
    EXPECT_EQ(sender.ofKind(NETMSG_DEATH).size(), 1u);
}

TEST_F(damageRules, shooterStandingAtTheVictimsPointPushesNothing) {
    player(2).position = local().position = vec3_t(40, 50, 60);
    receive(2, damageTo(1, 30));
    EXPECT_EQ(local().health, 70);
    EXPECT_FLOAT_EQ(vec3Length(local().knockback), 0);
    receive(2, damageTo(1, 1000));
    ASSERT_TRUE(local().dead);
    EXPECT_FLOAT_EQ(vec3Length(local().velocity), 0) << "no direction, no death push";
    // Straight above, the push is the formula's: upwards only.
    local().dead = false;
    local().health = 100;
    player(2).position = vec3_t(40, 50, 200);
    receive(2, damageTo(1, 1000, local().deaths));
    EXPECT_FLOAT_EQ(local().velocity.x, 0);
    EXPECT_FLOAT_EQ(local().velocity.z, 1);
}

TEST(damageIndicator, AngleOfTheHorizontalDirectionToTheSource) {
    const float pi = float(M_PI);
    struct row_t {
        vec3_t source;
        float angle;
    } rows[] = {
        {{10, 0, 0}, 0},            // ahead on +x
        {{0, 10, 0}, pi / 2},       // +y
        {{0, -10, 5}, -pi / 2},     // -y: negative
        {{-10, 0, 0}, pi},
        {{3, 3, -40}, pi / 4},      // height does not count
        {{0, 0, 80}, 0},            // straight above: no horizontal direction
        {{0, 0, 0}, 0},             // at the victim's point
    };
    for (const row_t& r : rows)
        EXPECT_NEAR(damageIndicatorAngle(vec3_t(0, 0, 0), r.source), r.angle, 1e-5)
            << r.source.x << " " << r.source.y << " " << r.source.z;
    EXPECT_NEAR(damageIndicatorAngle(vec3_t(100, 100, 0), vec3_t(100, 90, 0)), -pi / 2, 1e-5);
}

TEST_F(damageRules, damageForAnotherLifeOrAnotherPlayerChangesNothing) {
    local().deaths = 3;
    receive(2, damageTo(1, 50, 2));  // the shooter saw an earlier life
    receive(2, damageTo(9, 50, 3));  // nobody has that id
    EXPECT_EQ(local().health, 100);
    receive(2, damageTo(1, 50, 3));
    EXPECT_EQ(local().health, 50);
    EXPECT_NEAR(local().knockback.x, -40, 0.01);  // away from the shooter
}

// The victim counts its death at once: the leave report and the scoreboard show it, and a hit the
// shooter aimed at the life that ended is dropped once the player is back.
TEST_F(damageRules, aKillCountsTheVictimsDeathAndDamageForThatLifeNoLongerApplies) {
    receive(2, damageTo(1, 150));
    ASSERT_TRUE(local().dead);
    EXPECT_EQ(local().deaths, 1);
    receive(2, damageTo(1, 150));  // the same life again: already dead, not counted twice
    EXPECT_EQ(local().deaths, 1);
    local().dead = false;  // respawned
    local().health = 100;
    receive(2, damageTo(1, 50, 0));
    EXPECT_EQ(local().health, 100) << "meant for the life that ended";
    receive(2, damageTo(1, 50, 1));
    EXPECT_EQ(local().health, 50);
}

TEST_F(damageRules, killerCountsTheFragOrTheTeamKillPenalty) {
    struct row_t {
        const char* what;
        int damageMode;
        bool duel, ctf, sniper, team, teamHitFlag;
        int fragDelta;
    } rows[] = {
        {"enemy kill", DAMAGE_NORMAL, false, false, false, false, false, 1},
        {"team-mate in duel", DAMAGE_NORMAL, true, false, false, false, true, -1},
        {"team-mate in capture the flag", DAMAGE_NORMAL, false, true, false, false, true, -1},
        {"team-mate in sniper mode", DAMAGE_NORMAL, false, false, true, false, true, -1},
        {"team-mate in team mode counts as a kill", DAMAGE_NORMAL, false, false, false, true, true, 1},
        {"team-mate under friendly fire counts as a kill", DAMAGE_FRIENDLY, true, false, false, false, true, 1},
    };
    for (const row_t& r : rows) {
        e->localFrags = 5;
        e->mainChatBox->clear();
        sender.sent.clear();
        e->damageMode = r.damageMode;
        e->modeDuel = r.duel;
        e->modeCtf = r.ctf;
        e->modeSniper = r.sniper;
        e->modeTeam = r.team;
        teamHit = r.teamHitFlag;
        player(2).dead = false;
        netDeath_t d{50, 1};
        receive(2, d);  // the victim announces its death; the local player killed it
        EXPECT_EQ(e->localFrags.load(), 5 + r.fragDelta) << r.what;
        EXPECT_EQ(local().frags, 5 + r.fragDelta) << r.what;
        const auto scores = sender.ofKind(NETMSG_SCORE);
        ASSERT_EQ(scores.size(), 1u) << r.what;
        netScore_t s;
        ASSERT_EQ(decodeNetMessage(scores[0].bytes.data(), scores[0].bytes.size(), s), NET_ACCEPTED);
        EXPECT_EQ(s.frags, 5 + r.fragDelta) << r.what;
        const auto lines = texts(e->mainChatBox);
        EXPECT_EQ(lines.size(), r.fragDelta < 0 ? 1u : 0u) << r.what;
        if (r.fragDelta < 0) EXPECT_EQ(lines[0], "C'est pas bien de tuer ses coll\xe8gues !");
        EXPECT_TRUE(player(2).dead) << r.what;
    }
    teamHit = false;
}

TEST_F(damageRules, killFeedNamesKillerAndVictimOrOnlyTheDead) {
    addPlayer(3, "autre", 0);
    struct row_t {
        uint32_t victim;
        netDeath_t record;
        const char* line;
        int colour;
    } rows[] = {
        {3, {1000.0f, 2}, "tireur a tu\xe9 autre (headshot)", 1},
        {3, {40.0f, 1}, "moi a tu\xe9 autre ", 0},
        {3, {40.0f, 3}, "autre est mort", CCHAT_GREEN},   // killed itself
        {3, {40.0f, 77}, "autre est mort", CCHAT_GREEN},  // killer unknown
    };
    for (const row_t& r : rows) {
        e->feedChatBox->clear();
        receive(r.victim, r.record);
        ASSERT_EQ(texts(e->feedChatBox).size(), 1u) << r.line;
        EXPECT_EQ(texts(e->feedChatBox)[0], r.line);
        EXPECT_EQ(colours(e->feedChatBox)[0], r.colour) << r.line;
    }
    // A suicide changes no frags.
    e->localFrags = 0;
    receive(1, netDeath_t{40.0f, 1});
    EXPECT_EQ(e->localFrags.load(), 0);
    EXPECT_TRUE(local().dead);
}

TEST_F(damageRules, followedPlayerIsTheLastLivingTeamMateOrTheLocalPlayer) {
    addPlayer(3, "ami", 0);
    addPlayer(4, "ami2", 0);
    addPlayer(5, "ennemi", 1);
    local().dead = true;
    EXPECT_EQ(e->pickFollowTarget(), 4u);
    player(4).dead = true;
    EXPECT_EQ(e->pickFollowTarget(), 3u);
    player(3).dead = true;
    EXPECT_EQ(e->pickFollowTarget(), 1u);  // no living team-mate: the local player itself
    player(4).dead = false;
    setGameRandSource([] { return 20000; });  // the draw that keeps the camera on the local player
    EXPECT_EQ(e->pickFollowTarget(), 1u);
}

TEST_F(damageRules, cameraMovesOffAKilledOrLeavingFollowedPlayer) {
    addPlayer(3, "ami", 0);
    addPlayer(4, "ami2", 0);
    local().dead = true;
    e->followDpnid = 4;
    receive(4, netDeath_t{40.0f, 2});
    EXPECT_EQ(e->followDpnid, 3u);
    sessionMsgDestroyPlayer_t leave{3, nullptr, SESSION_DESTROY_NORMAL};
    handleDplayMessage(e.get(), SESSION_MSG_DESTROY_PLAYER, &leave);
    EXPECT_EQ(e->followDpnid, 1u);
    EXPECT_EQ(e->playerCount.load(), 3);
}

TEST_F(damageRules, localDeathsSetTheirRespawnDelayAndTheRoundOrFlag) {
    struct row_t {
        const char* what;
        void (Engine::*death)();
        bool ctf, duel;
        float delay;
        int roundPhase;
        float velocityAfter;  // a kill keeps the death push its caller gives
        int deathsAdded;      // a suicide counts at its key, a team change not at all
    } rows[] = {
        {"killed", &Engine::onLocalPlayerKilled, false, false, 1.0f, 0, 5, 1},
        {"killed in capture the flag", &Engine::onLocalPlayerKilled, true, false, 5.0f, 0, 5, 1},
        {"team change", &Engine::killLocalPlayerForTeamChange, false, false, 1.0f, 0, 0, 0},
        {"team change in capture the flag", &Engine::killLocalPlayerForTeamChange, true, false, 7.0f, 0, 0, 0},
        {"suicide", &Engine::killLocalPlayer, false, false, 5.0f, 0, 0, 0},
        {"suicide in a duel ends the round", &Engine::killLocalPlayer, false, true, 5.0f, -2, 0, 0},
    };
    for (const row_t& r : rows) {
        const int deathsBefore = local().deaths;
        local().dead = false;
        local().velocity = vec3_t(5, 5, 5);
        e->modeCtf = r.ctf;
        e->modeDuel = r.duel;
        e->roundPhase = 0;
        e->respawnDelay = 0;
        // The death draws whom the camera follows once the player is dead: by then the wait is set, so
        // that no frame can see the player dead with no wait and respawn it at once.
        float delaySeenDead = -1;
        setGameRandSource([&] {
            if (local().dead) delaySeenDead = e->respawnDelay;
            return 0;
        });
        (e.get()->*r.death)();
        EXPECT_FLOAT_EQ(delaySeenDead, r.delay) << r.what;
        EXPECT_TRUE(local().dead) << r.what;
        EXPECT_FLOAT_EQ(local().velocity.x, r.velocityAfter) << r.what;
        EXPECT_FLOAT_EQ(e->respawnDelay, r.delay) << r.what;
        EXPECT_EQ(e->roundPhase, r.roundPhase) << r.what;
        EXPECT_EQ(local().deaths - deathsBefore, r.deathsAdded) << r.what;
    }
}
