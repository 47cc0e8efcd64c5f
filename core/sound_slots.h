// sound_slots.h - the 100 numbered sound slots: a WAV sample each, played at a point of the map or
// relative to the listener, with a pool of voices so that one sample can sound several times.
//
// Without an audio device (audioDevicePresent) the samples are still read and checked and every
// play is counted per slot with the settings it would have had; nothing sounds. The counts are
// kept with a device too (tests and the LAN test read them).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "core/math3d.h"

namespace sf {
class SoundBuffer;
class Sound;
}  // namespace sf

class Engine;

constexpr int SOUND_SLOT_COUNT = 100;

// A WAV file read once: the device's buffer, or without a device only its length.
struct snSample_t {
    bool loaded = false;
    uint64_t sampleCount = 0;
    std::shared_ptr<sf::SoundBuffer> buffer;  // only with an audio device
    // Mono 16-bit PCM WAV; false (and nothing kept) for a missing or unreadable file.
    bool load(const std::string& path);
};

// The settings a voice gets for one play.
struct soundPlay_t {
    int slot = -1;
    bool relative = false;  // heard at the listener's place
    vec3_t position;        // listener coordinates (the map's z is the listener's second axis)
    float volume = 0;
    float minimumDistance = 0;
    float attenuation = 0;
    bool fallback = false;  // the fallback sample sounded
};

class snSound {
public:
    static constexpr int MAX_VOICES = 16;  // per slot; a play beyond it does nothing

    int slot = -1;  // the slot number, for the play counts
    bool loaded = false;
    double volume = 100;
    double minimumDistance = 1;
    double attenuation = 1;
    const snSample_t* fallback = nullptr;

    snSound();
    virtual ~snSound();
    snSound(const snSound&) = delete;
    // Copies the sample, the settings and the fallback; the voice pool stays this slot's own.
    snSound& operator=(const snSound& other);

    bool load(const std::string& path);
    void playAt(float x, float y, float z);
    void play();
    void replay();  // the slot's own voice, started again from the beginning
    // The slot's volume, also given to its own voice while that plays.
    void setVolume(double v);
    bool ownVoicePlaying() const;
    // Deletes the voices that have stopped.
    void purgeStopped();
    int voiceCount() const;

private:
    snSample_t own;
    std::unique_ptr<sf::Sound> ownVoice;
    std::list<std::unique_ptr<sf::Sound>> voices;
    mutable std::mutex voiceLock;  // plays of one slot from several threads

    void eraseStopped();  // under voiceLock
    const snSample_t* sounding() const;  // own sample when loaded, else the fallback when loaded
    void start(const soundPlay_t& settings);
};

// Plays counted per slot since the last reset (both modes); an index outside 0..99 reads 0.
int soundPlayCount(int slot);
// The last play of the slot.
soundPlay_t lastSoundPlay(int slot);
void resetSoundPlays();

// Minimum distance and attenuation of the slot's row, and its file ("" for an empty slot).
void soundSlotSettings(int slot, float& minimumDistance, float& attenuation);

// The listener at the eye, facing the target (both already in listener coordinates).
void placeSoundListener(const vec3_t& eye, const vec3_t& target);
// The stopped voices of every slot deleted (once per frame).
void purgeStoppedVoices(Engine& e);
