// energy_bar.h - energyBar_t: the stamina meter that sprinting and jumping spend and that refills with time.
#pragma once

#include <cstdint>

// Main thread only. Stamps are milliseconds of the high-resolution clock, kept in 32 bits and
// compared as signed differences, so that they stay right across the counter's wrap.
class energyBar_t {
public:
    energyBar_t();
    // Sprinting: takes amount at most once per 100 ms; between takes the sprint goes on (true).
    bool consume(double amount);
    // Jumping: takes percent (clamped to 0..100) of the energy left and returns what was taken.
    double takePercent(double percent);
    // Every frame: 0.15 per 10 ms elapsed, at most 100.
    void regenerate();

    double energy = 100;
    int32_t regenStamp = 0;
    int32_t sprintGate = 0;
    int32_t jumpGate = 0;
};
