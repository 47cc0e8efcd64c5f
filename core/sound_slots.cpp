// sound_slots.cpp - snSound: reading a slot's WAV, taking voices from its pool and playing them,
// and the play counts.
#include "core/sound_slots.h"

#include <SFML/Audio.hpp>

#include <array>
#include <atomic>
#include <mutex>

#include "core/engine.h"
#include "platform/audio_device.h"

namespace {
// Plays WAV samples through SFML and records the plays of each slot. A sample is loaded first;
// play and playAt then build a soundPlay_t and pass it to start, which picks the slot's own sample
// or the fallback, adds a new voice to the pool and counts the play. replay uses a separate voice
// outside the pool. Each slot guards its voices with voiceLock, while the total voice count and
// the play records are shared by all slots. Stopped voices stay in the pool until a later play or
// a purge removes them.
std::array<std::atomic<int>, SOUND_SLOT_COUNT> playCounts{};
std::array<soundPlay_t, SOUND_SLOT_COUNT> lastPlays{};
std::mutex lastPlaysLock;
// Voices of every slot together stay below what an audio device offers (OpenAL gives 256 sources).
constexpr int MAX_TOTAL_VOICES = 200;
// Twelve slots with full pools of 16 hold 192 voices, which leaves 8 for all the others.
std::atomic<int> totalVoices{0};

bool inRange(int slot) { return slot >= 0 && slot < SOUND_SLOT_COUNT; }

void countPlay(const soundPlay_t& play) {
    if (!inRange(play.slot)) return;
    playCounts[size_t(play.slot)].fetch_add(1);
    // Taken while the caller holds its slot's voiceLock; code holding lastPlaysLock must not take
    // a voiceLock, or two threads could block each other.
    std::lock_guard<std::mutex> hold(lastPlaysLock);
    lastPlays[size_t(play.slot)] = play;
}

void applySettings(sf::Sound& voice, const soundPlay_t& s) {
    voice.setVolume(s.volume);
    voice.setRelativeToListener(s.relative);
    voice.setPosition(s.position.x, s.position.y, s.position.z);
    voice.setMinDistance(s.minimumDistance);
    voice.setAttenuation(s.attenuation);
}

// SFML's own lines about a file it cannot read: the loader writes its one line instead.
class quietAudioErrors_t {
public:
    // sf::err is one stream for the whole program, so other threads' SFML messages are dropped too
    // while this object lives.
    quietAudioErrors_t() : saved(sf::err().rdbuf(nullptr)) {}
    ~quietAudioErrors_t() { sf::err().rdbuf(saved); }
    quietAudioErrors_t(const quietAudioErrors_t&) = delete;
    quietAudioErrors_t& operator=(const quietAudioErrors_t&) = delete;

private:
    std::streambuf* saved;
};
}  // namespace

bool snSample_t::load(const std::string& path) {
    // Cleared before any check, so a failed reload does not leave the former sample in place.
    loaded = false;
    sampleCount = 0;
    buffer.reset();
    if (path.empty()) return false;
    quietAudioErrors_t quiet;
    if (audioDevicePresent()) {
        auto b = std::make_shared<sf::SoundBuffer>();
        if (!b->loadFromFile(path) || b->getSampleCount() == 0) return false;
        sampleCount = b->getSampleCount();
        buffer = std::move(b);
    } else {
        sf::InputSoundFile file;
        if (!file.openFromFile(path) || file.getSampleCount() == 0) return false;
        // Read it through, so that a file cut short is refused here as it would be with a device.
        std::array<sf::Int16, 4096> chunk;
        uint64_t read = 0;
        while (uint64_t n = file.read(chunk.data(), chunk.size())) read += n;
        if (read != file.getSampleCount()) return false;
        sampleCount = read;
    }
    loaded = true;
    return true;
}

snSound::snSound() = default;
// Pool voices die with the slot, so their share of the total is returned.
snSound::~snSound() { totalVoices.fetch_sub(int(voices.size())); }

snSound& snSound::operator=(const snSound& other) {
    if (this == &other) return *this;
    // Both locks are taken together, so that two slots assigned to each other at once cannot
    // deadlock.
    std::scoped_lock hold(voiceLock, other.voiceLock);
    own = other.own;
    loaded = other.loaded;
    volume = other.volume;
    minimumDistance = other.minimumDistance;
    attenuation = other.attenuation;
    fallback = other.fallback;
    slot = other.slot;
    if (other.ownVoice) {
        ownVoice = std::make_unique<sf::Sound>(*other.ownVoice);
    } else {
        ownVoice.reset();
    }
    return *this;
}

bool snSound::load(const std::string& path) {
    std::lock_guard<std::mutex> hold(voiceLock);
    loaded = own.load(path);
    if (audioDevicePresent()) {
        // After a failed load the own voice gets the fallback, if that was read.
        const snSample_t* s = loaded ? &own : fallback;
        if (s && s->loaded && s->buffer) {
            if (!ownVoice) ownVoice = std::make_unique<sf::Sound>();
            ownVoice->setBuffer(*s->buffer);
            ownVoice->setVolume(float(volume));
        }
    }
    return loaded;
}

const snSample_t* snSound::sounding() const {
    if (loaded && own.loaded) return &own;
    if (fallback && fallback->loaded) return fallback;
    return nullptr;
}

void snSound::start(const soundPlay_t& settings) {
    std::lock_guard<std::mutex> hold(voiceLock);
    const snSample_t* sample = sounding();
    if (!sample) return;  // an empty slot plays nothing
    soundPlay_t s = settings;
    s.slot = slot;
    s.fallback = sample != &own;
    if (audioDevicePresent() && sample->buffer) {
        // Finished voices go first, since they would still count against both limits. A play
        // refused by a limit returns before countPlay and is not recorded.
        eraseStopped();
        if (int(voices.size()) >= MAX_VOICES || totalVoices.load() >= MAX_TOTAL_VOICES) return;
        auto voice = std::make_unique<sf::Sound>(*sample->buffer);
        applySettings(*voice, s);
        voice->play();
        voices.push_back(std::move(voice));
        totalVoices.fetch_add(1);
    }
    countPlay(s);
}

void snSound::playAt(float x, float y, float z) {
    soundPlay_t s;
    // playAt(1, 2, 3) gives position (1, 3, 2).
    s.position = vec3_t(x, z, y);  // the listener's vertical axis is its second
    s.volume = float(volume);
    s.minimumDistance = float(minimumDistance);
    s.attenuation = float(attenuation);
    start(s);
}

void snSound::play() {
    soundPlay_t s;
    s.relative = true;
    s.volume = float(volume);
    s.minimumDistance = float(minimumDistance);
    s.attenuation = float(attenuation);
    start(s);
}

void snSound::replay() {
    std::lock_guard<std::mutex> hold(voiceLock);
    const snSample_t* sample = sounding();
    if (!sample) return;
    soundPlay_t s;
    s.slot = slot;
    s.volume = float(volume);
    s.minimumDistance = float(minimumDistance);
    // Without attenuation, distance does not lower the volume, so no position is set.
    s.attenuation = 0;
    s.fallback = sample != &own;
    if (audioDevicePresent() && sample->buffer) {
        if (!ownVoice) ownVoice = std::make_unique<sf::Sound>();
        ownVoice->stop();
        ownVoice->setBuffer(*sample->buffer);
        ownVoice->setVolume(s.volume);
        ownVoice->setAttenuation(0);
        ownVoice->play();
    }
    countPlay(s);
}

void snSound::setVolume(double v) {
    std::lock_guard<std::mutex> hold(voiceLock);
    volume = v;
    if (ownVoice) ownVoice->setVolume(float(v));
}

bool snSound::ownVoicePlaying() const {
    std::lock_guard<std::mutex> hold(voiceLock);
    return ownVoice && ownVoice->getStatus() == sf::Sound::Playing;
}

void snSound::eraseStopped() {
    for (auto it = voices.begin(); it != voices.end();) {
        // A paused voice is kept. erase returns the next element, so the loop advances by itself
        // only in the other branch.
        if ((*it)->getStatus() == sf::Sound::Stopped) {
            it = voices.erase(it);
            totalVoices.fetch_sub(1);
        } else {
            ++it;
        }
    }
}

void snSound::purgeStopped() {
    std::lock_guard<std::mutex> hold(voiceLock);
    eraseStopped();
}

int snSound::voiceCount() const {
    std::lock_guard<std::mutex> hold(voiceLock);
    // Includes voices that have stopped but are not yet erased.
    return int(voices.size());
}

int soundPlayCount(int slot) { return inRange(slot) ? playCounts[size_t(slot)].load() : 0; }

soundPlay_t lastSoundPlay(int slot) {
    if (!inRange(slot)) return {};
    std::lock_guard<std::mutex> hold(lastPlaysLock);
    return lastPlays[size_t(slot)];
}

void resetSoundPlays() {
    for (auto& c : playCounts) c.store(0);
    std::lock_guard<std::mutex> hold(lastPlaysLock);
    lastPlays.fill(soundPlay_t());
}

void placeSoundListener(const vec3_t& eye, const vec3_t& target) {
    // The axes are not swapped here as playAt does, so map coordinates would put the listener in
    // the wrong place.
    sf::Listener::setPosition(eye.x, eye.y, eye.z);
    const vec3_t d = target - eye;
    // With eye and target equal there is no direction, and the former one stays.
    if (d.x != 0 || d.y != 0 || d.z != 0) sf::Listener::setDirection(d.x, d.y, d.z);
}

void purgeStoppedVoices(Engine& e) {
    for (snSound& s : e.sounds) s.purgeStopped();
}
