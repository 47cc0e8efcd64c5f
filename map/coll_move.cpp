// coll_move.cpp - sweeps, the slide with its floor, ceiling, wall and step rules, the push out, and the
// other players' hulls.
#include "map/coll_move.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

thread_local pointBounds_t* testedPoints = nullptr;

void noteTested(const vec3d_t& p)
{
    if (testedPoints)
        testedPoints->add(p);
}

// cos 60 degrees as the game computes it, in single precision: a face whose normal's z is above it is a
// floor, below its negative a ceiling.
double floorLimit()
{
    static const double limit = std::cos(60.0f * 3.1415927f / 180.0f);
    return limit;
}

// The step behind a vertical wall just hit at contact (the move's direction was move, the wall's normal
// n): a floor within 20 units above, free to stand on, and free to reach back over the wall's top.
bool stepIsFree(std::span<const collBox_t* const> hulls, const vec3d_t& contact, const vec3d_t& move,
                const vec3d_t& n, double step)
{
    const vec3d_t h = vec3dNormalized({move.x, move.y, 0});
    vec3d_t probe = vec3dAdd(contact, vec3dScale(h, -4 / vec3dDot(h, n)));  // 4 units into the wall
    probe.z += 20;
    const vec3d_t down{0, 0, -20};
    double fraction;
    vec3d_t floorNormal;
    if (!sweepBoxes(hulls, probe, down, fraction, floorNormal, step) || !(floorNormal.z > floorLimit()))
        return false;
    const double backOff = -0.1 / vec3dDot(floorNormal, down);
    const vec3d_t landing = vec3dAdd(probe, vec3dScale(down, fraction - backOff));
    if (hullContaining(hulls, landing))
        return false;
    vec3d_t unusedNormal;
    return !sweepBoxes(hulls, landing, vec3dSub({contact.x, contact.y, landing.z}, landing), fraction,
                       unusedNormal, step);
}

}  // namespace

ownedHulls_t makePlayerShapeHulls(bool moverCrouching, bool otherCrouching)
{
    const vec3d_t box = collBoxSizes[moverCrouching ? BOX_CROUCHING : BOX_STANDING];
    const double halfHeight = otherCrouching ? 19 : 30;
    float cs[13], sn[13];
    for (int i = 0; i <= 12; ++i) {
        const float radians = static_cast<float>(30 * i) * 3.1415927f / 180.0f;
        cs[i] = 17.0f * std::cos(radians);
        sn[i] = 17.0f * std::sin(radians);
    }
    ownedHulls_t hulls;
    hulls.reserve(14);
    for (int i = 0; i < 12; ++i) {
        const polygon_t quad = {{cs[i], sn[i], -halfHeight}, {cs[i], sn[i], halfHeight},
                                {cs[i + 1], sn[i + 1], halfHeight}, {cs[i + 1], sn[i + 1], -halfHeight}};
        hulls.push_back(makeCollBox(quad, box));
    }
    for (double z : {halfHeight, -halfHeight}) {
        polygon_t cap;
        for (int i = 0; i < 12; ++i)
            cap.push_back({cs[i], sn[i], z});
        hulls.push_back(makeCollBox(cap, box));
    }
    return hulls;
}

void appendPlayerHulls(moveScratch_t& scratch, const playerShapeLists_t& shapes, int moverBox,
                       std::span<const playerBox_t> players)
{
    auto shapesOf = [&](const playerBox_t& p) -> const std::vector<collBox_t*>& {
        return shapes[moverBox + 2 * (p.crouching ? 1 : 0)];
    };
    size_t needed = 0;
    for (const playerBox_t& p : players)
        needed += shapesOf(p).size();
    if (scratch.moved.size() < needed)
        scratch.moved.resize(needed);  // before any pointer into the pool is taken
    size_t slot = 0;
    for (const playerBox_t& p : players) {
        const vec3d_t offset = widen(p.position);
        for (const collBox_t* hull : shapesOf(p)) {
            copyCollBoxMoved(offset, scratch.moved[slot], *hull);
            scratch.hulls.push_back(&scratch.moved[slot]);
            ++slot;
        }
    }
}

void pointBounds_t::add(const vec3d_t& p)
{
    for (int a = 0; a < 3; ++a) {
        min[a] = std::min(min[a], p[a]);
        max[a] = std::max(max[a], p[a]);
    }
}

bool pointBounds_t::overlaps(const pointBounds_t& other) const
{
    for (int a = 0; a < 3; ++a)
        if (max[a] < other.min[a] || min[a] > other.max[a])
            return false;
    return true;
}

bool pointBounds_t::within(const pointBounds_t& other, double margin) const
{
    for (int a = 0; a < 3; ++a)
        if (!(min[a] >= other.min[a] + margin && max[a] <= other.max[a] - margin))
            return false;
    return true;
}

bool appendPlayerHullsWithin(moveScratch_t& scratch, const playerShapeLists_t& shapes, int moverBox,
                             std::span<const playerBox_t> players, const pointBounds_t& reach)
{
    // The bounds of all hulls of each posture's shape, about the other player's position.
    pointBounds_t shapeBounds[2];
    for (int crouching = 0; crouching < 2; ++crouching)
        for (const collBox_t* hull : shapes[moverBox + 2 * crouching]) {
            shapeBounds[crouching].add(hull->boundsMin);
            shapeBounds[crouching].add(hull->boundsMax);
        }
    std::vector<playerBox_t>& near = scratch.nearPlayers;
    near.clear();
    for (const playerBox_t& p : players) {
        const pointBounds_t& shape = shapeBounds[p.crouching ? 1 : 0];
        const vec3d_t at = widen(p.position);
        pointBounds_t moved;
        moved.add(vec3dAdd(shape.min, at));
        moved.add(vec3dAdd(shape.max, at));
        if (moved.overlaps(reach))
            near.push_back(p);
    }
    appendPlayerHulls(scratch, shapes, moverBox, near);
    return near.size() < players.size();
}

testedPointsRecorder_t::testedPointsRecorder_t(pointBounds_t& bounds) : previous(testedPoints)
{
    testedPoints = &bounds;
}

testedPointsRecorder_t::~testedPointsRecorder_t()
{
    testedPoints = previous;
}

namespace {

// Whether one of the samples start + unit * step * i, i = 1 .. count, lies within the hull's bounds. Only
// the samples on the stretch of the line inside the bounds can, so a long move costs no more than a short
// one; the stretch's end samples are tested with their neighbours against rounding.
bool sampleWithinBounds(const collBox_t& hull, const vec3d_t& start, const vec3d_t& unit, double step, double count)
{
    double lo = step, hi = step * count;
    for (int a = 0; a < 3; ++a) {
        if (unit[a] == 0) {
            if (!(start[a] >= hull.boundsMin[a] && start[a] <= hull.boundsMax[a]))
                return false;
            continue;
        }
        double t1 = (hull.boundsMin[a] - start[a]) / unit[a], t2 = (hull.boundsMax[a] - start[a]) / unit[a];
        if (t1 > t2)
            std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
    }
    if (!(lo <= hi + step))
        return false;
    const double first = std::max(1.0, std::ceil(lo / step) - 1), last = std::min(count, std::floor(hi / step) + 1);
    for (double i : {first, first + 1, last - 1, last})
        if (i >= 1 && i <= count && i >= first && i <= last &&
            hull.boundsContain(vec3dAdd(start, vec3dScale(unit, step * i))))
            return true;
    return false;
}

}  // namespace

bool sweepBoxes(std::span<const collBox_t* const> hulls, const vec3d_t& start, const vec3d_t& move,
                double& fraction, vec3d_t& normal, double step)
{
    fraction = 1;
    const double length = vec3dLength(move);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    const vec3d_t unit = vec3dDiv(move, length);
    const double samples = std::floor(length / step);
    const vec3d_t end = vec3dAdd(start, move);
    noteTested(start);
    noteTested(end);
    bool hit = false;
    for (const collBox_t* hull : hulls) {
        if (!hull->boundsContain(start) && !hull->boundsContain(end) &&
            !sampleWithinBounds(*hull, start, unit, step, samples))
            continue;
        double f;
        vec3d_t n;
        if (hull->segmentCrosses(start, move, f, n) && f < fraction) {
            fraction = f;
            normal = n;
            hit = true;
        }
    }
    return hit;
}

bool slideMove(std::span<const collBox_t* const> hulls, bool& onGround, bool& hitCeiling, bool& stepped,
               vec3d_t& target, double step, vec3d_t start)
{
    onGround = hitCeiling = stepped = false;
    bool collided = false;
    for (int pass = 1; pass <= 3; ++pass) {
        const vec3d_t move = vec3dSub(target, start);
        double f;
        vec3d_t n;
        if (!sweepBoxes(hulls, start, move, f, n, step))
            break;
        collided = true;
        // Back off by what stands for 0.1 units along the normal (the face opposes the move).
        const double b = -0.1 / vec3dDot(n, move);
        const vec3d_t contact = vec3dAdd(start, vec3dScale(move, f - b));
        start = contact;
        if (pass == 3) {
            target = contact;
            break;
        }
        if (contact == target)
            continue;
        const vec3d_t rest = vec3dScale(move, 1 - f + b);
        if (n.z > floorLimit()) {
            // A floor: the rest of the move keeps its horizontal part and follows the slope.
            onGround = true;
            target.z -= vec3dDot(rest, n) / n.z;
            continue;
        }
        if (n.z < -floorLimit())
            hitCeiling = true;
        else if (n.z == 0 && stepIsFree(hulls, contact, move, n, step))
            stepped = true;
        target = vec3dSub(target, vec3dScale(n, vec3dDot(rest, n)));
    }
    return collided;
}

const collBox_t* hullContaining(std::span<const collBox_t* const> hulls, const vec3d_t& p)
{
    noteTested(p);
    for (const collBox_t* hull : hulls)
        if (hull->boundsContain(p) && hull->contains(p))
            return hull;
    return nullptr;
}

vec3d_t pushOutOfHulls(std::span<const collBox_t* const> hulls, int boxIndex, vec3d_t p)
{
    for (int pass = 0; pass < 10; ++pass) {
        const collBox_t* hull = hullContaining(hulls, p);
        if (!hull)
            break;
        // A standing box is pushed once per call; later passes would find it and leave it.
        if (pass > 0 && boxIndex == BOX_STANDING)
            break;
        p = pushOutOfBox(*hull, p);
    }
    return p;
}
