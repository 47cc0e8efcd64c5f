// coll_move.h - moving a player's box (as its centre point) through expanded hulls: sweeps, slides, steps,
// the push out of buried points, and the hulls of the other players.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/math3d.h"
#include "map/coll_box.h"

// Box index 0: standing, 1: crouching, 2: small (built for every face; nothing moves with it).
constexpr int BOX_STANDING = 0, BOX_CROUCHING = 1, BOX_SMALL = 2;
constexpr vec3d_t collBoxSizes[3] = {{34, 34, 60}, {34, 34, 38}, {10, 10, 10}};
constexpr double sweepSampleStep = 33;

// Another living player near the local one, as the frame snapshots it.
struct playerBox_t {
    vec3_t position;
    unsigned char crouching = 0;
};

inline vec3d_t widen(const vec3_t& v)
{
    return {v.x, v.y, v.z};
}

using hullList_t = std::vector<const collBox_t*>;
using ownedHulls_t = std::vector<std::unique_ptr<collBox_t>>;

// The other player's 12-sided prism (radius 17, height 60 standing or 38 crouching, centred on the origin)
// grown by the mover's box: 12 side hulls, then the top and the bottom cap hulls.
ownedHulls_t makePlayerShapeHulls(bool moverCrouching, bool otherCrouching);

// The four player-shape lists, indexed by mover crouching + 2 x other crouching (the World keeps them).
using playerShapeLists_t = std::vector<collBox_t*>[4];

// Storage reused from call to call, so that collecting hulls allocates nothing once warm: the hull list
// and the pool of moved copies of the other players' hulls.
struct moveScratch_t {
    hullList_t hulls;
    std::vector<collBox_t> moved;
    std::vector<playerBox_t> nearPlayers;  // the entries within reach of the move being made
    moveScratch_t() { hulls.reserve(512); }
};

// Appends to scratch.hulls moved copies (from scratch.moved) of the player shapes of each entry, in order.
void appendPlayerHulls(moveScratch_t& scratch, const playerShapeLists_t& shapes, int moverBox,
                       std::span<const playerBox_t> players);

// An axis-aligned box of points; empty until a point is added.
struct pointBounds_t {
    vec3d_t min{1e300, 1e300, 1e300}, max{-1e300, -1e300, -1e300};
    void add(const vec3d_t& p);
    bool overlaps(const pointBounds_t& other) const;
    // Whether every point of this box lies at least margin inside the other.
    bool within(const pointBounds_t& other, double margin) const;
};

// Like appendPlayerHulls, but only the entries whose hulls' bounds meet reach; returns whether an entry
// was left out. A hull whose bounds hold no point of reach is never entered by a segment, nor holds a
// point, that stays inside reach.
bool appendPlayerHullsWithin(moveScratch_t& scratch, const playerShapeLists_t& shapes, int moverBox,
                             std::span<const playerBox_t> players, const pointBounds_t& reach);

// While one is alive, sweepBoxes and hullContaining on this thread add every point they test (the ends of
// each swept segment, each point tested for inside) to its bounds.
class testedPointsRecorder_t {
public:
    explicit testedPointsRecorder_t(pointBounds_t& bounds);
    ~testedPointsRecorder_t();
    testedPointsRecorder_t(const testedPointsRecorder_t&) = delete;
    testedPointsRecorder_t& operator=(const testedPointsRecorder_t&) = delete;

private:
    pointBounds_t* previous;
};

// The nearest entry of the segment from start along move into any hull of the list: its fraction (1 when
// none) and the normal of the face entered. A hull's faces are tested only when a sample of the segment
// (every step units) falls within its bounds. A zero move hits nothing.
bool sweepBoxes(std::span<const collBox_t* const> hulls, const vec3d_t& start, const vec3d_t& move,
                double& fraction, vec3d_t& normal, double step);

// Up to three sweeps from start toward target, sliding along what they hit; target is updated in place.
// onGround: a floor (normal z above cos 60) was hit; hitCeiling: a ceiling (below -cos 60); stepped: a
// vertical wall with a free step of at most 20 units behind it. Returns whether anything was hit.
bool slideMove(std::span<const collBox_t* const> hulls, bool& onGround, bool& hitCeiling, bool& stepped,
               vec3d_t& target, double step, vec3d_t start);

// The first hull of the list that contains the point (bounds first), or none.
const collBox_t* hullContaining(std::span<const collBox_t* const> hulls, const vec3d_t& p);

// Pushes the point out of the hulls, one hull per pass and up to ten passes; with the standing box only the
// first pass moves it.
vec3d_t pushOutOfHulls(std::span<const collBox_t* const> hulls, int boxIndex, vec3d_t p);
