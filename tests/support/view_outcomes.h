// view_outcomes.h - what a player's keys do to the overlay of its own window, read back by pixels: the
// scoreboard's panel shown by its key, and the magazine count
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

// The scoreboard's backdrop (dark blue, nearly opaque) spans the window from 50 pixels off each side, a
// fifth of the height off the bottom and a tenth off the top; under its team titles a bright cyan rule
// two pixels high runs across it, 84 pixels from the window's top.
inline size_t scoreboardRulePixels(game_t& g) { return pixelsNear(windowRegion(g, 80, 82, 480, 5), 72, 190, 243, 48); }

// The scoreboard key shows the board: its rule, absent before, runs along most of its width.
inline void expectScoreboardShown(game_t& g) {
    constexpr size_t shown = 700, absent = 100;  // of the rule's 960 pixels
    EXPECT_LT(scoreboardRulePixels(g), absent) << g.name << ": a scoreboard before its key";
    EXPECT_TRUE(g.waitFor([&] {
        tap(g, KEY_SCOREBOARD);
        return g.waitFor([&] { return scoreboardRulePixels(g) >= shown; }, 3000);
    })) << g.name << ": no scoreboard; " << scoreboardRulePixels(g) << " pixels of its rule";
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
