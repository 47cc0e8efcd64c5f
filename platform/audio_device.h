// audio_device.h - whether this machine can play sound. Without an output device (CI, a server
// without sound) the game still loads and counts its sounds and plays nothing.
#pragma once

// Probes the default output device once; later calls return the first answer.
bool audioDevicePresent();
// Tests: true makes every later answer "no device"; false returns to the probe.
void forceNullAudioDevice(bool on);
