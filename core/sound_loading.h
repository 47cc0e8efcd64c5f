// sound_loading.h - the game's calls that play a sound slot or a sample and place the listener
// (defined beside Engine::loadSounds in sound_loading.cpp).
#pragma once

#include "core/math3d.h"

class snSound;

// A sound slot played without position, and the sample of a slot (null while no sound is loaded).
void playSoundSlot(int slot);
snSound* soundOfSlot(int slot);
// The head-up display's breathing slot: its volume (0..100, its playing voice's too), whether its own
// voice still plays, and that voice started again.
void setSoundSlotVolume(int slot, double volume);
bool soundSlotPlaying(int slot);
void replaySoundSlot(int slot);

// Sounds: relative to the listener, at a point, a slot at a point, and the listener itself.
void playSoundRelative(snSound* sound);
void playSoundAt(snSound* sound, const vec3_t& at);
void playSoundSlotAt(int slot, const vec3_t& at);
void setSoundListener(const vec3_t& eye, const vec3_t& target);
