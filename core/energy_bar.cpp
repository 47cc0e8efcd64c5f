// energy_bar.cpp - the stamina meter: sprint takes behind their gate, jump takes, regeneration.
#include "core/energy_bar.h"

#include <algorithm>

#include "platform/clock.h"

namespace {
constexpr double MAX_ENERGY = 100;
constexpr int32_t REGEN_STEP_MS = 10;
constexpr double REGEN_PER_STEP = 0.15;
constexpr int32_t SPRINT_GATE_MS = 100;
constexpr int32_t SPRINT_STALL_MS = 500;

int32_t nowStamp() { return int32_t(uint32_t(nowMs())); }

// b - a as a signed 32-bit difference: positive when b comes after a.
int32_t since(int32_t a, int32_t b) { return int32_t(uint32_t(b) - uint32_t(a)); }
}  // namespace

energyBar_t::energyBar_t() : regenStamp(nowStamp()), sprintGate(regenStamp), jumpGate(regenStamp) {}

bool energyBar_t::consume(double amount) {
    const int32_t now = nowStamp();
    if (since(sprintGate, now) < 0) return true;
    const bool taken = amount < energy;
    if (taken) energy -= amount;
    if (since(sprintGate, now) > SPRINT_STALL_MS)
        sprintGate = int32_t(uint32_t(now) + SPRINT_GATE_MS);
    else
        sprintGate = int32_t(uint32_t(sprintGate) + SPRINT_GATE_MS);
    return taken;
}

double energyBar_t::takePercent(double percent) {
    if (since(jumpGate, nowStamp()) < 0) return 0;
    const double taken = energy * std::clamp(percent, 0.0, 100.0) / 100;
    energy -= taken;
    return taken;
}

void energyBar_t::regenerate() {
    const int32_t elapsed = since(regenStamp, nowStamp());
    if (elapsed <= REGEN_STEP_MS) return;
    // Every step the loop "while stamp + 10 is before now" would take, at once: a long stay away from
    // the game costs no loop.
    const int32_t steps = (elapsed - 1) / REGEN_STEP_MS;
    energy = std::min(MAX_ENERGY, energy + REGEN_PER_STEP * double(steps));
    regenStamp = int32_t(uint32_t(regenStamp) + uint32_t(steps) * uint32_t(REGEN_STEP_MS));
}
