// remote_replay.cpp - fuzz target: a remote player's replay of arbitrary queued states and shot events,
// as a peer's records leave them, with arbitrary frame times; the shown state must stay finite and valid.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "core/aplayer.h"

namespace {

// Reads fields from the input; past its end every read gives 0.
struct input_t {
    const uint8_t* data;
    size_t size, at = 0;
    template <class T>
    T take() {
        T v{};
        if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
        return v;
    }
    bool more() const { return at < size; }
};

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

// Each item: a kind byte (0 a state, 1 a shot event, else a frame of the replay) and its fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto body = readStudioFiles(BV_SOURCE_DIR "/data/model/tenues/equipe1/agtx.mdl", readStudioFileFromDisk);
    Aplayer p;
    p.isLocal = false;
    p.bodyModel.attachFiles(body, true);
    remotePlayerQueues_t queues;
    input_t in{data, size};
    while (in.more()) {
        const uint8_t kind = in.take<uint8_t>();
        if (kind == 0) {
            playerSnapshot_t s;
            s.tick = in.take<uint32_t>();
            for (float& v : s.position) v = in.take<float>();
            s.angles[1] = in.take<float>();
            s.angles[2] = in.take<float>();
            s.headPitch = in.take<float>();
            s.frameA = in.take<int32_t>();
            s.sequenceA = in.take<int32_t>();
            s.frameB = in.take<int32_t>();
            s.sequenceB = in.take<int32_t>();
            const uint8_t flags = in.take<uint8_t>();
            s.crouching = flags & 1, s.airborne = flags & 2, s.running = flags & 4, s.dead = flags & 8;
            s.moveDirection = flags & 16 ? 1 : -1;
            queues.snapshots.push_back(s);
            while (queues.snapshots.size() > SNAPSHOT_QUEUE_MAX) queues.snapshots.pop_front();
        } else if (kind == 1) {
            netImpact_t e;
            for (vec3_t* v : {&e.point, &e.origin, &e.direction}) v->x = in.take<float>(), v->y = in.take<float>(), v->z = in.take<float>();
            e.hitFlag = in.take<int8_t>();
            e.tick = in.take<uint32_t>();
            queues.shotEvents.push_back(e);
            while (queues.shotEvents.size() > SHOT_EVENT_QUEUE_MAX) queues.shotEvents.pop_front();
        } else {
            p.replayRemote(in.take<float>(), queues);
            require(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
            require(std::isfinite(p.angles[1]) && std::isfinite(p.angles[2]) && std::isfinite(p.bodyModel.headPitch));
            require(p.bodyModel.sequenceA >= 0 && p.bodyModel.sequenceA < p.bodyModel.sequenceCount());
            require(p.bodyModel.sequenceB >= 0 && p.bodyModel.sequenceB < p.bodyModel.sequenceCount());
            require(p.bodyModel.frameA >= 0 && p.bodyModel.frameB >= 0);
            require(p.footstepInterval >= 100 && p.footstepInterval <= 3000);
        }
    }
    return 0;
}
