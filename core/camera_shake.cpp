// camera_shake.cpp - the camera's shake after a nearby blast: a damped sine from t = 1 to t = 7 seconds.
#include <cmath>

#include "core/engine.h"
#include "core/frame_limiter.h"

namespace {
constexpr float SHAKE_END = 7;
}

void Engine::updateCameraShake() {
    if (shakeTime < SHAKE_END) {
        const float t = shakeTime;
        shakeOffset = std::sin(50 * t) * std::exp(1 - t) / 5;
        shakeTime += frameTime;
    } else {
        shakeOffset = 0;
    }
}
