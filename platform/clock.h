// clock.h - the clocks: 32-bit millisecond ticks, a millisecond and a microsecond counter.
// All read one monotonic source that a test can replace with a fake it drives by hand.
#pragma once

#include <cstdint>

class clockSource_t {
public:
    virtual ~clockSource_t() = default;
    virtual int64_t micros() = 0;           // monotonic microseconds
    virtual void sleepMicros(int64_t us) = 0;
};

// Ticks in milliseconds, low 32 bits: compare them only as unsigned differences.
uint32_t tickCount();     // the periodic jobs, round countdowns, network ticks
uint32_t mediaTime();     // effect lifetimes, fuses, decals (same source as tickCount)
int64_t nowMs();          // high-resolution milliseconds
int64_t nowMicros();
void sleepMs(int ms);     // negative or 0: returns at once

// Replace the clock (nullptr restores the real one). Not thread-safe against readers:
// set it before the code under test starts.
void setClockSource(clockSource_t* source);

// A clock the test advances; sleeping advances it too.
class fakeClock_t : public clockSource_t {
public:
    int64_t now = 0;
    int64_t slept = 0;  // total microseconds asked to sleep
    int64_t micros() override { return now; }
    void sleepMicros(int64_t us) override {
        if (us > 0) { now += us; slept += us; }
    }
    void advanceMs(int64_t ms) { now += ms * 1000; }
};
