// score_board.cpp - the scoreboard's rows, rules lines, team totals and countdowns.
#include "graphics/score_board.h"

#include <cstdio>

#include "core/aplayer.h"
#include "core/data_files.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "platform/session/session_peer.h"

namespace {
constexpr int ROW_HEIGHT = 16;
// Counted in bytes by the %.*s precision. With an int of at most 11 characters, the dash and the
// terminator, a row's first text needs at most 22 of numberAndName's 24 bytes.
constexpr int NAME_CUT = 9;
// Whole seconds are subtracted from this, so the text reads 3 during the first 999 ms, 2 from 1000
// ms and 1 from 2000 ms.
constexpr int ROUND_COUNTDOWN_SECONDS = 3;

// No peer and a failed query both give 0, so draw prints a 0 in the latency column instead of
// dropping the row.
uint32_t askPeer(sessionPeer_t* peer, uint32_t dpnid) {
    if (!peer) return 0;
    sessionConnectionInfo_t info;
    info.size = sizeof info;
    return sessionFailed(peer->GetConnectionInfo(dpnid, &info, 0)) ? 0 : info.roundTripLatencyMs;
}

void print(font_t* font, int x, int y, const char* text) {
    if (font) font->print(x, y, text);
}
}  // namespace

// The number comes from the array index, not from the rank within a team, so one column can show
// 1, 4 and 5.
scoreBoardRow_t scoreBoardRow(int index, const Aplayer& p, bool ctf, uint32_t latencyMs) {
    scoreBoardRow_t r;
    std::snprintf(r.numberAndName, sizeof r.numberAndName, "%d-%.*s", index + 1, NAME_CUT, p.name);
    if (ctf)
        std::snprintf(r.counters, sizeof r.counters, "%d|%d|%d", p.frags, p.deaths, p.captures);
    else
        std::snprintf(r.counters, sizeof r.counters, "%d|%d", p.frags, p.deaths);
    std::snprintf(r.latency, sizeof r.latency, "%u", latencyMs);
    return r;
}

const char* damageModeText(int damageMode) {
    static const char* const texts[] = {"D\xe9g\xe2ts normaux", "D\xe9g\xe2ts ennemis", "D\xe9g\xe2ts fireself"};
    return damageMode >= 0 && damageMode < 3 ? texts[damageMode] : "";
}

// The lambda keeps the raw peer pointer and uses it at each draw, so the peer must outlive the
// board or latencyOf must be replaced first.
scoreBoard_t::scoreBoard_t(sessionPeer_t* peer, font_t* f) : font(f) {
    latencyOf = [peer](uint32_t dpnid) { return askPeer(peer, dpnid); };
    backdrop.load(dataPath(DATA_SCOREBOARD_BACKDROP).c_str());
}

void scoreBoard_t::draw(int w, int h, const std::vector<Aplayer*>& players, int scoreGign, int scoreTerro, bool ctf,
                        bool duel, bool team, int roundPhase, int roundElapsed, int damageMode, bool sniper,
                        bool thirdPersonAllowed, bool headshotOnly, bool autoBalance) {
    // Phase 1 keeps the panel up whatever shownTime says. Leaving here, before the first d2 call,
    // keeps the drawing state untouched when nothing is shown.
    if (roundPhase != 1 && !(shownTime < SHOW_SECONDS)) return;
    d2BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d2Blend(true);
    d2DepthWrites(false);
    d2Colour(0.5f, 1, 1, 0.5f);
    {
        const float x0 = 50, x1 = float(w - 50), y0 = float(h / 5), y1 = float(h / 1.1);
        const float x[4] = {x0, x1, x1, x0}, y[4] = {y0, y0, y1, y1};
        static const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        d2Quad(x, y, backdrop.texture.name, uv);
    }

    // The rule lines hang around this height in steps of 16: for h = 600 it is 200, with the mode
    // at 216 and the view rule at 184.
    const int y0 = h - (2 * h / 3);
    // Later tests override earlier ones, so with several flags set team wins over sniper, sniper
    // over duel and duel over ctf.
    const char* mode = "Mode Normal";
    if (ctf) mode = "Mode Capture de drapeau";
    if (duel) mode = "Mode Duel";
    if (sniper) mode = "Mode Sniper";
    if (team) mode = "Mode Equipe";
    print(font, 242, y0 + 16, mode);
    print(font, 242, y0, damageModeText(damageMode));
    // The final e is written \x65 because a hex escape swallows every hex digit that follows:
    // \xe9e would be read as one number.
    print(font, 242, y0 - 16,
          thirdPersonAllowed ? "Vue 3\xe8me personne autoris\xe9\x65" : "Vue 3\xe8me personne interdite");
    if (headshotOnly) print(font, 242, y0 - 32, "Mode Headshot Only");
    if (autoBalance) print(font, 242, y0 - 48, "Partie auto-\xe9quilibr\xe9\x65");
    char text[64];
    if (ctf || duel) {
        std::snprintf(text, sizeof text, "%d secondes", ROUND_COUNTDOWN_SECONDS - roundElapsed / 1000);
        print(font, 290, y0 + 32, text);
        if (ctf) print(font, 290, y0 + 48, "F3 pour changer d'\xe9quipe");
    }

    const int top = 2 * h / 3;
    for (int column = 0; column < 2; ++column) {
        int y = top;
        for (size_t j = 0; j < players.size(); ++j) {
            const Aplayer* p = players[j];
            // A skipped slot still counts in j, which keeps the printed numbers equal to array
            // places. A player whose team is neither 0 nor 1 appears in no column.
            if (!p || p->team != column) continue;
            const scoreBoardRow_t row = scoreBoardRow(int(j), *p, ctf, latencyOf ? latencyOf(p->dpnid) : 0);
            y -= ROW_HEIGHT;
            const float grey = 128 / 255.0f;
            if (p->dead) d2Colour(grey, grey, grey, 1);
            else d2Colour(1, 1, 1, 1);
            print(font, 400 * column + 50, y, row.numberAndName);
            d2Colour(1, 1, 0, 1);
            print(font, 400 * column + 226, y, row.counters);
            d2Colour(grey, grey, grey, 1);
            print(font, 400 * column + 322, y, row.latency);
        }
        // Set again after the rows, which leave grey behind. The respawn line below inherits this
        // colour.
        d2Colour(0.7f, 0.7f, 0.4f, 1);
        std::snprintf(text, sizeof text, "Equipe %d", column + 1);
        print(font, 400 * column + 98, top + 16, text);
        std::snprintf(text, sizeof text, "%d pts", column == 0 ? scoreGign : scoreTerro);
        print(font, 400 * column + 98, top, text);
    }
    if (respawnSeconds > 0) {
        std::snprintf(text, sizeof text, "%d secondes restantes avant r\xe9\x61pparition", respawnSeconds);
        print(font, 60, h / 5, text);
    }
    // Undoes the switch made before the backdrop. Blending stays on for whatever is drawn next.
    d2DepthWrites(true);
}
