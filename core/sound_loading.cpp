// sound_loading.cpp - Engine::loadSounds and the game's calls that play a slot or place the listener.
#include <algorithm>

#include "core/data_files.h"
#include "core/diagnostics.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/sound_slots.h"

namespace {
// Fills the engine's sound slots from their files and gives the rest of the game plain functions
// to play them. Loading reads the shared fallback sample first, then each slot that has a path.
// Calls by slot number go through slotOf, which finds no slot before the engine exists or for an
// index out of range; calls by pointer skip null.
constexpr float DEFAULT_MIN_DISTANCE = 512, DEFAULT_ATTENUATION = 10;

snSound* slotOf(int slot) {
    if (!engine || slot < 0 || slot >= SOUND_SLOT_COUNT) return nullptr;
    return &engine->sounds[slot];
}
}  // namespace

// Later tests overwrite the defaults: slot 13 gets distance 40 and attenuation 10, slot 57 gets
// 100 and 3, slot 90 keeps 512 but gets attenuation 1.
void soundSlotSettings(int slot, float& minimumDistance, float& attenuation) {
    minimumDistance = DEFAULT_MIN_DISTANCE;
    attenuation = DEFAULT_ATTENUATION;
    if ((slot >= 12 && slot <= 15) || (slot >= 30 && slot <= 32)) minimumDistance = 40;  // footsteps
    if (slot >= 56 && slot <= 59) {  // impacts on walls
        minimumDistance = 100;
        attenuation = 3;
    }
    if (slot >= 88 && slot <= 91) attenuation = 1;  // the four sniper weapons carry far
}

void Engine::loadSounds() {
    const std::string fallbackPath = dataPath(DATA_ERROR_SOUND);
    // Read before the slots, because a slot whose own file fails hands this sample to its voice
    // while loading.
    if (!fallbackSound.load(fallbackPath))
        diagnostic("sound \"%s\" not read: slots whose file is missing play nothing\n", fallbackPath.c_str());
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
        sounds[slot].slot = slot;
        const std::string path = soundSlotPath(slot);
        if (path.empty()) continue;  // an empty slot: no sample, no fallback
        float minimumDistance, attenuation;
        soundSlotSettings(slot, minimumDistance, attenuation);
        loadSoundSlot(slot, path, minimumDistance, attenuation);
    }
}

bool Engine::loadSoundSlot(int slot, const std::string& path, float minimumDistance, float attenuation) {
    if (slot < 0 || slot >= SOUND_SLOT_COUNT) return false;
    snSound& s = sounds[slot];
    s.slot = slot;
    // Fallback and volume are set before load, which uses both to prepare the slot's own voice.
    s.fallback = &fallbackSound;
    s.minimumDistance = minimumDistance > 0 ? minimumDistance : 0.1;
    s.attenuation = attenuation < 0 ? 0 : attenuation;
    s.setVolume(std::clamp(config.volume, 0, 100));
    if (s.load(path)) return true;
    if (fallbackSound.loaded)
        diagnostic("sound \"%s\" not read: slot %d plays the fallback sample\n", path.c_str(), slot);
    else
        diagnostic("sound \"%s\" not read: slot %d stays silent\n", path.c_str(), slot);
    // False means the slot's own file failed, even when the fallback will sound.
    return false;
}

void playSoundSlot(int slot) {
    if (snSound* s = slotOf(slot)) s->play();
}

void playSoundSlotAt(int slot, const vec3_t& at) {
    if (snSound* s = slotOf(slot)) s->playAt(at.x, at.y, at.z);
}

void playSoundAt(snSound* sound, const vec3_t& at) {
    if (sound) sound->playAt(at.x, at.y, at.z);
}

void playSoundRelative(snSound* sound) {
    if (sound) sound->play();
}

snSound* soundOfSlot(int slot) { return slotOf(slot); }

void setSoundSlotVolume(int slot, double volume) {
    if (snSound* s = slotOf(slot)) s->setVolume(volume);
}

// A slot that is not loaded reads as playing, so that nothing tries to start it again.
bool soundSlotPlaying(int slot) {
    // Null means no engine or an index out of range; a valid slot whose own voice was never
    // started gives false.
    snSound* s = slotOf(slot);
    return !s || s->ownVoicePlaying();
}

void replaySoundSlot(int slot) {
    if (snSound* s = slotOf(slot)) s->replay();
}

void setSoundListener(const vec3_t& eye, const vec3_t& target) { placeSoundListener(eye, target); }
