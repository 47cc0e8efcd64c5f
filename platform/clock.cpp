// clock.cpp - steady_clock behind the game's clocks, replaceable by a fake.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Supplies time and sleeping through one replaceable source, which the free functions reach
// through current. The pointer is not owned, so a replacement must outlive its use.
class realClock_t : public clockSource_t {
public:
    int64_t micros() override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sleepMicros(int64_t us) override {
        if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
};
realClock_t realClock;
std::atomic<clockSource_t*> current{&realClock};
}  // namespace

void setClockSource(clockSource_t* source) { current.store(source ? source : &realClock); }

int64_t nowMicros() { return current.load()->micros(); }
int64_t nowMs() { return nowMicros() / 1000; }
// The count wraps after 2^32 ms, about 49.7 days; from 4294967290 to 4 the unsigned difference is
// still 10.
uint32_t tickCount() { return static_cast<uint32_t>(nowMs()); }
uint32_t mediaTime() { return static_cast<uint32_t>(nowMs()); }

void sleepMs(int ms) {
    // Widened before multiplying, since 3000000 ms times 1000 would overflow a 32-bit int.
    if (ms > 0) current.load()->sleepMicros(int64_t(ms) * 1000);
}
