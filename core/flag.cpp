// flag.cpp - AFlag: taking, reaching a base, and the turning flag drawn over its place.
#include "core/flag.h"

#include "core/sound_loading.h"

std::function<void(const snSound&)> gameEventSoundWatcher;

void playGameEventSound(snSound& sound) {
    if (gameEventSoundWatcher) gameEventSoundWatcher(sound);
    playSoundRelative(&sound);
}

int flagSequenceFor(int sequence, int sequenceCount) {
    if (sequence < 0) return sequenceCount > 0 ? sequenceCount - 1 : 0;
    return sequence >= sequenceCount ? 0 : sequence;
}

bool AFlag::tryTake(int id, float x, float y, float z, int playerTeam) {
    if (carrier != 0 || playerTeam == team) return false;
    if (vec3Length(position - vec3_t(x, y, z)) >= REACH) return false;
    carrier = id;
    playGameEventSound(takeSound);
    return true;
}

bool AFlag::isAtBase(const vec3_t& point, int playerTeam) const {
    return playerTeam == team && vec3Length(home - point) < REACH;
}

void AFlag::animateAndDraw() {
    // Slot A keeps its frame from call to call: the cloth waves.
    model.currentSequence = model.sequenceA = flagSequenceFor(sequence, model.sequenceCount());
    model.currentFrame = 0;
    model.advanceFrame(float(animSpeed), 0);
    model.origin[0] = position.x;
    model.origin[1] = position.y;
    model.origin[2] = position.z - 40;
    spin += float(60 * animSpeed);
    if (spin >= 360) spin = 0;
    model.angles[0] = 0;
    model.angles[1] = spin;
    model.angles[2] = 0;
    model.draw();
}
