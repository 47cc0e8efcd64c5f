// far_players_test.cpp - players the move cannot reach change nothing: collideWithBoxes with and without
// them, and against a slide over every player's hulls, ends at the same point with the same flags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "map/coll_grid.h"
#include "map/coll_world.h"
#include "testbed_fixture.h"

namespace {

struct moveResult_t {
    vec3_t target;
    bool collided, ceiling, stepped, ground;
    bool operator==(const moveResult_t& o) const
    {
        return target.x == o.target.x && target.y == o.target.y && target.z == o.target.z &&
               collided == o.collided && ceiling == o.ceiling && stepped == o.stepped && ground == o.ground;
    }
};

std::ostream& operator<<(std::ostream& out, const moveResult_t& r)
{
    return out << "(" << r.target.x << ", " << r.target.y << ", " << r.target.z << ") collided " << r.collided
               << " ceiling " << r.ceiling << " stepped " << r.stepped << " ground " << r.ground;
}

moveResult_t collide(World& w, int box, const std::vector<playerBox_t>& players, const vec3_t& start,
                     const vec3_t& target)
{
    moveResult_t r{target, false, false, false, false};
    r.collided = collideWithBoxes(r.ceiling, r.stepped, w, box, r.ground, players, start, r.target);
    return r;
}

// The slide over the cell's hulls and the hulls of every listed player, none left out.
moveResult_t slideOverEveryPlayer(World& w, int box, const std::vector<playerBox_t>& players, const vec3_t& start,
                                  const vec3_t& target)
{
    moveScratch_t scratch;
    for (const mapFace_t* face : *w.grid->cellAt(target.x, target.y, target.z))
        scratch.hulls.push_back(face->boxes[box]);
    appendPlayerHulls(scratch, w.playerShapes, box, players);
    vec3d_t to = widen(target);
    moveResult_t r{};
    r.collided = slideMove(scratch.hulls, r.ground, r.ceiling, r.stepped, to, sweepSampleStep, widen(start));
    r.target = vec3_t(float(to.x), float(to.y), float(to.z));
    return r;
}

// Eight players 40 units about the centre and, for the far list, 24 more in the room between 160 and
// 195 units away: no move of 20 units from near the centre reaches them.
struct crowd_t {
    std::vector<playerBox_t> near, all;
};

crowd_t crowdAround(const vec3_t& centre)
{
    crowd_t c;
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        c.near.push_back({centre + vec3_t(40 * std::cos(a), 40 * std::sin(a), i % 3 == 0 ? -11.0f : 0.0f),
                          (unsigned char)(i % 3 == 0)});
    }
    c.all = c.near;
    for (int i = 0; i < 24; ++i) {
        const float a = -1.4f + float(i) * 0.12f, r = 160.0f + float(i % 4) * 11.0f;
        c.all.push_back({centre + vec3_t(r * std::cos(a), r * std::sin(a), i % 2 ? -11.0f : 0.0f),
                         (unsigned char)(i % 2)});
    }
    return c;
}

TEST_F(OnTestbed, FarPlayersChangeNoMove)
{
    // The mover 23 units from the wall at x = 0 of the test room (its hull reaches x = 17): some moves
    // reach the wall, some graze it, some meet the players.
    const vec3_t centre{40, 900, 30.1f};
    const crowd_t crowd = crowdAround(centre);
    int collided = 0, compared = 0;
    for (int box : {BOX_STANDING, BOX_CROUCHING}) {
        const vec3_t origin = centre + vec3_t(0, 0, box == BOX_CROUCHING ? -11.0f : 0.0f);
        // Moves of several lengths in 72 directions.
        for (int d = 0; d < 72; ++d) {
            for (float length : {3.0f, 8.0f, 20.0f}) {
                const float a = float(d) * 0.0872665f;
                const vec3_t start = origin + vec3_t(float(d % 5) - 2, float(d % 7) - 3, 0);
                const vec3_t target = start + vec3_t(length * std::cos(a), length * std::sin(a), -10);
                SCOPED_TRACE(::testing::Message() << "box " << box << " direction " << d << " length " << length);
                const moveResult_t withNear = collide(*map, box, crowd.near, start, target);
                const moveResult_t withAll = collide(*map, box, crowd.all, start, target);
                EXPECT_EQ(withAll, withNear);
                EXPECT_EQ(withAll, slideOverEveryPlayer(*map, box, crowd.all, start, target));
                collided += withAll.collided;
                ++compared;
            }
        }
    }
    EXPECT_GT(collided, compared / 4) << "the moves must reach the wall and the players";
}

// A long move reaches players a short one does not: they are swept like the others.
TEST_F(OnTestbed, PlayersAlongALongMoveStillStopIt)
{
    const vec3_t start{300, 900, 30.1f};
    const std::vector<playerBox_t> ahead = {{{460, 900, 30.1f}, 0}};
    const moveResult_t r = collide(*map, BOX_STANDING, ahead, start, start + vec3_t(200, 0, 0));
    EXPECT_TRUE(r.collided);
    EXPECT_NEAR(r.target.x, 460 - 34.1f, 0.01f);
    EXPECT_EQ(r, slideOverEveryPlayer(*map, BOX_STANDING, ahead, start, start + vec3_t(200, 0, 0)));
}

// A move that grazes the floor backs off far along itself (0.1 units off the floor is 20 moves back at
// this slant), and its second sweep runs from there: a player behind the mover, beyond the usual reach of
// an 8-unit move, stops it as it does when every player is swept.
TEST_F(OnTestbed, PlayerBehindAGrazingMoveIsSwept)
{
    const vec3_t start{500, 900, 30.0025f};
    const vec3_t target = start + vec3_t(8, 0, -0.005f);
    const std::vector<playerBox_t> behind = {{{390, 900, 30.1f}, 0}};
    const moveResult_t alone = collide(*map, BOX_STANDING, {}, start, target);
    const moveResult_t withPlayer = collide(*map, BOX_STANDING, behind, start, target);
    EXPECT_TRUE(alone.ground);
    EXPECT_NE(withPlayer.target.x, alone.target.x) << "the player behind must stop the second sweep";
    EXPECT_EQ(withPlayer, slideOverEveryPlayer(*map, BOX_STANDING, behind, start, target));
}

}  // namespace
