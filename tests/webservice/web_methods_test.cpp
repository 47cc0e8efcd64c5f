// web_methods_test.cpp - the sixteen methods against the stand-in service: what each sends,
// what each makes of the answers, and what each gives when the service fails or is not asked.
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "network/web_answers.h"
#include "web_client_fixture.h"

namespace {
using values_t = std::map<std::string, std::string>;

// Every key of `expected` is in `sent` with that value.
void expectValues(const values_t& sent, const values_t& expected, const std::string& method) {
    // Keys in `sent` beyond the expected ones pass unnoticed. The ASSERT leaves this helper alone,
    // so after a missing key the remaining keys are not compared but the calling test carries on.
    for (const auto& [key, value] : expected) {
        auto it = sent.find(key);
        // Must come before the next line, which dereferences the iterator.
        ASSERT_NE(it, sent.end()) << method << " lacks " << key;
        EXPECT_EQ(it->second, value) << method << " " << key;
    }
}

// Runs a table of lambdas in order against one service and one client, so the queries and the log
// lines pile up in the same order and can be paired by index at the end. The lambdas capture by
// reference, so every local they use has to be declared before the table.
TEST_F(WebClient, EachMethodSendsItsKeys) {
    mediaList_t list;
    gameServer_t servers[GAME_SERVER_SLOTS];
    int count = 0;
    std::vector<tournament_t> tournaments;
    std::vector<team_t> teams;
    std::vector<CPhysEnv*> vehicles;
    // The query is what counts here, so the hook turns each object down by returning null instead
    // of building a vehicle.
    client.placeVehicle = [](const vec3_t&, const vec3_t&, const vec3_t&) -> CPhysEnv* { return nullptr; };
    char password[20] = "pw";
    char message[WEB_MESSAGE_SIZE];
    xml_layer_t::reportJob_t kill;
    // These values are all different so that a swapped pair would show: killerId 9 goes out as T,
    // the own participation 3 as PV, the killer's 4 as PT and the headshot flag as HS=1. V and P
    // come from the account.
    kill.kill = true;
    kill.account = &account;
    kill.killerId = 9;
    kill.ownParticipation = 3;
    kill.killerParticipation = 4;
    kill.headshot = true;
    xml_layer_t::reportJob_t grade;
    grade.account = &account;
    char chatHost[100] = "";
    std::atomic<int> result{-1};
    // The id and password that SetUp puts in `account`.
    const values_t credentials = {{"LENUM", "42"}, {"LEPASS", "pw"}};
    const struct {
        const char* method;
        std::function<void()> call;
        values_t expected;
    } cases[] = {
        {"nouveaujoueur", [&] { client.nouveaujoueur(password, message, "R\xe9mi", "r@x.fr"); },
         {{"LENUM", "0"}, {"LESOFT", "2"}, {"LENOM", "R\xe9mi"}, {"LEVERSION", "100"}, {"LEMAIL", "r@x.fr"},
          {"LEPASS", "pw"}}},
        {"get_id", [&] { client.get_id("bob", "pa&ss"); }, {{"LELOGIN", "bob"}, {"LEPASS", "pa&ss"}, {"LESOFT", "2"}}},
        {"info_joueur",
         [&] {
             client.loginInfoThread({&result, &account, chatHost, "0a1b2c3d4e5f"});
         },
         {{"LENUM", "42"}, {"LEPASS", "pw"}, {"LAMAC", "0a1b2c3d4e5f"}}},
        {"get_map", [&] { client.get_map(&account, &list); }, {{"LENUM", "42"}, {"LEPASS", "pw"}, {"LESOFT", "2"}}},
        {"get_mp3", [&] { client.get_mp3(&account, &list); }, {{"LENUM", "42"}, {"LEPASS", "pw"}, {"LESOFT", "2"}}},
        {"get_server", [&] { client.get_server(servers, &account, 3, 2, &count); },
         {{"LENUM", "42"}, {"LESOFT", "2"}, {"CLE_TOURNOIS", "3"}, {"ROUND", "2"}}},
        {"set_server",
         [&] {
             // The 3 and 2 go out as CLE_TOURNOIS and ROUND, and MODE_CTF as CFT=1. The flag
             // before the weapon string is PRIVEE; the three after it are THIRD, GDMG and ANTILAG,
             // with GDMG alone false to tell them apart. The & in the description has to be
             // escaped in the query, or it would end the DESC value early.
             client.set_server("pas de & camping", &account, "bv_arena", MODE_CTF, 8, 3, 2, "abcd", true,
                               std::string(29, '*').c_str(), true, false, true);
         },
         {{"LESOFT", "2"}, {"LECOMMENT", "bv_arena"}, {"MAX_PLAYERS", "8"}, {"CFT", "1"}, {"CLE_TOURNOIS", "3"},
          {"ROUND", "2"}, {"MD5", "abcd"}, {"DESC", "pas de & camping"}, {"PRIVEE", "1"},
          {"ARMES", std::string(29, '*')}, {"THIRD", "1"}, {"GDMG", "0"}, {"ANTILAG", "1"}}},
        {"joinserver", [&] { client.joinserver(77, &account); }, {{"LESOFT", "2"}, {"SERVERID", "77"}}},
        {"quitter_server",
         [&] {
             // The score is read from the account, not passed. In the call the first argument is
             // the one killed (3, KILLED), the second the killer (7, KILLER), and the last goes
             // out as LAPARTIE.
             account.score = 500;
             client.quitter_server(3, 7, &account, 11);
         },
         {{"LESCORE", "500"}, {"LAPARTIE", "11"}, {"KILLER", "7"}, {"KILLED", "3"}}},
        {"delete_server", [&] { client.delete_server(57, &account); }, {{"CLE_SERVEUR", "57"}}},
        {"set_mp3", [&] { client.set_mp3(2, &account); }, {{"IDMP3", "2"}}},
        {"se_faire_tuer", [&] { client.killReportThread(kill); },
         {{"V", "42"}, {"P", "pw"}, {"T", "9"}, {"PV", "3"}, {"PT", "4"}, {"HS", "1"}}},
        {"get_niveau_grade", [&] { client.gradeThread(grade); }, {{"J", "42"}}},
        {"get_tournois", [&] { client.get_tournois(&account, &tournaments); }, {{"LESOFT", "2"}}},
        {"info_tournois", [&] { client.info_tournois(&account, &teams, 2, 3); },
         {{"LESOFT", "2"}, {"ROUND", "2"}, {"CLE_TOURNOIS", "3"}}},
        {"get_objet", [&] { client.get_objet("bv_arena", &vehicles, &account); }, {{"LAMAP", "bv_arena"}}},
    };
    // The query count is taken before each call, so a method that sends nothing, or sends twice,
    // is caught under its own name.
    for (const auto& c : cases) {
        const size_t before = service.queries().size();
        c.call();
        // Ends the test on a mismatch, because lastQuery() would then give an earlier case's
        // query, or an empty one, and the checks below would report the wrong thing.
        ASSERT_EQ(service.queries().size(), before + 1) << c.method;
        const auto q = lastQuery();
        EXPECT_EQ(q.method, c.method);
        // at() throws when the key is absent, which fails the test as well.
        EXPECT_EQ(q.values.at("LAVERSION"), "157") << c.method;
        expectValues(q.values, c.expected, c.method);
        // These four carry no LENUM and LEPASS pair of the account: nouveaujoueur sends LENUM 0,
        // get_id a typed login and password, get_niveau_grade the id as J, and se_faire_tuer the
        // id and password as V and P.
        if (std::string(c.method) != "nouveaujoueur" && std::string(c.method) != "get_id" &&
            std::string(c.method) != "get_niveau_grade" && std::string(c.method) != "se_faire_tuer")
            expectValues(q.values, credentials, c.method);
    }
    // One log line for each request, sixteen in all.
    EXPECT_EQ(logLines(), std::size(cases));
    EXPECT_TRUE(boxes.empty());

    // Each log line, unscrambled, is the query the service received with the password's value
    // left empty and every other key intact.
    std::ifstream log(client.logPath);
    // The calls ran one after another, so log line i belongs to query i.
    const auto received = service.queries();
    size_t i = 0;
    for (std::string line; std::getline(log, line); ++i) {
        // Keeps received[i] in range should the log hold more lines than the service saw queries.
        ASSERT_LT(i, received.size());
        std::string text;
        ASSERT_TRUE(testWebService_t::unscramble(line, client.scrambleKey, text)) << line;
        // Looks for the account's password anywhere in the line, not just under its key. The
        // "pa&ss" of get_id does not contain "pw"; the empty-value check below covers it.
        EXPECT_EQ(text.find("pw"), std::string::npos) << text;
        values_t logged = testWebService_t::parseQuery(text);
        values_t sent = received[i].values;
        // The password travels as LEPASS, or as P in a kill report. It must be logged as a key
        // with an empty value, then it is dropped from both maps so that the rest can be compared
        // whole.
        for (const char* key : {"LEPASS", "P"}) {
            if (sent.count(key)) {
                EXPECT_EQ(logged.at(key), "") << received[i].method;
                logged.erase(key);
                sent.erase(key);
            }
        }
        // Compares whole maps, so a key that is missing, added or altered in the log fails, unlike
        // in expectValues.
        EXPECT_EQ(logged, sent) << received[i].method;
    }
}

// `password` is both input and output: a successful creation overwrites what was typed with the
// password the service assigns, and a refusal leaves it alone.
TEST_F(WebClient, AccountCreationAndIdentification) {
    char password[20] = "typed";
    char message[WEB_MESSAGE_SIZE] = "old";
    EXPECT_EQ(client.nouveaujoueur(password, message, "n", "e"), 42);
    EXPECT_STREQ(password, "s3cret");
    // Success empties the message buffer, so the "old" text does not linger.
    EXPECT_STREQ(message, "");

    // A refusal has three signs together: the result 0, the service's text behind "Erreur : ", and
    // an untouched password. No box is shown for it.
    service.setAnswer("nouveaujoueur", "<R><ERROR>pseudo pris</ERROR></R>");
    std::strcpy(password, "typed");
    EXPECT_EQ(client.nouveaujoueur(password, message, "n", "e"), 0);
    EXPECT_STREQ(message, "Erreur : pseudo pris");
    EXPECT_STREQ(password, "typed");

    EXPECT_EQ(client.get_id("p", "w"), 42);
    // An answer that has a root but no ID_PLAYER gives 0 without a box. The access box is for
    // answers that cannot be read as XML at all.
    service.setAnswer("get_id", "<R><AUTRE>5</AUTRE></R>");
    EXPECT_EQ(client.get_id("p", "w"), 0);
    service.setAnswer("get_id", "<R/>");
    EXPECT_EQ(client.get_id("p", "w"), 0);
    service.setAnswer("get_id", "<R><ID_PLAYER>3</ID_PLAYER><ID_PLAYER>4</ID_PLAYER></R>");
    EXPECT_EQ(client.get_id("p", "w"), 4) << "the later element wins";
    EXPECT_TRUE(boxes.empty());
}

// The first part reads the service's built-in answer; the second refills the same list from a
// large one, so nothing of the first may show through.
TEST_F(WebClient, MapAndTrackLists) {
    mediaList_t maps;
    client.get_map(&account, &maps);
    ASSERT_EQ(maps.count, 2);
    EXPECT_STREQ(maps.entries[0].name, "bv_arena");
    EXPECT_STREQ(maps.entries[0].info, "Paul");
    EXPECT_STREQ(maps.entries[0].wadMd5, "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(maps.entries[0].bspMd5, "fedcba9876543210fedcba9876543210");
    EXPECT_STREQ(maps.entries[0].host, "dl.example");
    EXPECT_STREQ(maps.entries[1].wadMd5, "") << "an entry without WADMD5 inherits no digest";

    // 120 entries: 100 kept; an 80-character name is cut to 49; names that are no plain file
    // name are skipped.
    std::string many = "<MAPS>";
    // The long name takes slot 0 and the three rejected names take none, so m0 lands in slot 1 and
    // the last one kept is m98 in slot 99. The unknown XX element is passed over.
    many += "<M><NAME>" + std::string(80, 'n') + "</NAME></M>";
    many += "<M><NAME>../../etc/passwd</NAME></M><M><NAME>a/b</NAME></M><M><NAME></NAME></M>";
    for (int i = 0; i < 119; ++i) many += "<M><NAME>m" + std::to_string(i) + "</NAME><XX/></M>";
    service.setAnswer("get_map", many + "</MAPS>");
    client.get_map(&account, &maps);
    ASSERT_EQ(maps.count, 100);
    EXPECT_EQ(std::string(maps.entries[0].name), std::string(49, 'n'));
    EXPECT_STREQ(maps.entries[1].name, "m0");
    EXPECT_STREQ(maps.entries[1].info, "");
    EXPECT_STREQ(maps.entries[1].host, "");
    EXPECT_STREQ(maps.entries[1].wadMd5, "") << "cleared before it is filled";

    mediaList_t tracks;
    client.get_mp3(&account, &tracks);
    ASSERT_EQ(tracks.count, 2);
    EXPECT_STREQ(tracks.entries[1].name, "dula_2");
    EXPECT_STREQ(tracks.entries[1].info, "vif");
    // The id matters for tracks: it is the number that set_mp3 sends as IDMP3.
    EXPECT_EQ(tracks.entries[1].id, 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WebClient, ServerList) {
    gameServer_t servers[GAME_SERVER_SLOTS];
    // Starts at -1 so that the count checked below has to come from the call.
    int count = -1;
    EXPECT_EQ(client.get_server(servers, &account, 0, 0, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(servers[0].ip, "10.0.0.5");
    EXPECT_EQ(servers[0].serverId, 77);
    EXPECT_EQ(servers[0].playerId, 42);
    // The name is held with é as the single Latin-1 byte E9, not as two bytes of UTF-8.
    EXPECT_STREQ(servers[0].name, "Chez R\xe9mi");
    EXPECT_STREQ(servers[0].version, "157");
    EXPECT_STREQ(servers[0].comment, "bv_arena");
    EXPECT_STREQ(servers[0].desc, "pas de camping");
    EXPECT_STREQ(servers[0].map, "bv_arena");
    EXPECT_STREQ(servers[1].desc, "");

    const struct {
        const char* answer;
        int result, count;
        bool box;
    } cases[] = {
        {"<S/>", 0, 0, false},
        {"<S><E IP=\"1.2.3.4\" SERVERID=\"1\" PLAYERID=\"2\"/><E IP=\"1.2.3.5\" PLAYERID=\"2\"/>"
         "<E IP=\"1.2.3.6\" SERVERID=\"1\" PLAYERID=\"2\"/></S>",
         0, 1, true},  // an entry without SERVERID stops the list
        {"<S><E IP=\"not an address\" SERVERID=\"1\" PLAYERID=\"2\"/><E IP=\"1.2.3.4\" SERVERID=\"1\" "
         "PLAYERID=\"2\"><MAP>../x</MAP></E><E IP=\"1.2.3.5\" SERVERID=\"1\" PLAYERID=\"2\"/></S>",
         0, 1, false},  // a bad address or map name skips the entry
    };
    // The result is 0 in every row, even when the list is cut short: it tells whether an answer
    // with a root arrived, while `count` tells how many entries are usable. In the second row the
    // first entry is kept, the second stops the reading and the third is never reached. In the
    // third row two entries are skipped and reading goes on to the last.
    for (const auto& c : cases) {
        boxes.clear();
        service.setAnswer("get_server", c.answer);
        EXPECT_EQ(client.get_server(servers, &account, 0, 0, &count), c.result) << c.answer;
        EXPECT_EQ(count, c.count) << c.answer;
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{accessBox()} : std::vector<std::string>{}) << c.answer;
    }
}

TEST_F(WebClient, GameRegistrationAndReports) {
    const struct {
        const char* answer;
        int key;
    } cases[] = {{"<R>57</R>", 57}, {"<R>abc</R>", 0}, {"<R> 12 </R>", 12}, {"<R>99999999999</R>", 2147483647}};
    // Both methods turn the root's text into a number the same way: surrounding blanks are
    // ignored, text without digits gives 0, and a number too large for an int is held at
    // 2147483647 instead of wrapping.
    for (const auto& c : cases) {
        service.setAnswer("set_server", c.answer);
        service.setAnswer("joinserver", c.answer);
        EXPECT_EQ(client.set_server("", &account, "m", 0, 0, 0, 0, "", false, "", false, false, false), c.key);
        EXPECT_EQ(client.joinserver(1, &account), c.key);
    }
    // For these three, 0 means that the request went through.
    EXPECT_EQ(client.quitter_server(1, 2, &account, 3), 0);
    EXPECT_EQ(client.delete_server(1, &account), 0);
    EXPECT_EQ(client.set_mp3(1, &account), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WebClient, GradeAnswers) {
    const struct {
        const char* answer;
        int startGrade;
        int grade, level, weaponLevel;
        const char* name;
        bool changed, rose;
    } cases[] = {
        {"<G><IDGRADE>5</IDGRADE><NOMGRADE>abc</NOMGRADE><NIVEAU>12</NIVEAU><LVLARME>3</LVLARME></G>", 4, 5, 12, 3,
         "abc", true, true},
        {"<G><IDGRADE>5</IDGRADE></G>", 5, 5, 0, 1, "", false, false},
        {"<G><IDGRADE>3</IDGRADE></G>", 5, 3, 0, 1, "", true, false},
        {"<G><IDGRADE>11</IDGRADE><LVLARME>9</LVLARME></G>", 4, 4, 0, 2, "", false, false},  // out of range: kept
        {"<G><IDGRADE>0</IDGRADE><LVLARME>0</LVLARME></G>", 7, 7, 0, 2, "", false, false},
    };
    xml_layer_t::reportJob_t job;
    job.account = &account;
    // A missing element and an out-of-range one differ. Without LVLARME the weapon level becomes
    // 1, while 9 or 0 leaves the 2 set below; without NIVEAU the level is 0. The grade counts as
    // changed when it differs from the one before and as risen when it is higher: 4 to 5 is both,
    // 5 to 3 is a change alone.
    for (const auto& c : cases) {
        account.gradeId = c.startGrade;
        // Set to 2, which differs from the 1 of a missing LVLARME and from the 3 of the first row,
        // so each outcome can be told apart.
        account.weaponLevel = 2;
        // Cleared for each row, since a flag left from the row before would hide one that was not
        // raised.
        account.gradeChanged = account.gradeRose = account.gradeUpdated = 0;
        service.setAnswer("get_niveau_grade", c.answer);
        client.gradeThread(job);
        EXPECT_EQ(account.gradeId.load(), c.grade) << c.answer;
        EXPECT_EQ(account.level.load(), c.level) << c.answer;
        EXPECT_EQ(account.weaponLevel.load(), c.weaponLevel) << c.answer;
        EXPECT_EQ(account.gradeNameCopy(), c.name) << c.answer;
        // Raised for any answer that was read, even when the grade stayed the same or was
        // rejected.
        EXPECT_EQ(account.gradeUpdated.load(), 1) << c.answer;
        EXPECT_EQ(account.gradeChanged.load() == 1, c.changed) << c.answer;
        EXPECT_EQ(account.gradeRose.load() == 1, c.rose) << c.answer;
    }
}

TEST_F(WebClient, TournamentsAndTeams) {
    std::vector<tournament_t> list;
    EXPECT_EQ(client.get_tournois(&account, &list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].desc, "Coupe");
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[0].timeout, 600);
    EXPECT_STREQ(list[1].desc, "Ligue");
    EXPECT_STREQ(list[1].map, "bv_arena") << "a field a tournament does not give carries over";
    EXPECT_EQ(list[1].timeout, 600);
    EXPECT_EQ(list[1].round, 2);

    std::vector<team_t> teams;
    EXPECT_EQ(client.info_tournois(&account, &teams, 1, 3), 0);
    // The side is written to the account; the teams go to the list.
    EXPECT_EQ(account.camp, 2) << "only the CAMP inside DETAIL counts";
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_STREQ(teams[0].name, "A");
    ASSERT_EQ(teams[0].members.size(), 3u);
    EXPECT_STREQ(teams[0].members[2].name, "p3");
    EXPECT_STREQ(teams[1].name, "A") << "a team without NAME keeps the name before it";
    ASSERT_EQ(teams[1].members.size(), 1u);
    EXPECT_STREQ(teams[1].members[0].name, "q1");

    // A JOUEUR child that is no PLAYER adds a member with the current name; 70 teams: 64.
    std::string big = "<I><TEAM><EKIP><JOUEUR><PLAYER>a</PLAYER><OTHER/></JOUEUR></EKIP>";
    // With the team above this makes 71 EKIP elements, and the list stops at TEAM_MAX. The empty
    // ones still count as teams, without members.
    for (int i = 0; i < 70; ++i) big += "<EKIP/>";
    service.setAnswer("info_tournois", big + "</TEAM></I>");
    // Drops the two teams of the first answer, so the sizes below come from this one alone.
    teams.clear();
    client.info_tournois(&account, &teams, 1, 3);
    ASSERT_EQ(teams.size(), size_t(TEAM_MAX));
    ASSERT_EQ(teams[0].members.size(), 2u);
    EXPECT_STREQ(teams[0].members[1].name, "a");
    EXPECT_TRUE(teams[1].members.empty());
}

// The hook records the vectors it is given, so the test can check how OBJ elements become
// positions and directions without a physics world.
TEST_F(WebClient, MapObjectsPlaceVehicles) {
    struct placed_t {
        vec3_t position, forward, up;
    };
    std::vector<placed_t> placed;
    // A non-null, suitably aligned address with no object behind it. It may be stored and counted
    // but never dereferenced.
    static CPhysEnv* const token = reinterpret_cast<CPhysEnv*>(alignof(std::max_align_t));
    client.placeVehicle = [&](const vec3_t& p, const vec3_t& f, const vec3_t& u) {
        placed.push_back({p, f, u});
        return token;
    };
    std::vector<CPhysEnv*> vehicles;
    EXPECT_EQ(client.get_objet("bv_arena", &vehicles, &account), 0);
    ASSERT_EQ(placed.size(), 2u) << "TYPE 0 and a root child other than OBJ make none";
    EXPECT_EQ(vehicles.size(), 2u);
    EXPECT_FLOAT_EQ(placed[0].position.x, 10);  // TYPE came before X, Y, Z
    EXPECT_FLOAT_EQ(placed[0].position.y, -20.5f);
    EXPECT_FLOAT_EQ(placed[0].position.z, 30);
    EXPECT_FLOAT_EQ(placed[0].forward.x, 1);
    EXPECT_FLOAT_EQ(placed[0].up.z, 1);
    EXPECT_FLOAT_EQ(placed[1].position.x, -100);
    // A direction that is not given stays zero; it is not replaced by a default axis.
    EXPECT_FLOAT_EQ(placed[1].forward.x, 0) << "no DX, DY, DZ: a zero forward direction";

    placed.clear();
    // Each of the first four objects breaks one rule: a position that is not a number, an infinite
    // one, one beyond 8192, and a direction too large for a float. The last sits exactly at -8192,
    // which is still accepted.
    service.setAnswer("get_objet",
                      "<O><OBJ><TYPE>1</TYPE><X>nan</X></OBJ><OBJ><TYPE>1</TYPE><Y>inf</Y></OBJ>"
                      "<OBJ><TYPE>1</TYPE><Z>8193</Z></OBJ><OBJ><TYPE>1</TYPE><DX>1e300</DX></OBJ>"
                      "<OBJ><TYPE>1</TYPE><X>-8192</X></OBJ></O>");
    client.get_objet("bv_arena", &vehicles, &account);
    ASSERT_EQ(placed.size(), 1u) << "non-finite or out-of-reach objects are skipped";
    EXPECT_FLOAT_EQ(placed[0].position.x, -8192);

    std::string many = "<O>";
    // Objects without coordinates are valid and lie at the origin, so it is the limit
    // MAP_OBJECT_MAX that decides how many are kept.
    for (int i = 0; i < 40; ++i) many += "<OBJ><TYPE>1</TYPE></OBJ>";
    service.setAnswer("get_objet", many + "</O>");
    client.get_objet("bv_arena", &vehicles, &account);
    EXPECT_EQ(vehicles.size(), size_t(MAP_OBJECT_MAX));
}

// What each failure of the service gives, method by method.
TEST_F(WebClient, FailuresGiveTheirDocumentedResults) {
    // Bounds what the slow mode costs: each of the twelve calls gives up after about half a
    // second, some six seconds in all.
    client.http.totalTimeoutMs = 500;
    service.slowMs = 60000;  // past the time-out: an answer would make the request succeed
    using F = testWebService_t::failure_t;
    // Each mode is one of two kinds. Either the request itself fails, or it succeeds with a body
    // that has no XML root; results and boxes depend on the kind alone. An oversized answer counts
    // as a failed request.
    const struct {
        F mode;
        bool requestFails;  // the connection failed: "Exception occurred"
        bool noRoot;        // an answer that is no XML
    } modes[] = {
        {testWebService_t::ANSWER_HTML_ERROR, false, true}, {testWebService_t::ANSWER_EMPTY, false, true},
        {testWebService_t::ANSWER_CLOSE, true, false},      {testWebService_t::ANSWER_SLOW, true, false},
        {testWebService_t::ANSWER_OVERSIZED, true, false},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        service.setFailure(m.mode);
        // The box counts at the end of the loop are for one mode.
        boxes.clear();
        gameServer_t servers[GAME_SERVER_SLOTS];
        int count = -1;
        // get_server gives 1 for both kinds of failure and sets the count to 0, so a caller does
        // not walk stale slots.
        EXPECT_EQ(client.get_server(servers, &account, 0, 0, &count), 1);
        EXPECT_EQ(count, 0);
        // Here 0 means that no key was obtained, whichever way the service failed.
        EXPECT_EQ(client.set_server("", &account, "m", 0, 0, 0, 0, "", false, "", false, false, false), 0);
        EXPECT_EQ(client.joinserver(5, &account), 0);
        // These three do not need the content of the answer, so a body without a root is still a
        // success (0) and just a failed request gives 1.
        EXPECT_EQ(client.quitter_server(1, 2, &account, 3), m.requestFails ? 1 : 0);
        EXPECT_EQ(client.delete_server(1, &account), m.requestFails ? 1 : 0);
        EXPECT_EQ(client.set_mp3(1, &account), m.requestFails ? 1 : 0);
        char password[20] = "keep";
        char message[WEB_MESSAGE_SIZE];
        EXPECT_EQ(client.nouveaujoueur(password, message, "n", "e"), 0);
        EXPECT_STREQ(password, "keep");
        EXPECT_EQ(client.get_id("p", "w"), 0);
        mediaList_t maps;
        // A stale count has to be reset to 0 even though no entry is read.
        maps.count = 7;
        client.get_map(&account, &maps);
        EXPECT_EQ(maps.count, 0);
        std::vector<tournament_t> tournaments;
        EXPECT_EQ(client.get_tournois(&account, &tournaments), 0);
        EXPECT_TRUE(tournaments.empty());
        std::vector<CPhysEnv*> vehicles;
        EXPECT_EQ(client.get_objet("m", &vehicles, &account), 0);
        EXPECT_TRUE(vehicles.empty());
        // A failed grade request must leave the grade the player already has.
        account.gradeId = 4;
        xml_layer_t::reportJob_t job;
        job.account = &account;
        client.gradeThread(job);
        EXPECT_EQ(account.gradeId.load(), 4);

        // Request failures show "Exception occurred" for each method; an answer without a root
        // shows the access box for get_id, set_server, joinserver, get_map, get_tournois and
        // get_objet, and none for the methods that stay silent.
        const size_t calls = 12;
        size_t requestBoxes = 0, accessBoxes = 0;
        // Each comparison adds 1 when it holds and 0 when it does not.
        for (const std::string& b : boxes) {
            requestBoxes += b == requestBox();
            accessBoxes += b == accessBox();
        }
        EXPECT_EQ(requestBoxes, m.requestFails ? calls : 0u);
        EXPECT_EQ(accessBoxes, m.noRoot ? 6u : 0u);
    }
}

// An answer sent with a server error status is still parsed, so set_server finds its key 57. A
// missing attribute ends the list after the entries already read, shows one access box and still
// returns 0.
TEST_F(WebClient, StatusIsNotLookedAtAndMissingAttributesStopTheReading) {
    service.setFailure(testWebService_t::ANSWER_SERVER_ERROR_XML);
    EXPECT_EQ(client.set_server("", &account, "m", 0, 0, 0, 0, "", false, "", false, false, false), 57);

    service.setFailure(testWebService_t::ANSWER_ATTRIBUTE_MISSING);
    gameServer_t servers[GAME_SERVER_SLOTS];
    int count = -1;
    EXPECT_EQ(client.get_server(servers, &account, 0, 0, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{accessBox()});
}

TEST_F(WebClient, RefusedConnectionFailsAndTheNextRequestGoesThrough) {
    auto gone = std::make_unique<testWebService_t>();
    // Copied out first, because the service is destroyed on the next line.
    const std::string host = gone->host();
    gone.reset();  // nothing listens on its port any more
    client.setHost(host.c_str());
    EXPECT_EQ(client.joinserver(5, &account), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{requestBox()});
    // The same client is used again, so this shows that a refused connection leaves nothing behind
    // that blocks the next request.
    client.setHost(service.host().c_str());
    EXPECT_EQ(client.joinserver(5, &account), 9);
}

// Logging is secondary: when the file cannot be opened, the request is still sent and its answer
// used.
TEST_F(WebClient, UnwritableLogLetsRequestsGoOut) {
    client.logPath = dir.path() + "/no/such/folder/XML_log.txt";
    EXPECT_EQ(client.joinserver(5, &account), 9);
    EXPECT_EQ(service.queries().size(), 1u);
}

TEST_F(WebClient, DocumentTypesAreRefused) {
    // Were the entity expanded, the root would read 7 and joinserver would return it. The document
    // is refused instead, which gives 0 and the access box, as for an answer that is no XML.
    service.setAnswer("joinserver", "<!DOCTYPE R [<!ENTITY e \"7\">]><R>&e;</R>");
    EXPECT_EQ(client.joinserver(5, &account), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{accessBox()});
}

// Offline: the methods with an offline behaviour send nothing and log nothing.
TEST_F(WebClient, OfflineMethodsServeLocalAndFixedData) {
    client.offline = true;
    // The files lie under the data root set in SetUp. Two count as maps, as the extension is
    // matched whatever its case and the .bsp adds none; three count as tracks, as the .txt is
    // passed over.
    for (const char* f : {"map/bv_a.wad", "map/bv_b.WAD", "map/bv_a.bsp", "mp3/one.mp3", "mp3/two.mp3",
                          "mp3/three.mp3", "mp3/notes.txt"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(std::string("data/") + f)).parent_path());
        ASSERT_TRUE(writeBytes(dir.file(std::string("data/") + f), "x"));
    }
    mediaList_t maps, tracks;
    client.get_map(&account, &maps);
    EXPECT_EQ(maps.count, 2);
    client.get_mp3(&account, &tracks);
    ASSERT_EQ(tracks.count, 3);
    // Names are not checked, since the order in which a folder is listed is not fixed. Local
    // tracks have no id or info, so both stay at 0 and empty.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tracks.entries[i].id, 0);
        EXPECT_STREQ(tracks.entries[i].info, "");
    }
    gameServer_t servers[GAME_SERVER_SLOTS];
    int count = 0;
    EXPECT_EQ(client.get_server(servers, &account, 0, 0, &count), 0);
    ASSERT_EQ(count, 3);
    // The three fixed servers use loopback addresses, and the address is repeated as the comment.
    const char* ips[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(servers[i].ip, ips[i]);
        EXPECT_STREQ(servers[i].comment, ips[i]);
        EXPECT_STREQ(servers[i].name, "LOCALPLAYER");
        EXPECT_STREQ(servers[i].desc, "NO RULES !");
        EXPECT_EQ(servers[i].serverId, 1);
    }
    // Offline, both methods give the fixed key 1, where the service would have answered 57 and 9.
    EXPECT_EQ(client.set_server("", &account, "m", 0, 0, 0, 0, "", false, "", false, false, false), 1);
    EXPECT_EQ(client.joinserver(5, &account), 1);
    EXPECT_EQ(client.quitter_server(1, 2, &account, 3), 0);
    EXPECT_EQ(client.delete_server(1, &account), 0);
    EXPECT_EQ(client.set_mp3(1, &account), 0);
    xml_layer_t::reportJob_t job;
    job.account = &account;
    client.gradeThread(job);
    // The same job is reused as a kill report; neither thread function may send anything offline.
    job.kill = true;
    client.killReportThread(job);
    // No answer was read, so the grade is not marked as updated.
    EXPECT_EQ(account.gradeUpdated.load(), 0);
    EXPECT_TRUE(service.queries().empty());
    EXPECT_EQ(logLines(), 0u);

    // These still ask the web service.
    char password[20] = "p";
    char message[WEB_MESSAGE_SIZE];
    EXPECT_EQ(client.nouveaujoueur(password, message, "n", "e"), 42);
    EXPECT_EQ(client.get_id("p", "w"), 42);
    std::vector<tournament_t> tournaments;
    client.get_tournois(&account, &tournaments);
    std::vector<team_t> teams;
    client.info_tournois(&account, &teams, 1, 1);
    std::vector<CPhysEnv*> vehicles;
    client.placeVehicle = [](const vec3_t&, const vec3_t&, const vec3_t&) -> CPhysEnv* { return nullptr; };
    client.get_objet("m", &vehicles, &account);
    // One query for each of the five calls above: the offline flag does not hold them back.
    EXPECT_EQ(service.queries().size(), 5u);
}
}  // namespace
