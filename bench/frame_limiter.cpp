// frame_limiter.cpp - how closely the frame limiter holds 60 and 144 fps over 600 real frames.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/frame_limiter.h"
#include "platform/clock.h"

namespace {
// 600 frames of 2 ms of work at the target rate; reports the mean period's error and the
// worst single frame, in milliseconds.
void limiterAccuracy(benchmark::State& state) {
    const int fps = int(state.range(0));
    const double target = 1000.0 / fps;
    double meanError = 0, worst = 0;
    for (auto _ : state) {
        frameLimiter_t limiter(fps);
        limiter.countFrame();
        limiter.waitForNextFrame();
        int64_t start = nowMicros(), last = start;
        double worstFrame = 0;
        for (int i = 0; i < 600; ++i) {
            sleepMs(2);
            limiter.countFrame();
            limiter.waitForNextFrame();
            int64_t now = nowMicros();
            worstFrame = std::max(worstFrame, std::fabs((now - last) / 1000.0 - target));
            last = now;
        }
        meanError = (last - start) / 1000.0 / 600 - target;
        worst = worstFrame;
    }
    state.counters["mean_period_error_ms"] = meanError;
    state.counters["worst_frame_error_ms"] = worst;
    state.counters["target_ms"] = target;
}
}  // namespace

BENCHMARK(limiterAccuracy)->Arg(60)->Arg(144)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
