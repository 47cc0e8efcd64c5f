// view_outcomes.h - what a player's keys do to the overlay of its own window, read back by pixels: the
// scoreboard shown by its key, and the magazine count
// of the head-up display going down by a throw. Builds on game_driver.h: one game_t per program.
#pragma once

#include <string>

#include "game_driver.h"
#include "view_picture.h"

namespace viewOutcomes {

using namespace gameDriver;

inline windowPicture_t windowRegion(game_t& g, int x, int y, int width, int height) {
    return readWindowRegion(g.window, menuDriver::WIDTH, menuDriver::HEIGHT, x, y, width, height);
}

// The scoreboard is drawn over the view from 50 pixels off each side of the window and a fifth of its
// height off the bottom to a tenth off the top: a tinted backdrop, the team titles and a rule under them.
// Its upper band, read back: the titles and the rule, over whatever the view shows there.
inline windowPicture_t scoreboardBand(game_t& g) { return windowRegion(g, 80, 56, 480, 36); }

// The scoreboard key shows the board: the band, steady before the key (no board coming or going), is
// tinted and written over for most of its pixels after it, whatever the view behind (the backdrop is
// translucent, so no one colour can tell it).
inline void expectScoreboardShown(game_t& g) {
    windowPicture_t before = scoreboardBand(g), now;
    EXPECT_TRUE(g.waitFor([&] {
        runCommand("sleep 0.3");
        now = scoreboardBand(g);
        const bool steady = differingShare(now, before) < 0.05;
        before = now;
        return steady;
    }, 30000)) << g.name << ": the view never stood still";
    const auto shown = [&] { return differingShare(scoreboardBand(g), before) > 0.5; };
    EXPECT_TRUE(g.waitFor([&] {
        g.hold(KEY_SCOREBOARD, 0.3);  // a press longer than a slow frame
        return g.waitFor(shown, 3000);
    })) << g.name << ": no scoreboard; " << differingShare(scoreboardBand(g), before) << " of its band changed";
    g.screenshot("scoreboard");
}

// The top half of the magazine count's first digit on the head-up display (the news ticker runs across
// the lower half).
inline windowPicture_t magazineDigit(game_t& g) { return windowRegion(g, 380, 436, 24, 12); }

// One press of the fire button throws the explosive in hand: the count drops by one at once.
inline void expectThrowTakesOneFromTheCount(game_t& g) {
    windowPicture_t before = magazineDigit(g), now;
    g.waitFor([&] {  // the count drawn since the weapon change
        runCommand("sleep 0.2");
        now = magazineDigit(g);
        const bool still = differingPixels(now, before) == 0;
        before = now;
        return still;
    }, 10000);
    const auto dropped = [&] { return differingPixels(before, magazineDigit(g)) >= 40; };
    fire(g);
    EXPECT_TRUE(g.waitFor(dropped, 10000)) << g.name << ": the count stayed after the throw";
    g.screenshot("grenade");
}

}  // namespace viewOutcomes
