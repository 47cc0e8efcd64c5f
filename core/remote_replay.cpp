// remote_replay.cpp - a remote player shown from its received states: the replay clock, which runs
// faster while states pile up, the pair of states it stands between, the interpolation of position,
// angles, head pitch and animation frames, and the replay of the player's shots when their time comes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/effects.h"
#include "core/random.h"

namespace {

constexpr float MIN_INTERVAL = 0.001f;  // two states with one tick are 1 ms apart
constexpr int MIN_FOOTSTEP_MS = 100, MAX_FOOTSTEP_MS = 3000;
constexpr int MAX_TRAVEL_CYCLES = 1000;  // whole animation cycles a pair may add for its distance

// b - a in seconds, as a signed 32-bit tick difference.
float secondsBetween(uint32_t a, uint32_t b) { return float(int32_t(b - a)) / 1000.0f; }

// Whether tick a is at or before tick b (signed 32-bit difference: right across the wrap).
bool atOrBefore(uint32_t a, uint32_t b) { return int32_t(b - a) >= 0; }

// trunc(x) as an int, with NaN and values past the int range brought to 0 and the range's ends.
int truncInt(double x) {
    if (!(x == x)) return 0;
    if (x >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(x);
}

// An angle difference brought into [-180, 180] by whole turns.
int wrapTurn(int d) {
    d %= 360;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// x modulo m (m > 0) in [0, m).
int positiveModulo(int x, int m) {
    const int r = x % m;
    return r < 0 ? r + m : r;
}

bool finiteVector(const vec3_t& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteState(const playerSnapshot_t& s) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.position[i]) || !std::isfinite(s.angles[i])) return false;
    return std::isfinite(s.headPitch);
}

}  // namespace

void Aplayer::replayRemote(float dt, remotePlayerQueues_t& queues) {
    std::deque<playerSnapshot_t>& queued = queues.snapshots;
    if (bodyModel.frameA == float(referencePose[0]) && bodyModel.sequenceA == referencePose[1] &&
        bodyModel.frameB == float(referencePose[2]) && bodyModel.sequenceB == referencePose[3])
        drawType = 1;

    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    const uint32_t newest = queued.empty() ? toSnapshot.tick : queued.back().tick;
    // Never negative: a replay ahead of its newest state does not run backwards.
    const float lag = std::max(0.0f, secondsBetween(fromSnapshot.tick, newest) - replayClock);
    replayClock += dt * (1 + lag);
    // The first states are taken at once: until then the record shows where its join put it.
    if (!replayStarted && !queued.empty()) replayClock = std::max(replayClock, 2 * replayInterval);
    float f = replayClock / replayInterval;

    const float speed = deltaLength / (replayInterval * 40);
    const float steps = speed * float(queued.size());
    footstepInterval = steps > 0 ? std::clamp(truncInt(3000.0 / steps), MIN_FOOTSTEP_MS, MAX_FOOTSTEP_MS)
                                 : MAX_FOOTSTEP_MS;

    bool newPair = false;
    while (f > 1) {  // at most one turn per queued state
        if (queued.empty()) {
            running = false;
            replayClock = replayInterval;
            f = 1;
            break;
        }
        const playerSnapshot_t next = queued.front();
        queued.pop_front();
        if (!finiteState(next)) continue;  // a peer's state that would give NaN: dropped
        if (!replayStarted) {
            // The first state makes a pair of its own, alive or dead as it says: no slide from the origin.
            toSnapshot = next;
            if (!next.dead) queues.keepDead = false;
        }
        fromSnapshot = toSnapshot;
        toSnapshot = next;
        replayClock -= replayInterval;
        replayInterval = std::max(MIN_INTERVAL, secondsBetween(fromSnapshot.tick, toSnapshot.tick));
        f = replayClock / replayInterval;
        newPair = true;
        replayStarted = true;
    }

    replayShots(fromSnapshot.tick + uint32_t(truncInt(double(replayClock) * 1000)), queues.shotEvents);
    if (newPair) {
        takeSnapshots(queues.keepDead);
        f = std::min(1.0f, replayClock / replayInterval);  // a revived player's pair is shown at its end
    }
    if (!std::isfinite(f)) f = 1;
    if (replayStarted) interpolate(f);
}

void Aplayer::takeSnapshots(bool& keepDead) {
    const playerSnapshot_t& from = fromSnapshot;
    const playerSnapshot_t& to = toSnapshot;
    if (from.dead && !to.dead) {
        replayClock = replayInterval;
        keepDead = false;
    }
    moveDirection = float(from.moveDirection);
    bodyModel.crouching = from.crouching != 0;
    running = to.running != 0;
    stateBit3 = to.stateBit3 != 0;
    dead = bodyModel.dead = to.dead != 0 || keepDead;

    float lengthSquared = 0;
    for (int i = 0; i < 3; ++i) {
        positionDelta[i] = to.position[i] - from.position[i];
        if (!std::isfinite(positionDelta[i])) positionDelta[i] = 0;
        lengthSquared += positionDelta[i] * positionDelta[i];
    }
    deltaLength = std::sqrt(lengthSquared);
    if (!std::isfinite(deltaLength)) deltaLength = 0;

    const int direction = from.moveDirection < 0 ? -1 : 1;
    bodyModel.sequenceA = bodyModel.checkedSequence(from.sequenceA);
    lastFrameA = bodyModel.sequenceFrameCount(bodyModel.sequenceA) - 1;
    if (to.sequenceA == from.sequenceA && lastFrameA >= 1) {
        int64_t d = int64_t(to.frameA) - from.frameA;
        if ((d < 0 && direction != -1) || (d > 0 && direction == -1)) d += direction * lastFrameA;  // wrapped once
        const int cycles = std::min(MAX_TRAVEL_CYCLES, truncInt(std::trunc(deltaLength)) / 100);
        d += int64_t(cycles) * lastFrameA * direction;
        frameDeltaA = int(std::clamp<int64_t>(d, -(int64_t(1) << 30), int64_t(1) << 30));
    }
    bodyModel.sequenceB = bodyModel.checkedSequence(from.sequenceB);
    lastFrameB = bodyModel.sequenceFrameCount(bodyModel.sequenceB) - 1;
    if (to.sequenceB == from.sequenceB && lastFrameB >= 1) {
        int64_t d = int64_t(to.frameB) - from.frameB;
        if (to.frameB < from.frameB) d += lastFrameB;
        frameDeltaB = int(std::clamp<int64_t>(d, -(int64_t(1) << 30), int64_t(1) << 30));
    }

    headPitchDelta = truncInt(to.headPitch - from.headPitch);
    yawDelta = wrapTurn(truncInt(double(to.angles[1]) - from.angles[1]));
    turnDelta = wrapTurn(truncInt(double(to.angles[2]) - from.angles[2]));
}

void Aplayer::interpolate(float f) {
    const playerSnapshot_t& from = fromSnapshot;
    for (int i = 0; i < 3; ++i) position[i] = from.position[i] + f * positionDelta[i];
    bodyModel.headPitch = float(from.headPitch + f * headPitchDelta);
    angles[1] = from.angles[1] + f * float(yawDelta);
    angles[2] = from.angles[2] + f * float(turnDelta);
    if (lastFrameA > 0) {
        const int frame = truncInt(double(f) * frameDeltaA + std::trunc(double(from.frameA)));
        // Below 0 raised by whole cycles, above the last index taken modulo it.
        bodyModel.frameA = float(frame < 0 || frame > lastFrameA ? positiveModulo(frame, lastFrameA) : frame);
    }
    if (lastFrameB > 0) {
        const int frame = truncInt(double(f) * frameDeltaB + std::trunc(double(from.frameB)));
        bodyModel.frameB = float(positiveModulo(frame, lastFrameB));
    }
}

void Aplayer::replayShots(uint32_t replayTime, std::deque<netImpact_t>& events) {
    for (auto it = events.begin(); it != events.end();) {
        if (!atOrBefore(it->tick, replayTime)) {
            ++it;
            continue;
        }
        const netImpact_t& e = *it;
        const vec3_t p = e.point, b = e.origin, c = e.direction;
        if (!finiteVector(p) || !finiteVector(b) || !finiteVector(c)) {  // a peer's record that would give NaN
            it = events.erase(it);
            continue;
        }
        if (e.hitFlag != NET_HIT_SKY) {
            addMarkOfKind(e.hitFlag, 3, p, c);
            addBoomParticles(p, c * -1.0f);
        }
        addMarkOfKind(20, 3, p, b - p);
        playSoundSlotAt(56 + int(float(gameRand() & 0x7FFF) / 32767.0f * 3.0f), p);
        playFireSound();
        addBurstParticles(b, p - b);
        it = events.erase(it);
    }
}
