// audio_device.cpp - the probe of the default OpenAL output device.
#include "platform/audio_device.h"

#include <AL/alc.h>

#include <atomic>

namespace {
std::atomic<bool> forcedNull{false};

bool probe() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    alcCloseDevice(device);
    return true;
}
}  // namespace

bool audioDevicePresent() {
    if (forcedNull.load()) return false;
    static const bool present = probe();
    return present;
}

void forceNullAudioDevice(bool on) { forcedNull.store(on); }
