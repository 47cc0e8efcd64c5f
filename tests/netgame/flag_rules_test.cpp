// flag_rules_test.cpp - capture the flag and duel rounds on a fake session: taking, carrying and scoring,
// flags going home, the game-event and flag-sync receivers, the host's sync and the duel wins.
#include <string>

#include "core/flag.h"
#include "core/game_events.h"
#include "core/teams.h"
#include "netgame_fixture.h"
#include "platform/clock.h"

namespace {

// The map's four places, as a loaded capture-the-flag map would give them.
const vec3_t gignFlagHome(0, 0, 36), terroFlagHome(1000, 0, 36), gignBase(0, 300, 36), terroBase(1000, 300, 36);

// The local player "moi" (id 1, GIGN) hosts; "allie" (2) is GIGN, "terro" (3) TERRO.
class flagGame : public fakeSessionGame {
protected:
    // The two arrays are filled by index, so their order must match the object constants: GIGN
    // flag, TERRO flag, GIGN base, TERRO base. Swapping two entries would give a flag the wrong
    // team and home without any error here.
    flagGame() {
        engine = e.get();
        addPlayer(2, "allie", TEAM_GIGN);
        addPlayer(3, "terro", TEAM_TERRO).position = vec3_t(500, 500, 36);
        e->modeCtf = true;
        e->isHost = true;
        e->roundPhase = 2;
        const vec3_t homes[FLAG_OBJECT_COUNT] = {gignFlagHome, terroFlagHome, gignBase, terroBase};
        const int teams[FLAG_OBJECT_COUNT] = {TEAM_GIGN, TEAM_TERRO, TEAM_GIGN, TEAM_TERRO};
        for (int i = 0; i < FLAG_OBJECT_COUNT; ++i) {
            e->flags[i].team = teams[i];
            // Home and current position start equal. A test that checks a flag going home must
            // therefore move it away first, or the check would pass without any move.
            e->flags[i].home = e->flags[i].position = homes[i];
        }
        // The lambda holds this fixture's address, so it has to be removed before the fixture is
        // gone. It stores names in the order the sounds are played, which lets tests compare whole
        // sequences.
        gameEventSoundWatcher = [this](const snSound& s) { heard.push_back(nameOf(s)); };
    }
    // This body runs before the base fixture is torn down, so the sound hook and the global engine
    // pointer are released while the engine they refer to still exists.
    ~flagGame() override {
        gameEventSoundWatcher = {};
        engine = nullptr;
    }

    // A sound is recognised by its address, not its content: it must be the very object held in a
    // flag or in the engine's slot table. A copy would match nothing and give "?". A slot sound
    // gives its index, for example "slot 36".
    std::string nameOf(const snSound& s) const {
        const char* const flagNames[2] = {"GIGN", "TERRO"};
        for (int i : {FLAG_GIGN, FLAG_TERRO}) {
            const AFlag& f = e->flags[i];
            if (&s == &f.takeSound) return std::string("take ") + flagNames[i];
            if (&s == &f.returnSound) return std::string("return ") + flagNames[i];
            if (&s == &f.scoreSound) return std::string("score ") + flagNames[i];
        }
        for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot)
            if (&s == &e->sounds[slot]) return "slot " + std::to_string(slot);
        return "?";
    }
    // The game events the game sent, in order.
    std::vector<int> sentEvents() const {
        // A record that fails to decode is left out, so a badly encoded event shows up in a test
        // as a missing code.
        std::vector<int> out;
        for (const sentRecord_t& r : sender.ofKind(NETMSG_GAMEEVENT)) {
            netGameEvent_t m;
            if (decodeNetMessage(r.bytes.data(), r.bytes.size(), m) == NET_ACCEPTED) out.push_back(m.code);
        }
        return out;
    }
    // Empties what has been recorded so far: sent records, sounds and chat lines. Flags, scores
    // and the round phase stay as they are, so a test with several steps carries them forward and
    // must reset them itself where a row needs it.
    void clearAll() {
        sender.sent.clear();
        heard.clear();
        e->mainChatBox->clear();
    }
    // A departure is a session message and not a game record, so it goes straight to the session
    // handler instead of through receive().
    void leave(uint32_t id) {
        sessionMsgDestroyPlayer_t m{id, nullptr, SESSION_DESTROY_NORMAL};
        handleDplayMessage(e.get(), SESSION_MSG_DESTROY_PLAYER, &m);
    }
    AFlag& gignFlag() { return e->flags[FLAG_GIGN]; }
    AFlag& terroFlag() { return e->flags[FLAG_TERRO]; }

    std::vector<std::string> heard;
};

// The checks do not stop at the first difference, so a failure reports each wrong coordinate along
// with the caller's label.
void expectAt(const vec3_t& got, const vec3_t& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

}  // namespace

// Carrier 0 means the flag is free. The limit is strict: 29 units takes the flag, 30 does not. A
// refused attempt must leave the carrier as it was, and stay silent.
TEST_F(flagGame, aFlagIsTakenOnlyByTheOtherTeamWithinThirtyUnitsWhileFree) {
    struct row_t {
        const char* what;
        int team;
        float distance;
        int carrier;
        bool taken;
    } rows[] = {
        {"GIGN on its own flag", TEAM_GIGN, 0, 0, false},
        {"TERRO at 29 units", TEAM_TERRO, 29, 0, true},
        {"TERRO at 30 units", TEAM_TERRO, 30, 0, false},
        {"TERRO on a flag another player carries", TEAM_TERRO, 0, 5, false},
    };
    for (const row_t& r : rows) {
        AFlag& f = gignFlag();
        // Set again for each row, because the successful take at 29 units leaves player 7 as
        // carrier and the 30-unit row would then be refused for the wrong reason.
        f.carrier = r.carrier;
        heard.clear();
        const vec3_t at = f.position + vec3_t(0, r.distance, 0);
        EXPECT_EQ(f.tryTake(7, at.x, at.y, at.z, r.team), r.taken) << r.what;
        EXPECT_EQ(f.carrier, r.taken ? 7 : r.carrier) << r.what;
        EXPECT_EQ(heard, r.taken ? std::vector<std::string>{"take GIGN"} : std::vector<std::string>{}) << r.what;
    }
}

// The team rule is the reverse of taking: a base answers to its own team, while a flag is taken by
// the other one. The distance limit is the same strict 30 units.
TEST_F(flagGame, aBaseIsReachedByItsOwnTeamBelowThirtyUnitsOfItsHome) {
    const AFlag& base = e->flags[BASE_GIGN];
    EXPECT_TRUE(base.isAtBase(gignBase + vec3_t(29, 0, 0), TEAM_GIGN));
    EXPECT_FALSE(base.isAtBase(gignBase + vec3_t(30, 0, 0), TEAM_GIGN));
    EXPECT_FALSE(base.isAtBase(gignBase, TEAM_TERRO));
}

TEST(flagModel, aSequencePastTheModelsPlaysTheFirstAndANegativeOneTheLast) {
    // Each row is the requested sequence, the model's sequence count and the expected result. With
    // 3 sequences, 3 and 9 fall back to 0 and -1 becomes 2. With a count of 0 the answer is 0 even
    // for -1, so the result is not negative.
    const int rows[][3] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {9, 3, 0}, {-1, 3, 2}, {-1, 0, 0}, {0, 0, 0}};
    for (const auto& r : rows) EXPECT_EQ(flagSequenceFor(r[0], r[1]), r[2]) << r[0] << " of " << r[1];
}

TEST_F(flagGame, theLivingLocalPlayerTakesCarriesAndScoresAtItsOwnBase) {
    Aplayer& me = local();
    // Ten units from the flag's home is inside the 30-unit limit, so a single call both takes the
    // flag and lifts it above the player.
    me.position = terroFlagHome + vec3_t(10, 0, 0);
    e->takeAndCaptureFlags();
    EXPECT_EQ(sentEvents(), std::vector<int>{GAMEEVENT_FLAG_TAKEN});
    EXPECT_EQ(terroFlag().carrier, 1);
    expectAt(terroFlag().position, me.position + vec3_t(0, 0, 60), "carried 60 units above");
    EXPECT_EQ(heard, std::vector<std::string>{"take TERRO"});

    clearAll();
    // Twenty units from the base is close enough to score, and the flag is still carried from the
    // first step.
    me.position = gignBase + vec3_t(0, 20, 0);
    e->takeAndCaptureFlags();
    EXPECT_EQ(sentEvents(), std::vector<int>{GAMEEVENT_FLAG_SCORED});
    EXPECT_EQ(heard, std::vector<std::string>{"score TERRO"});
    // The scorer's own round phase drops to 0 at once, before its event comes back. The captures
    // and the score are checked after the echo and must be exactly 1, so counting at both moments
    // would fail.
    EXPECT_EQ(int(e->roundPhase), 0);
    // The scorer's own event comes back through the session: the score and the new round.
    receive(1, netGameEvent_t{GAMEEVENT_FLAG_SCORED});
    EXPECT_EQ(me.captures, 1);
    EXPECT_EQ(e->scoreGign, 1);
    EXPECT_EQ(e->scoreTerro, 0);
    EXPECT_EQ(terroFlag().carrier, 0);
    expectAt(terroFlag().position, terroFlagHome, "home after the capture");
}

TEST_F(flagGame, aDeadPlayerOnTheEnemyFlagDoesNotTakeIt) {
    local().dead = true;
    local().position = terroFlagHome;
    e->takeAndCaptureFlags();
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_EQ(terroFlag().carrier, 0);
    // Nor does a dead TERRO player standing on the GIGN flag (the corpse would take it back at once).
    Aplayer& them = player(3);
    // Makes player 3 the local one. The flag on the record, the index and the session id have to
    // agree; the index is 2 because "terro" was added third, after "moi" and "allie".
    them.dead = true;
    them.isLocal = true;
    local().isLocal = false;
    e->localIndex = 2;
    e->localDpnid = 3;
    them.position = gignFlagHome;
    e->takeAndCaptureFlags();
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_EQ(gignFlag().carrier, 0);
}

TEST_F(flagGame, aFlagFloatsOverItsRemoteCarrierAndAFlagWithoutOneStaysHome) {
    // The event sets the carrier, and the next call moves the flag: from the carrier at (500, 500,
    // 36) to (500, 500, 96).
    receive(3, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
    e->takeAndCaptureFlags();
    expectAt(gignFlag().position, player(3).position + vec3_t(0, 0, 60), "over the TERRO carrier");
    expectAt(terroFlag().position, terroFlagHome, "the free flag");
}

TEST_F(flagGame, takenAndScoredEventsAnnounceThePlayerAndSound) {
    // The event names no flag. The receiver works it out from the sender's team: a TERRO player
    // has taken the GIGN flag, a GIGN player the TERRO one.
    receive(3, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
    EXPECT_EQ(gignFlag().carrier, 3);
    EXPECT_EQ(texts(e->mainChatBox), (std::vector<std::string>{"TERRO terro", "a capture le flag des GIGN"}));
    EXPECT_EQ(heard, std::vector<std::string>{"take GIGN"});
    clearAll();
    receive(2, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
    EXPECT_EQ(terroFlag().carrier, 2);
    EXPECT_EQ(texts(e->mainChatBox), (std::vector<std::string>{"GIGN allie", "a capture le flag des TERRO"}));

    clearAll();
    // Moved off its home so that the position check after the capture proves a real return.
    gignFlag().position = vec3_t(5, 5, 5);
    e->roundPhase = 2;
    receive(3, netGameEvent_t{GAMEEVENT_FLAG_SCORED});
    EXPECT_EQ(player(3).captures, 1);
    EXPECT_EQ(e->scoreTerro, 1);
    EXPECT_EQ(e->scoreGign, 0);
    EXPECT_EQ(int(e->roundPhase), 0);
    EXPECT_EQ(texts(e->mainChatBox),
              (std::vector<std::string>{"TERRO terro", "MARQUE pour les TERRO", "NOUVELLE PARTIE"}));
    // The order matters: first the score sound of the captured flag, then the return sounds of
    // both flags as the new round puts them back, including the TERRO flag.
    EXPECT_EQ(heard, (std::vector<std::string>{"score GIGN", "return GIGN", "return TERRO"}));
    EXPECT_EQ(gignFlag().carrier, 0);
    EXPECT_EQ(terroFlag().carrier, 0);
    expectAt(gignFlag().position, gignFlagHome, "new round");
    expectAt(e->flags[BASE_TERRO].position, terroBase, "new round");
}

TEST_F(flagGame, eventsThatAreNoCaptureOrFromNoReadyPlayerChangeNothing) {
    Aplayer& absent = addPlayer(4, "absent", TEAM_TERRO);
    // This player has a record but is not ready, whereas id 7 below is known to the session and
    // has no record. The two cases fail at different lookups, and both must leave the game
    // untouched.
    absent.ready = false;
    contexts[7] = makePlayerContext(7, "fantome", 7);  // in the session, no record
    struct row_t {
        const char* what;
        uint32_t from;
        int code;
    } rows[] = {
        {"a TERRO win in capture the flag", 3, GAMEEVENT_TERRO_WINS},
        {"a GIGN win in capture the flag", 1, GAMEEVENT_GIGN_WINS},
        {"a sender without a record", 7, GAMEEVENT_FLAG_SCORED},
        {"a sender not ready", 4, GAMEEVENT_FLAG_TAKEN},
    };
    for (const row_t& r : rows) {
        clearAll();
        receive(r.from, netGameEvent_t{r.code});
        EXPECT_EQ(e->scoreGign + e->scoreTerro, 0) << r.what;
        EXPECT_EQ(gignFlag().carrier + terroFlag().carrier, 0) << r.what;
        EXPECT_EQ(int(e->roundPhase), 2) << r.what;
        EXPECT_TRUE(texts(e->mainChatBox).empty()) << r.what;
        EXPECT_TRUE(heard.empty()) << r.what;
    }
    // Codes outside 0..4 never reach the game: refused by the record's check, and by the receiver.
    receive(3, std::vector<uint8_t>{NETMSG_GAMEEVENT, 0, 0, 0, 5, 0, 0, 0});
    // Calling the receiver directly skips decoding, so its own range check is what has to stop a
    // negative code and one far above the range.
    onNetGameEvent(*e, 3, netGameEvent_t{-1});
    onNetGameEvent(*e, 3, netGameEvent_t{1 << 20});
    EXPECT_EQ(e->scoreGign + e->scoreTerro, 0);
    EXPECT_TRUE(texts(e->mainChatBox).empty());
}

TEST_F(flagGame, onlyTheHostAnswersASyncRequestWithCarriersAndScores) {
    // The four values in the sync are 3, 0, 4 and 2, all different, so two swapped fields would be
    // noticed.
    gignFlag().carrier = 3;
    e->scoreGign = 4;
    e->scoreTerro = 2;
    receive(2, netGameEvent_t{GAMEEVENT_SYNC_REQUEST});
    const auto syncs = sender.ofKind(NETMSG_FLAGSYNC);
    ASSERT_EQ(syncs.size(), 1u);
    netFlagSync_t s;
    ASSERT_EQ(decodeNetMessage(syncs[0].bytes.data(), syncs[0].bytes.size(), s), NET_ACCEPTED);
    EXPECT_EQ(s.gignCarrier, 3);
    EXPECT_EQ(s.terroCarrier, 0);
    EXPECT_EQ(s.scoreGign, 4);
    EXPECT_EQ(s.scoreTerro, 2);
    EXPECT_EQ(syncs[0].to, SESSION_ID_ALL_PLAYERS);

    clearAll();
    // The same request to a player who is not the host must produce no record of any kind, or
    // several players would answer one request.
    e->isHost = false;
    receive(2, netGameEvent_t{GAMEEVENT_SYNC_REQUEST});
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(heard.empty());
}

TEST_F(flagGame, aHostsSyncAdoptsCarriersAndScores) {
    // The sound follows a change of carrier after an unknown id has been turned into 0. So 3 to 42
    // ends at 0 and sounds, while 0 to 42 stays at 0 and is silent. Chat lines appear just when
    // the new carrier is a player in the game.
    struct row_t {
        const char* what;
        int before, named;
        int after;
        bool sound;
        std::vector<std::string> lines;
    } rows[] = {
        {"no new carrier", 3, 3, 3, false, {}},
        {"a new carrier in the game", 0, 3, 3, true, {"TERRO terro", "a capture le flag des COUNTER"}},
        {"carrier 0: back to none", 3, 0, 0, true, {}},
        {"a carrier not in the game: the flag goes home", 3, 42, 0, true, {}},
        {"a carrier not in the game, flag already home", 0, 42, 0, false, {}},
    };
    for (const row_t& r : rows) {
        clearAll();
        gignFlag().carrier = r.before;
        terroFlag().carrier = 0;
        // The fields are GIGN flag carrier, TERRO flag carrier, GIGN score and TERRO score. The
        // scores are adopted in each row, even when the carrier named is unknown.
        receive(1, netFlagSync_t{r.named, 0, 7, 5});
        EXPECT_EQ(gignFlag().carrier, r.after) << r.what;
        EXPECT_EQ(terroFlag().carrier, 0) << r.what;
        EXPECT_EQ(heard, r.sound ? std::vector<std::string>{"take GIGN"} : std::vector<std::string>{}) << r.what;
        EXPECT_EQ(texts(e->mainChatBox), r.lines) << r.what;
        EXPECT_EQ(e->scoreGign, 7) << r.what;
        EXPECT_EQ(e->scoreTerro, 5) << r.what;
    }
    clearAll();
    receive(1, netFlagSync_t{0, 2, 7, 5});
    EXPECT_EQ(terroFlag().carrier, 2);
    EXPECT_EQ(texts(e->mainChatBox), (std::vector<std::string>{"GIGN allie", "a capture le flag des TERRO"}));
}

TEST_F(flagGame, aLateJoinerAsksForTheSyncAndAdoptsTheHostsFlags) {
    e->isHost = false;
    e->hostDpnid = 2;
    e->roundPhase = 0;
    terroFlag().carrier = 9;  // left over from before the join
    // In phase 0 the countdown clears the stale carrier, asks for the sync and moves to phase 1.
    // The clearing has to come before the host's answer, or it would wipe what the host sent.
    e->runRoundCountdown();
    EXPECT_EQ(sentEvents(), std::vector<int>{GAMEEVENT_SYNC_REQUEST});
    EXPECT_EQ(terroFlag().carrier, 0);
    EXPECT_EQ(int(e->roundPhase), 1);
    receive(2, netFlagSync_t{3, 0, 1, 2});
    EXPECT_EQ(gignFlag().carrier, 3);
    EXPECT_EQ(e->scoreGign, 1);
    EXPECT_EQ(e->scoreTerro, 2);
    // A second pass in phase 1 must not reset the flags again. If it did, the carrier just adopted
    // would be lost and the flag would be at home instead of above player 3.
    e->runRoundCountdown();
    e->takeAndCaptureFlags();
    expectAt(gignFlag().position, player(3).position + vec3_t(0, 0, 60), "over the carrier the host named");
}

TEST_F(flagGame, aCarrierWhoDiesOrLeavesSendsTheFlagHomeOnce) {
    // A remote carrier killed: its death record, then its departure.
    receive(3, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
    // Away from home, so that the final position check can tell a returned flag from one that was
    // not moved.
    gignFlag().position = vec3_t(400, 400, 96);
    clearAll();
    netDeath_t death;
    death.killerId = 1;
    // The death frees the flag, so the departure that follows finds no carrier and must not
    // announce or sound the return a second time.
    receive(3, death);
    leave(3);
    const std::vector<std::string> once = {"-->Le Flag des COUNTER est replace"};
    std::vector<std::string> shown;
    // Deaths and departures may write other lines to the same box, so just the lines that start
    // with "-->" are kept and counted.
    for (const std::string& t : texts(e->mainChatBox))
        if (t.rfind("-->", 0) == 0) shown.push_back(t);
    EXPECT_EQ(shown, once);
    EXPECT_EQ(heard, std::vector<std::string>{"return GIGN"});
    EXPECT_EQ(gignFlag().carrier, 0);
    expectAt(gignFlag().position, gignFlagHome, "home after the carrier's death");

    // A carrier who leaves without dying.
    receive(2, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
    clearAll();
    leave(2);
    EXPECT_EQ(texts(e->mainChatBox).back(), "-->Le Flag des TERRO est replace");
    EXPECT_EQ(heard, std::vector<std::string>{"return TERRO"});

    // The local carrier killed: its own death, the death it sends, and that record's loopback copy.
    receive(1, netGameEvent_t{GAMEEVENT_FLAG_TAKEN});
    // Players 2 and 3 have left by now, so a new opponent is needed to deliver the lethal hit.
    addPlayer(5, "tueur", TEAM_TERRO);
    clearAll();
    netDamage_t hit;
    hit.victimId = 1;
    hit.damage = 1000;
    receive(5, hit);
    const auto deaths = sender.ofKind(NETMSG_DEATH);
    ASSERT_EQ(deaths.size(), 1u);
    // The local death has already sent the flag home. Its own record coming back must find the
    // flag free, otherwise the return would be announced twice.
    receive(1, deaths[0].bytes);
    shown.clear();
    for (const std::string& t : texts(e->mainChatBox))
        if (t.rfind("-->", 0) == 0) shown.push_back(t);
    EXPECT_EQ(shown, std::vector<std::string>{"-->Le Flag des TERRO est replace"});
    EXPECT_EQ(terroFlag().carrier, 0);
}

namespace {

// A duel hosted by "allie" (2): "moi" (1) and "allie" are GIGN, "terro" (3) TERRO.
class duelGame : public flagGame {
protected:
    // Runs after the flag fixture's constructor and overrides its mode and host. The round phase
    // of 2 and the flags set there remain.
    duelGame() {
        e->modeCtf = false;
        e->modeDuel = true;
        e->isHost = false;
        e->hostDpnid = 2;
        setClockSource(&clock);
        // Moves the clock well past its start, so a round start left at zero could not pass for
        // the current tick.
        clock.advanceMs(50000);
    }
    // The clock is a member and is destroyed after this body, so the global source has to be
    // dropped here first.
    ~duelGame() override { setClockSource(nullptr); }
    fakeClock_t clock;
};

}  // namespace

TEST_F(duelGame, theHostsWinEndsTheRoundAndTheCountdownStartsAgain) {
    struct row_t {
        const char* what;
        int code;
        const char* line;
        int gign, terro;
    } rows[] = {
        {"GIGN wins", GAMEEVENT_GIGN_WINS, "GIGN gagne la partie", 1, 0},
        {"TERRO wins", GAMEEVENT_TERRO_WINS, "TERRO gagne la partie", 1, 1},
    };
    // The scores are not reset between rows: after the GIGN win they are 1 and 0, after the TERRO
    // win 1 and 1.
    for (const row_t& r : rows) {
        clearAll();
        // The round is over but not yet restarted. The old elapsed time, the hidden information
        // line and the moving player are leftovers that the win and the next countdown have to
        // clear.
        e->roundPhase = -2;
        e->roundElapsed = 2500;
        e->infoLineShown = false;
        local().velocity = vec3_t(3, 4, 5);
        receive(2, netGameEvent_t{r.code});
        EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{r.line}) << r.what;
        EXPECT_EQ(e->scoreGign, r.gign) << r.what;
        EXPECT_EQ(e->scoreTerro, r.terro) << r.what;
        EXPECT_EQ(heard, std::vector<std::string>{"slot 36"}) << r.what;
        EXPECT_EQ(int(e->roundPhase), 0) << r.what;
        EXPECT_FLOAT_EQ(vec3Length(local().velocity), 0) << r.what;
        // The frame's countdown restarts: its clock from now, the information line shown.
        clock.advanceMs(40);
        e->runRoundCountdown();
        EXPECT_EQ(int(e->roundPhase), 1) << r.what;
        EXPECT_EQ(e->roundElapsed, 0) << r.what;
        EXPECT_EQ(e->roundStart, tickCount()) << r.what;
        EXPECT_TRUE(e->infoLineShown) << r.what;
    }
    // Three seconds still, then the round runs.
    clock.advanceMs(3000);
    e->runRoundCountdown();
    EXPECT_EQ(int(e->roundPhase), 1);
    clock.advanceMs(2);
    e->runRoundCountdown();
    EXPECT_EQ(int(e->roundPhase), 2);
}

TEST_F(duelGame, inADuelNothingFromAPlayerOtherThanTheHostIsObeyed) {
    // Player 3 is ready and in the game, but the host is player 2. The phase and velocity are set
    // to values that an obeyed win would change to 0, so a missing host check shows at once.
    for (int code : {GAMEEVENT_FLAG_TAKEN, GAMEEVENT_FLAG_SCORED, GAMEEVENT_TERRO_WINS, GAMEEVENT_GIGN_WINS}) {
        clearAll();
        e->roundPhase = -2;
        local().velocity = vec3_t(3, 4, 5);
        receive(3, netGameEvent_t{code});
        EXPECT_EQ(e->scoreGign + e->scoreTerro, 0) << code;
        EXPECT_EQ(int(e->roundPhase), -2) << code;
        EXPECT_FLOAT_EQ(local().velocity.x, 3) << code;
        EXPECT_TRUE(texts(e->mainChatBox).empty()) << code;
        EXPECT_TRUE(heard.empty()) << code;
    }
}

TEST_F(duelGame, theHostSettlesARoundWhenOneTeamIsDeadForEveryPlayer) {
    // This process hosts; the TERRO side is all dead.
    e->isHost = true;
    // The host id must change together with the host flag. The win record comes back from player 1
    // below, and it would be ignored if player 2 were still named as host.
    e->hostDpnid = 1;
    // "terro" is the one TERRO player, so a single death empties that side while both GIGN players
    // live.
    player(3).dead = true;
    e->settleDuelRound(e->countDuelTeams());
    EXPECT_EQ(sentEvents(), std::vector<int>{GAMEEVENT_GIGN_WINS});
    // The host's record reaches every player, the host included.
    const auto events = sender.ofKind(NETMSG_GAMEEVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].to, SESSION_ID_ALL_PLAYERS);
    // The score must be exactly 1 after the loopback, so the host may not count the win both when
    // it settles the round and when its own record returns.
    receive(1, events[0].bytes);
    EXPECT_EQ(e->scoreGign, 1);
    EXPECT_EQ(int(e->roundPhase), 0);
    EXPECT_EQ(texts(e->mainChatBox), std::vector<std::string>{"GIGN gagne la partie"});
}
