// score_board_test.cpp - the scoreboard against the draw recorder, with a fake session's round-trip
// times: rows in array order with their numbers, team columns, rules lines, countdowns and totals.
#include <cstdio>
#include <map>
#include <string>

#include "core/aplayer.h"
#include "core/teams.h"
#include "graphics/score_board.h"
#include "network/session_records.h"
#include "recorder_fixture.h"

namespace {

// Draws the scoreboard into the recorder and checks the strings, positions and colours that come
// out. A test adds players, sets options and the board's times, then calls draw(), which empties
// the recorder first, and reads the result through text() for one string or column() for the
// strings at one x. Round-trip times come from the latency map through the latencyOf hook, with 0
// for an id that is not in it. The fixture owns the players and deletes them in TearDown.
class scoreBoardDrawing : public recorderTest {
protected:
    void SetUp() override {
        recorderTest::SetUp();
        board = std::make_unique<scoreBoard_t>(nullptr, font.get());
        board->latencyOf = [this](uint32_t id) {
            auto it = latency.find(id);
            return it == latency.end() ? 0u : it->second;
        };
    }
    void TearDown() override {
        for (Aplayer* p : players) delete p;
        recorderTest::TearDown();
    }
    // The order of the calls is the array order and so decides the row numbers. The returned
    // pointer lets a test change single fields, but it stays owned by the fixture and must not be
    // deleted by the test. A name longer than its field is cut by snprintf.
    Aplayer* add(uint32_t id, const char* name, int team) {
        auto* p = new Aplayer;
        p->dpnid = id;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->team = team;
        p->dead = false;
        players.push_back(p);
        return p;
    }
    // The defaults give a normal round without a countdown, so a test names just what it changes.
    struct options_t {
        int w = 800, h = 600;
        bool ctf = false, duel = false, team = false, sniper = false;
        int roundPhase = 2, roundElapsed = 0, damageMode = DAMAGE_NORMAL;
        bool thirdPerson = false, headshots = false, balance = false;
        int gign = 0, terro = 0;
    };
    void draw(const options_t& o) {
        rec.calls.clear();
        board->draw(o.w, o.h, players, o.gign, o.terro, o.ctf, o.duel, o.team, o.roundPhase, o.roundElapsed,
                    o.damageMode, o.sniper, o.thirdPerson, o.headshots, o.balance);
    }
    // Returns the first text call with exactly this string, or null. The pointer leads into
    // rec.calls, so it must not be used after the next draw().
    const drawCall_t* text(const std::string& s) const {
        for (const drawCall_t& c : rec.calls)
            if (c.kind == drawCall_t::text && c.str == s) return &c;
        return nullptr;
    }
    // The texts printed at that x, top to bottom.
    std::vector<std::string> column(float x) const {
        std::vector<std::string> out;
        for (const drawCall_t& c : rec.texts())
            if (c.x[0] == x) out.push_back(c.str);
        return out;
    }

    std::unique_ptr<scoreBoard_t> board;
    std::vector<Aplayer*> players;
    std::map<uint32_t, uint32_t> latency;
};

}  // namespace

// Numbers count through the whole array while lines count per team: the third player is numbered 3
// but stands on the second line of the left column, at 400 - 2 * 16 = 368. The right-hand columns
// are the left ones plus half the width, as in 50 + 400 = 450. Names are cut to nine characters,
// and player 1, with no latency entry, shows 0.
TEST_F(scoreBoardDrawing, rowsKeepTheArrayOrderAndNumbersInTheirTeamColumns) {
    add(1, "moi", TEAM_GIGN)->frags = 3;
    add(2, "ennemi", TEAM_TERRO)->deaths = 2;
    add(3, "unnomtreslong", TEAM_GIGN)->dead = true;
    add(4, "autre", TEAM_TERRO);
    latency = {{2, 45}, {3, 120}, {4, 7}};
    draw({});
    EXPECT_EQ(column(50), (std::vector<std::string>{"1-moi", "3-unnomtres"}));
    EXPECT_EQ(column(450), (std::vector<std::string>{"2-ennemi", "4-autre"}));
    EXPECT_EQ(column(226), (std::vector<std::string>{"3|0", "0|0"}));
    EXPECT_EQ(column(626), (std::vector<std::string>{"0|2", "0|0"}));
    EXPECT_EQ(column(322), (std::vector<std::string>{"0", "120"}));
    EXPECT_EQ(column(722), (std::vector<std::string>{"45", "7"}));
    // Rows from R - 16 down, R = 2h/3; a dead player's name is grey.
    const drawCall_t* first = text("1-moi");
    const drawCall_t* dead = text("3-unnomtres");
    ASSERT_TRUE(first && dead);
    EXPECT_EQ(first->y[0], 400 - 16);
    EXPECT_EQ(dead->y[0], 400 - 32);
    EXPECT_EQ(first->colour[1], 1);
    EXPECT_NEAR(dead->colour[0], 128 / 255.0f, 1e-6);
    EXPECT_EQ(text("3|0")->colour[2], 0);  // yellow counters
}

// With capture the flag on, a third counter follows frags and deaths. The totals come from the
// gign and terro arguments, not from adding up the players: the one player has 2 captures, yet his
// team's line says 5 pts.
TEST_F(scoreBoardDrawing, captureTheFlagAddsCapturesAndTeamTotalsShowTheScores) {
    add(1, "moi", TEAM_GIGN)->captures = 2;
    options_t o;
    o.ctf = true;
    o.gign = 5;
    o.terro = 3;
    draw(o);
    EXPECT_TRUE(text("0|0|2"));
    const drawCall_t* gign = text("5 pts");
    const drawCall_t* terro = text("3 pts");
    ASSERT_TRUE(gign && terro);
    EXPECT_EQ(gign->x[0], 98);
    EXPECT_EQ(terro->x[0], 498);
    EXPECT_EQ(gign->y[0], 400);
    EXPECT_EQ(text("Equipe 1")->y[0], 416);
    EXPECT_EQ(text("Equipe 2")->x[0], 498);
    EXPECT_FLOAT_EQ(gign->colour[2], 0.4f);
}

TEST_F(scoreBoardDrawing, manyPlayersLongNamesAndLongPingsStayInTheirFields) {
    for (uint32_t i = 0; i < 32; ++i) {
        Aplayer* p = add(100 + i, "quinzecaracters", i < 30 ? TEAM_GIGN : TEAM_TERRO);
        // These counters make a string of 33 characters with the separators, and 4000000000 is
        // above 2147483647, so the round trip has to be printed as unsigned.
        p->frags = 2000000000;
        p->deaths = -2000000000;
        p->captures = 1999999999;
        latency[100 + i] = 4000000000u;
    }
    options_t o;
    o.ctf = true;
    draw(o);
    const auto names = column(50);
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names[29], "30-quinzecar");
    EXPECT_EQ(column(450), (std::vector<std::string>{"31-quinzecar", "32-quinzecar"}));
    EXPECT_EQ(column(226)[0], "2000000000|-2000000000|1999999999");
    EXPECT_EQ(column(322)[0], "4000000000");
    // The thirtieth row lies at 400 - 480 = -80, below the window's lower edge; rows are still
    // drawn there.
    EXPECT_EQ(text("30-quinzecar")->y[0], 400 - 30 * 16);
}

TEST_F(scoreBoardDrawing, theRulesLinesNameTheModeTheDamageAndTheOptions) {
    struct row_t {
        const char* what;
        options_t o;
        std::vector<std::string> rules;
    };
    options_t ctf;
    ctf.ctf = true;
    options_t ctfSniperTeam = ctf;
    ctfSniperTeam.sniper = ctfSniperTeam.team = true;
    options_t duelOptions;
    duelOptions.duel = true;
    duelOptions.damageMode = DAMAGE_SELF;
    duelOptions.thirdPerson = duelOptions.headshots = duelOptions.balance = true;
    options_t badDamage;
    badDamage.damageMode = 7;
    // The strings hold single-byte accented letters. Where the next letter is also a hex digit it
    // is written as an escape too, as in \xe9\x65, because a hex escape takes in all the hex
    // digits that follow it. An unknown damage value still prints its line, but as an empty
    // string.
    const row_t rows[] = {
        {"normal", {}, {"Mode Normal", "D\xe9g\xe2ts normaux", "Vue 3\xe8me personne interdite"}},
        {"the last mode that applies wins", ctfSniperTeam,
         {"Mode Equipe", "D\xe9g\xe2ts normaux", "Vue 3\xe8me personne interdite"}},
        {"duel with every option", duelOptions,
         {"Mode Duel", "D\xe9g\xe2ts fireself", "Vue 3\xe8me personne autoris\xe9\x65", "Mode Headshot Only",
          "Partie auto-\xe9quilibr\xe9\x65"}},
        {"a damage rule outside the three", badDamage, {"Mode Normal", "", "Vue 3\xe8me personne interdite"}},
    };
    for (const row_t& r : rows) {
        draw(r.o);
        EXPECT_EQ(column(242), r.rules) << r.what;
    }
    EXPECT_STREQ(damageModeText(DAMAGE_FRIENDLY), "D\xe9g\xe2ts ennemis");
    EXPECT_STREQ(damageModeText(-1), "");
}

TEST_F(scoreBoardDrawing, theBoardShowsFiveSecondsOrThroughoutARoundCountdown) {
    add(1, "moi", TEAM_GIGN);
    options_t o;
    o.ctf = true;
    board->shownTime = 4.9f;
    draw(o);
    EXPECT_FALSE(rec.calls.empty());
    board->shownTime = 5;
    draw(o);
    EXPECT_TRUE(rec.calls.empty());
    // The countdown: whatever the board's time, starting at 3 seconds.
    board->shownTime = 30;
    o.roundPhase = 1;
    o.roundElapsed = 0;
    draw(o);
    const drawCall_t* countdown = text("3 secondes");
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->x[0], 290);
    EXPECT_EQ(countdown->y[0], 200 + 32);
    EXPECT_TRUE(text("F3 pour changer d'\xe9quipe"));
    // 2100 ms leave 0.9 s of the three seconds, which is shown as 1.
    o.roundElapsed = 2100;
    draw(o);
    EXPECT_TRUE(text("1 secondes"));
    o.ctf = false;
    o.duel = true;
    draw(o);
    EXPECT_TRUE(text("1 secondes"));
    EXPECT_FALSE(text("F3 pour changer d'\xe9quipe"));
    o.duel = false;
    draw(o);
    EXPECT_FALSE(text("1 secondes")) << "outside capture the flag and duel there is no countdown";
}

TEST_F(scoreBoardDrawing, theKeyShowsTheBoardForFiveSecondsAndASecondPressSoonHidesIt) {
    add(1, "moi", TEAM_GIGN);
    // 30 is past the five seconds, so the board starts out hidden and the first press has to call
    // it up.
    board->shownTime = 30;
    board->keyPressed();
    draw({});
    EXPECT_TRUE(text("1-moi"));
    board->shownTime = 0.5f;  // half a second later
    board->keyPressed();
    draw({});
    EXPECT_TRUE(rec.calls.empty());
    board->keyPressed();
    board->shownTime = 4.5f;
    draw({});
    EXPECT_TRUE(text("1-moi"));
    board->keyPressed();  // later than a second: called up again for five seconds
    EXPECT_EQ(board->shownTime, 0);
}

TEST_F(scoreBoardDrawing, theRespawnCountdownShowsWhileSecondsRemain) {
    add(1, "moi", TEAM_GIGN)->dead = true;
    board->respawnSeconds = 4;
    draw({});
    const drawCall_t* line = text("4 secondes restantes avant r\xe9\x61pparition");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->x[0], 60);
    EXPECT_EQ(line->y[0], 120);
    // The player stays dead, so it is the zero alone that removes the line.
    board->respawnSeconds = 0;
    draw({});
    EXPECT_FALSE(text("0 secondes restantes avant r\xe9\x61pparition"));
}

TEST_F(scoreBoardDrawing, withoutASessionEveryRoundTripIsZero) {
    // A separate board is needed because SetUp replaced latencyOf on the fixture's one; this one
    // keeps what the constructor sets up for a null session.
    scoreBoard_t plain(nullptr, font.get());
    EXPECT_EQ(plain.latencyOf(5), 0u);
}
