// web_answers.cpp - the readers of the web service's answers.
#include "network/web_answers.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/data_files.h"
#include "network/file_digest.h"
#include "network/text_numbers.h"
#include "platform/paths.h"

namespace {
// A name counts as a map when dataPath gives it a non-empty path; the list readers below use that
// to drop entries they cannot resolve, and isTrackName does the same for music.
bool isMapName(const std::string& name) { return !dataPath(DATA_MAP_WAD, name).empty(); }
bool isTrackName(const std::string& name) { return !dataPath(DATA_MUSIC, name).empty(); }

// inet_pton takes only a complete dotted-decimal address, so a host name, an empty text or
// trailing characters are refused. The parsed address is thrown away; the caller keeps the text.
bool isIpv4Address(const char* text) {
    in_addr a;
    return inet_pton(AF_INET, text, &a) == 1;
}

// The number at the start of the text, when it begins with one.
bool startsWithNumber(const std::string& text, int& value) {
    // strtol serves only to tell whether any digits were read: leadingInt alone gives 0 both for
    // "0" and for "abc". The value itself comes from leadingInt, which clamps to the int range.
    // "12abc" gives true and 12; "abc" gives false and leaves value untouched.
    const char* s = text.c_str();
    char* end = nullptr;
    std::strtol(s, &end, 10);
    if (end == s) return false;
    value = leadingInt(text);
    return true;
}

// Both bounds are accepted; a value outside them leaves the field as it was.
void setIfWithin(std::atomic<int>& field, int value, int low, int high) {
    if (value >= low && value <= high) field = value;
}
}  // namespace

// Both output buffers may be null. An ERROR element does not reset the id, so an answer carrying
// IDPLAYER and ERROR yields both a number and a message, and the caller has to look at each.
int readNewPlayerAnswer(const domElement_t& root, char* password, char* message) {
    int id = 0;
    for (const domElement_t& c : root.childNodes()) {
        const std::string n = c.nodeName();
        if (n == "IDPLAYER") {
            id = leadingInt(c.text());
        } else if (n == "PWDPLAYER") {
            // The bound counts the NUL, so the caller's buffer needs ACCOUNT_PASSWORD_MAX + 1
            // bytes; a longer text is cut.
            if (password) std::snprintf(password, ACCOUNT_PASSWORD_MAX + 1, "%s", c.text().c_str());
        } else if (n == "ERROR") {
            if (message) std::snprintf(message, WEB_MESSAGE_SIZE, "Erreur : %s", c.text().c_str());
        }
    }
    return id;
}

int readPlayerIdAnswer(const domElement_t& root) {
    int id = 0;
    for (const domElement_t& c : root.childNodes())
        if (c.nodeName() == "ID_PLAYER") id = leadingInt(c.text());
    return id;
}

// The path is judged as text first, and the disk is touched only once that passes. The leading
// "data/" is required and then replaced by dataRoot: with dataRoot "base", "data/map/a.wad"
// becomes "base/map/a.wad" before resolvePath sees it.
bool controlledFileMatches(const std::string& given, const std::string& digest, const std::string& dataRoot) {
    const std::string path = slashPath(given);
    static const std::string prefix = "data/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = path.substr(prefix.size());
    size_t start = 0;
    // The bound is <= so that an empty last part is examined too. For "map/" the parts are "map"
    // and then, with start 4 equal to the size, an empty one, which is refused; a bare "data/"
    // fails the same way. After the last part start is size + 1 and the loop ends.
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    const std::string resolved = resolvePath(dataRoot + "/" + rest);
    struct stat st;
    // lstat does not follow a link in the last component, so a symbolic link fails S_ISREG just as
    // a folder does. The emptiness test comes first because an empty result means there is no path
    // to examine.
    if (resolved.empty() || ::lstat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // An MD5 digest is 32 hexadecimal digits, plus the NUL. The comparison below is exact, so the
    // case of the letters counts.
    char text[33];
    return md5File(text, resolved.c_str()) && digest == text;
}

// The result starts at LOGIN_OK and is only ever replaced by a failure, so no later element can
// restore it. The last failure in document order wins: an ERROR followed by a mismatching CONTROLE
// gives LOGIN_FILES_CHANGED, the reverse order gives LOGIN_ERROR.
int readLoginAnswer(const domElement_t& root, account_t& a, char* chatHost, const std::string& dataRoot) {
    int result = LOGIN_OK;
    // The lock is held for the whole walk, file digests included, and is released if a missing
    // attribute throws. The login thread passes a record of its own here, so other users of the
    // shared account do not wait on it.
    std::lock_guard<criticalSection_t> hold(a.lock);
    for (const domElement_t& c : root.childNodes()) {
        const std::string n = c.nodeName();
        const std::string text = c.text();
        int number = 0;
        if (n == "NAME") copyField(a.name, text);
        if (n == "ERROR" && text != "0") result = LOGIN_ERROR;
        // startsWithNumber is needed because 0 is a valid slot: with leadingInt alone, a text
        // without a number would add outfit 0. Outfits are appended in document order, repeated
        // numbers included, until SPECIAL_OUTFIT_MAX is reached.
        if (n == "TENUE_SPEC" && startsWithNumber(text, number) && number >= 0 && number < OUTFIT_SLOTS &&
            a.outfits.size() < size_t(SPECIAL_OUTFIT_MAX))
            a.outfits.push_back(number);
        if (n == "MP3") {
            // The ID is stored even when the track name does not resolve; in that case only the
            // name keeps its earlier value.
            a.trackId = leadingInt(c.attribute("ID"));
            if (isTrackName(text)) copyField(a.trackName, text);
        }
        if (n == "IS_OP") a.isOp = leadingInt(text) == 1;
        if (n == "VALIDE") a.valide = leadingInt(text) == 1;
        if (n == "MSG1") copyField(a.msg1, text);
        if (n == "MSG2") copyField(a.msg2, text);
        if (n == "MSG3") copyField(a.msg3, text);
        if (n == "MSG4") copyField(a.msg4, text);
        if (n == "SCORE") a.score = leadingInt(text);
        // The text is padded with 49 asterisks on each side, so a one-character text gives a
        // 99-character banner. When the whole is too long for the field, the trailing asterisks
        // are the first to go.
        if (n == "SCROLL") copyField(a.banner, std::string(49, '*') + text + std::string(49, '*'));
        if (n == "STATS") copyField(a.stats, text);
        if (n == "PANEL") copyField(a.panel, text);
        if (n == "RUVOVORO" && chatHost) std::snprintf(chatHost, 100, "%s", text.c_str());
        if (n == "IDGRADE") setIfWithin(a.gradeId, leadingInt(text), GRADE_MIN, GRADE_MAX);
        if (n == "NOMGRADE") copyField(a.gradeName, text);
        if (n == "LVLARME") setIfWithin(a.weaponLevel, leadingInt(text), WEAPON_LEVEL_MIN, WEAPON_LEVEL_MAX);
        if (n == "NIVEAU") a.level = leadingInt(text);
        if (n == "CONTROLE") {
            // Each MD5 child names a file in its ID attribute and carries the expected digest as
            // text. One mismatch is enough to change the result, and the remaining entries are
            // still checked.
            for (const domElement_t& f : c.childNodes()) {
                if (f.nodeName() != "MD5") continue;
                if (!controlledFileMatches(f.attribute("ID"), f.text(), dataRoot)) result = LOGIN_FILES_CHANGED;
            }
        }
    }
    return result;
}

// Each item is written straight into the next free slot, and the slot is kept only if the count
// then moves. With three items of which the second has an unknown name, the third overwrites the
// second's slot and the count ends at 2. A rejected last item stays in the array past the count,
// so users must go by list.count.
void readMediaAnswer(const domElement_t& root, mediaList_t& list, bool maps) {
    list.count = 0;
    for (const domElement_t& item : root.childNodes()) {
        if (list.count >= MEDIA_LIST_MAX) break;
        mediaEntry_t& e = list.entries[list.count];
        // The slot may hold a rejected item or an earlier list, so it is cleared; otherwise an
        // absent element would show the old text.
        std::memset(&e, 0, sizeof e);
        for (const domElement_t& c : item.childNodes()) {
            const std::string n = c.nodeName();
            if (n == "NAME") copyField(e.name, c.text());
            else if (n == (maps ? "MAPPEUR" : "COMMENTAIRE")) copyField(e.info, c.text());
            else if (n == "HOST") copyField(e.host, c.text());
            else if (maps && n == "WADMD5") copyField(e.wadMd5, c.text());
            else if (maps && n == "BSPMD5") copyField(e.bspMd5, c.text());
            else if (!maps && n == "ID") e.id = leadingInt(c.text());
        }
        if (maps ? isMapName(e.name) : isTrackName(e.name)) ++list.count;
    }
}

// The array must have room for GAME_SERVER_MAX entries. As in readMediaAnswer, a rejected item's
// slot is reused. The count is the caller's own variable, so when a missing attribute throws, the
// entries accepted so far remain counted.
void readServerAnswer(const domElement_t& root, gameServer_t* servers, int& count) {
    count = 0;
    for (const domElement_t& item : root.childNodes()) {
        if (count >= GAME_SERVER_MAX) break;
        gameServer_t& s = servers[count];
        std::memset(&s, 0, sizeof s);
        copyField(s.ip, item.attribute("IP"));
        s.serverId = leadingInt(item.attribute("SERVERID"));
        s.playerId = leadingInt(item.attribute("PLAYERID"));
        for (const domElement_t& c : item.childNodes()) {
            const std::string n = c.nodeName();
            if (n == "NOM") copyField(s.name, c.text());
            else if (n == "VERSION") copyField(s.version, c.text());
            else if (n == "COMMENT") copyField(s.comment, c.text());
            else if (n == "MD5") copyField(s.md5, c.text());
            else if (n == "DESC") copyField(s.desc, c.text());
            else if (n == "MAP") copyField(s.map, c.text());
        }
        // The memset above makes an absent MAP read as an empty string, which is accepted; a map
        // that is named has to resolve.
        if (isIpv4Address(s.ip) && (s.map[0] == '\0' || isMapName(s.map))) ++count;
    }
}

int readNumberAnswer(const domElement_t& root) { return leadingInt(root.text()); }

void readGradeAnswer(const domElement_t& root, account_t& account) {
    // Everything is gathered in locals and handed over by one setGrade call, so an exception
    // during reading leaves the account alone. Absent elements keep these starting values: without
    // NIVEAU the level passed is 0, and without NOMGRADE the name is empty.
    int gradeId = 0, level = 0, weaponLevel = 1;
    char gradeName[sizeof account.gradeName] = {};
    for (const domElement_t& c : root.childNodes()) {
        const std::string n = c.nodeName();
        if (n == "IDGRADE") gradeId = leadingInt(c.text());
        else if (n == "NOMGRADE") copyField(gradeName, c.text());
        else if (n == "NIVEAU") level = leadingInt(c.text());
        else if (n == "LVLARME") weaponLevel = leadingInt(c.text());
    }
    // A grade or weapon level outside its table keeps the account's.
    if (gradeId < GRADE_MIN || gradeId > GRADE_MAX) gradeId = account.gradeId.load();
    if (weaponLevel < WEAPON_LEVEL_MIN || weaponLevel > WEAPON_LEVEL_MAX) weaponLevel = account.weaponLevel.load();
    account.setGrade(gradeName, gradeId, level, weaponLevel);
}

void readTournamentAnswer(const domElement_t& root, std::vector<tournament_t>& list) {
    // The record is declared outside the loop, which is what carries fields over: if the first
    // tournament has ROUND 2 and the second has no ROUND, the second gets 2 as well. A skipped
    // item passes its fields on too.
    tournament_t t{};
    for (const domElement_t& item : root.childNodes()) {
        // The list is not cleared here, so entries the caller already had count towards the limit.
        if (list.size() >= size_t(TOURNAMENT_MAX)) break;
        for (const domElement_t& c : item.childNodes()) {
            const std::string n = c.nodeName();
            if (n == "DESC") copyField(t.desc, c.text());
            else if (n == "MAP") copyField(t.map, c.text());
            else if (n == "ID") t.id = leadingInt(c.text());
            else if (n == "ROUND") t.round = leadingInt(c.text());
            else if (n == "TIMEOUT") t.timeout = leadingInt(c.text());
        }
        if (t.map[0] == '\0' || isMapName(t.map)) list.push_back(t);
    }
}

void readTeamsAnswer(const domElement_t& root, account_t& account, std::vector<team_t>& teams) {
    team_t team{};
    for (const domElement_t& item : root.childNodes()) {
        std::string member = item.nodeName();
        const std::string n = member;
        if (n == "DETAIL") {
            for (const domElement_t& c : item.childNodes()) {
                if (c.nodeName() != "CAMP") continue;
                // The lock covers just this store, so the account is not held while the teams are
                // read.
                std::lock_guard<criticalSection_t> hold(account.lock);
                account.camp = leadingInt(c.text());
            }
        } else if (n == "TEAM") {
            for (const domElement_t& ekip : item.childNodes()) {
                if (ekip.nodeName() != "EKIP") continue;
                // This break leaves only the current TEAM element; a later one meets the same test
                // at its first EKIP.
                if (teams.size() >= size_t(TEAM_MAX)) break;
                // The same team record serves every EKIP, so the previous team's members must be
                // dropped before new ones are added.
                team.members.clear();
                for (const domElement_t& c : ekip.childNodes()) {
                    const std::string cn = c.nodeName();
                    if (cn == "NAME") {
                        copyField(team.name, c.text());
                    } else if (cn == "JOUEUR") {
                        for (const domElement_t& p : c.childNodes()) {
                            if (p.nodeName() == "PLAYER") member = p.text();
                            if (team.members.size() >= size_t(TEAM_MEMBER_MAX)) continue;
                            teamMember_t m{};
                            copyField(m.name, member);
                            team.members.push_back(m);
                        }
                    }
                }
                teams.push_back(team);
            }
        }
    }
}

void readMapObjectsAnswer(const domElement_t& root, std::vector<mapObject_t>& objects) {
    for (const domElement_t& item : root.childNodes()) {
        if (item.nodeName() != "OBJ") continue;
        if (objects.size() >= size_t(MAP_OBJECT_MAX)) break;
        // Coordinates without an element stay 0. The slots follow the order of names: 0 to 2
        // position, 3 to 5 forward, 6 to 8 up.
        double v[9] = {};
        static const char* const names[9] = {"X", "Y", "Z", "DX", "DY", "DZ", "HX", "HY", "HZ"};
        int type = 0;
        for (const domElement_t& c : item.childNodes()) {
            const std::string n = c.nodeName();
            for (int k = 0; k < 9; ++k)
                if (n == names[k]) v[k] = leadingDouble(c.text());
            if (n == "TYPE") type = leadingInt(c.text());
        }
        // A missing or non-numeric TYPE leaves 0 and is dropped here too.
        if (type < 1) continue;
        bool usable = true;
        // leadingDouble may return infinity or NaN, and the conversion to float below needs a
        // value in float's range, about 3.4e38; the 1e30 limit keeps well under it. The next loop
        // holds the position alone to the tighter MAP_OBJECT_REACH.
        for (int k = 0; k < 9; ++k) usable = usable && std::isfinite(v[k]) && std::fabs(v[k]) <= 1e30;
        for (int k = 0; k < 3; ++k) usable = usable && std::fabs(v[k]) <= MAP_OBJECT_REACH;
        if (!usable) continue;
        mapObject_t o;
        o.position = vec3_t(float(v[0]), float(v[1]), float(v[2]));
        o.forward = vec3_t(float(v[3]), float(v[4]), float(v[5]));
        o.up = vec3_t(float(v[6]), float(v[7]), float(v[8]));
        o.type = type;
        objects.push_back(o);
    }
}
