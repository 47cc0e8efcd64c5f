// studio_anim.cpp - sequence choice, frame advance, controllers, channel sampling and the generic skeleton.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/studio_model.h"

namespace {

// Work poses shared by every model (main thread only, see requireStudioThread).
float poseQuat[4][STUDIO_MAX_BONES][4];
// The translations that go with poseQuat, under the same pose and bone indices. Blending gathers
// its result in pose 0, from which the bone matrices are built.
float posePos[4][STUDIO_MAX_BONES][3];

// Copies the bytes because a value may lie at an odd address, where a direct int16_t read would
// not be valid. The sign is kept.
inline int read16(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Unsigned, so that channel offsets above 32767 stay positive.
inline unsigned readU16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The run of a channel that covers frame k (k becomes relative to the run). hasNext says
// whether another run follows within the sequence's frames; without one, the last value holds.
struct run_t {
    // Points at the run's two-byte header: the number of stored values, then the number of frames
    // covered. The 16-bit values follow.
    const unsigned char* p;
    int stored, covered, k;
    bool hasNext;
    int value(int i) const { return read16(p + 2 + 2 * i); }
    // Skips this run's header and values and the next run's header. With 3 stored values they end
    // at byte 8, the next header takes 8 and 9, and its first value is at 10.
    int next() const { return hasNext ? read16(p + 4 + 2 * stored) : value(stored - 1); }
};

// Walks run by run, taking each run's covered frames off k. With runs of 5 and 10 frames, k = 7
// lands in the second run as k = 2, and hasNext is true only if the sequence has more than 15
// frames. The runs must reach past k and each must cover at least one frame, or the walk would not
// end properly.
run_t findRun(const unsigned char* p, int k, int frames) {
    int before = 0;
    while (p[1] <= k) {
        k -= p[1];
        before += p[1];
        p += 2 + 2 * p[0];
    }
    return {p, p[0], p[1], k, before + p[1] < frames};
}

// Returns the raw values at frames k and k + 1 without mixing them, since the caller interpolates
// rotations as quaternions. For 3 stored values covering 6 frames, k = 1 gives values 1 and 2, k =
// 3 gives value 2 twice, and k = 5 gives value 2 and the next run's first.
void sampleRotationChannel(const unsigned char* p, int k, int frames, int& a, int& b) {
    run_t r = findRun(p, k, frames);
    if (r.stored > r.k) {
        a = r.value(r.k);
        if (r.stored > r.k + 1)
            b = r.value(r.k + 1);
        else
            b = r.covered > r.k + 1 ? a : r.next();
    } else {
        a = r.value(r.stored - 1);
        b = r.covered > r.k + 1 ? a : r.next();
    }
}

// Unlike the rotation version, this mixes the two neighbouring values itself, as translations can
// be interpolated linearly.
float sampleTranslationChannel(const unsigned char* p, int k, float s, int frames) {
    run_t r = findRun(p, k, frames);
    if (r.stored > r.k) {
        if (r.stored > r.k + 1) return (1 - s) * r.value(r.k) + s * r.value(r.k + 1);
        return float(r.value(r.k));
    }
    // The last covered frame of a held value leads into the next run: 10 followed by 20 at s =
    // 0.25 gives 12.5.
    if (r.covered <= r.k + 1) return (1 - s) * r.value(r.stored - 1) + s * r.next();
    return float(r.value(r.stored - 1));
}

// Clamps a float to [lo, hi]; NaN becomes lo.
inline float clampf(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// Quantises a value into a setting of [0, scale] between start and end.
float quantize(int type, float start, float end, float value, bool wideTurns, float scale, unsigned char& out) {
    // These three bits mark rotations, in degrees; other kinds skip the wrapping.
    if (type & 0x38) {
        if (end < start) value = -value;
        // For a range short of a full turn, one turn is added or taken off to bring the value near
        // the middle. Between -90 and 90, 350 becomes -10.
        if (start + 359.0f >= end) {
            float mid = (start + end) * 0.5f;
            if (value > mid + 180) value -= 360;
            else if (value < mid - 180) value += 360;
        } else if (wideTurns) {
            // For a full turn or more, whole turns are removed: 800 becomes 80 and -30 becomes
            // 330. Blends pass wideTurns as false and skip this.
            if (value > 360) value -= 360 * std::trunc(value / 360);
            else if (value < 0) value += 360 * std::trunc(value / -360 + 1);
        }
    }
    float range = end - start;
    // An empty range gives 0 instead of a division by zero. Clamping comes before the cast because
    // converting an out-of-range float to unsigned char is undefined.
    float setting = range != 0 ? clampf((value - start) * scale / range, 0, scale) : 0;
    out = (unsigned char)setting;
    // Returns what the stored byte stands for, not the request: -10 in -90..90 at scale 255 is
    // truncated to 113, which reads back as about -10.24.
    return start + float(out) / scale * range;
}

bool labelIs(const studioSequence_t& s, const char* name) { return std::strcmp(s.label, name) == 0; }

}  // namespace

int Model_MDL::sequenceCount() const { return loaded() ? int(m_pstudiohdr->sequences.size()) : 0; }

// Falls back to sequence 0, which is a usable index only in a loaded model with at least one
// sequence.
int Model_MDL::checkedSequence(int sequence) const {
    return sequence >= 0 && sequence < sequenceCount() ? sequence : 0;
}

int Model_MDL::sequenceFrameCount(int sequence) const {
    return loaded() ? m_pstudiohdr->sequences[size_t(checkedSequence(sequence))].frameCount : 0;
}

// Slot 0 sets sequenceA; other slots set sequenceB, and only slot 1 also records its frame count.
// An unknown name leaves both sequences as they were and returns 0, which is also the first
// sequence's index. The frame positions are not rewound here.
int Model_MDL::setSequence(const char* name, int slot) {
    currentSequence = 0;
    frameCountB = 1;
    poseCounter = 0;
    if (!loaded() || !name) return currentSequence;
    const std::vector<studioSequence_t>& seqs = m_pstudiohdr->sequences;
    for (size_t i = 0; i < seqs.size(); ++i) {
        if (!labelIs(seqs[i], name)) continue;
        if (slot == 0) {
            sequenceA = int(i);
        } else {
            sequenceB = int(i);
            if (slot == 1) frameCountB = seqs[i].frameCount;
        }
        currentSequence = int(i);
        break;
    }
    return currentSequence;
}

// Loads the slot's sequence and frame into the current pair, steps it and writes it back. The
// current pair stays set, so buildBoneTransforms poses the slot advanced last.
void Model_MDL::advanceFrame(float seconds, int slot) {
    if (!loaded()) return;
    currentSequence = slot == 0 ? sequenceA : sequenceB;
    currentFrame = slot == 0 ? frameA : frameB;
    float old = currentFrame;
    const studioSequence_t& s = m_pstudiohdr->sequences[size_t(checkedSequence(currentSequence))];
    int n = s.frameCount;
    float fps = s.fps;
    if (unsil ? labelIs(s, "shoot_unsil") : labelIs(s, "shoot")) {
        // -1 means the sequence's own length. The clamp keeps the conversion to int within range.
        if (shootFrameCount != -1) n = int(clampf(shootFrameCount, -1e9f, 1e9f));
        fps *= shootSpeed;
    } else if (labelIs(s, "reload") || labelIs(s, "insert")) {
        fps *= reloadSpeed;
    }
    float frame = old + fps * seconds;
    // Wraps at n - 1, the last frame's index. With n = 31, frame 29.5 plus 1.5 makes 31 and wraps
    // to 1. The first test also keeps n - 1 from being a zero divisor.
    if (n <= 1)
        frame = 0;
    else if (frame <= 0)
        frame = float(n - 1);
    else
        frame -= float(n - 1) * std::trunc(frame / float(n - 1));
    // Cleared by an advance of either slot, so it has to be read before slot 0 is advanced again.
    finishedB = false;
    // A frame that went backwards has wrapped. Slot 0 loops on from the wrapped frame, while the
    // other slot is held on its last frame and reports that it finished.
    if (frame < old) {
        if (slot == 0) {
            loopedA = true;
        } else {
            finishedB = true;
            frame = float(n - 1);
        }
    } else if (slot == 0) {
        loopedA = false;
    }
    currentFrame = frame;
    if (slot == 0) {
        frameA = frame;
        sequenceA = currentSequence;
    } else {
        frameB = frame;
        sequenceB = currentSequence;
    }
}

// Makes "shoot" play rate times per second: 30 frames at 15 fps with rate 2 give a factor of 4,
// thus 60 fps and half a second per shot. It also drops any frame count override.
void Model_MDL::setShootSpeed(float rate) {
    if (!loaded()) return;
    for (const studioSequence_t& s : m_pstudiohdr->sequences)
        if (labelIs(s, "shoot")) {
            shootFrameCount = -1;
            shootSpeed = rate * float(s.frameCount) / s.fps;
        }
}

// Stretches the animation to last time seconds: 60 frames at 30 fps with time 4 give 0.5. From
// pelletsPerShot = 2 up, "insert" is timed so that this many plays fill the time: 15 frames at 30
// fps, 8 plays and 4 seconds give 1.
void Model_MDL::setReloadSpeed(float time) {
    if (!loaded()) return;
    for (const studioSequence_t& s : m_pstudiohdr->sequences) {
        if (pelletsPerShot <= 1 && labelIs(s, "reload")) reloadSpeed = float(s.frameCount) / s.fps / time;
        if (pelletsPerShot >= 2 && labelIs(s, "insert"))
            reloadSpeed = float(s.frameCount) / s.fps * float(pelletsPerShot) / time;
    }
}

// Stores the setting in controllers[index] and returns the value it stands for. Without a matching
// controller the value comes back as given and nothing is stored.
float Model_MDL::quantizeController(int index, float value) {
    if (!loaded() || index < 0 || index > 3) return value;
    for (const studioController_t& c : m_pstudiohdr->controllers)
        if (c.index == index) return quantize(c.type, c.start, c.end, value, true, 255, controllers[index]);
    return value;
}

// The scale of 64 must match the division in computeControllerValues.
float Model_MDL::quantizeMouth(float value) {
    if (!loaded()) return value;
    for (const studioController_t& c : m_pstudiohdr->controllers)
        if (c.index == 4) return quantize(c.type, c.start, c.end, value, true, 64, mouth);
    return value;
}

// Reads the range from currentSequence, so the sequence has to be chosen first. Blend type 0 means
// the sequence has no such parameter.
float Model_MDL::quantizeBlend(int blend, float value) {
    if (!loaded() || blend < 0 || blend > 1) return value;
    const studioSequence_t& s = m_pstudiohdr->sequences[size_t(checkedSequence(currentSequence))];
    if (s.blendType[blend] == 0) return value;
    return quantize(s.blendType[blend], s.blendStart[blend], s.blendEnd[blend], value, false, 255, blending[blend]);
}

// Results are stored by the controller's place in the list, not by its index field; bones refer to
// them by that place. Only the first four places are computed.
void Model_MDL::computeControllerValues() {
    const std::vector<studioController_t>& cs = m_pstudiohdr->controllers;
    for (size_t j = 0; j < cs.size() && j < 4; ++j) {
        const studioController_t& c = cs[j];
        float value;
        if (c.index > 3) {
            float v = float(mouth) / 64.0f;
            if (v > 1) v = 1;
            value = (1 - v) * c.start + v * c.end;
        } else {
            float b = controllers[c.index];
            if (c.type & 0x8000) {
                // A wrapping controller spreads one turn over 256 steps of 360 / 256 degrees and
                // ignores its end: setting 64 is start + 90.
                value = c.start + b * 1.40625f;
            } else {
                float v = clampf(b / 255.0f, 0, 1);
                value = (1 - v) * c.start + v * c.end;
            }
        }
        // The wrap bit is masked off to leave the axis kind. Rotations are turned into radians,
        // translations are kept as they are.
        switch (c.type & 0x7FFF) {
        case 0x1: case 0x2: case 0x4: boneAdjust[j] = value; break;
        case 0x8: case 0x10: case 0x20: boneAdjust[j] = value * float(M_PI / 180.0); break;
        default: break;
        }
    }
}

// Fills one work pose from one blend of the sequence. It does no checks of its own: the model must
// be loaded and the sequence index valid.
void Model_MDL::sampleSequencePose(int pose, int sequence, int blend, float frame) {
    const studioFile_t& m = *m_pstudiohdr;
    const studioSequence_t& s = m.sequences[size_t(sequence)];
    size_t bones = m.bones.size();
    const unsigned char* anim = s.group == 0 ? m.bytes.data() + m.group0Offset + s.animOffset
                                             : groupFiles[s.group] + s.animOffset;
    // Each blend has its own table with 12 bytes per bone: three translation offsets, then three
    // rotation offsets, 16 bits each. With 50 bones, blend 2 starts 1200 bytes in.
    anim += size_t(blend) * bones * 12;
    computeControllerValues();
    int frames = s.frameCount;
    // The frame may lie beyond this sequence, for instance when shootFrameCount exceeds its real
    // length, and the channel walk needs k inside it.
    frame = clampf(frame, 0, float(frames - 1));
    int k = int(frame);
    float f = frame - float(k);
    for (size_t i = 0; i < bones; ++i, anim += 12) {
        const studioBone_t& b = m.bones[i];
        float first[3], second[3];
        for (int j = 0; j < 3; ++j) {
            // Offsets count from this bone's own table entry, which is why anim moves along with
            // i. Offset 0 means no data, and the bone keeps its default value.
            unsigned offset = readU16(anim + 2 * (3 + j));
            first[j] = second[j] = b.value[3 + j];
            if (offset != 0) {
                int va, vb;
                sampleRotationChannel(anim + offset, k, frames, va, vb);
                first[j] += float(va) * b.scale[3 + j];
                second[j] += float(vb) * b.scale[3 + j];
            }
        }
        // Equal angles need only one conversion and no interpolation.
        if (vec3NearlyEqual(first, second)) {
            eulerToQuat(first, poseQuat[pose][i]);
        } else {
            float q1[4], q2[4];
            eulerToQuat(first, q1);
            eulerToQuat(second, q2);
            quatInterpolate(poseQuat[pose][i], q1, q2, f);
        }
        for (int j = 0; j < 3; ++j) {
            unsigned offset = readU16(anim + 2 * j);
            float p = b.value[j];
            if (offset != 0) p += sampleTranslationChannel(anim + offset, k, f, frames) * b.scale[j];
            if (b.controller[j] != -1) p += boneAdjust[b.controller[j]];
            posePos[pose][i][j] = p;
        }
    }
    // Removes the sequence's own travel along the flagged axes from the motion bone, so the
    // animation plays in place.
    if (s.motionType & 0x1) posePos[pose][s.motionBone][0] = 0;
    if (s.motionType & 0x2) posePos[pose][s.motionBone][1] = 0;
    if (s.motionType & 0x4) posePos[pose][s.motionBone][2] = 0;
}

// Overwrites the first pose with the mix and leaves the second alone; weight 0 keeps the first
// pose's translations, 1 takes the second's.
void Model_MDL::blendPoses(int first, int second, float s) {
    s = clampf(s, 0, 1);
    for (size_t i = 0; i < m_pstudiohdr->bones.size(); ++i) {
        float q[4];
        quatInterpolate(q, poseQuat[first][i], poseQuat[second][i], s);
        std::memcpy(poseQuat[first][i], q, sizeof q);
        for (int j = 0; j < 3; ++j) posePos[first][i][j] = (1 - s) * posePos[first][i][j] + s * posePos[second][i][j];
    }
}

void Model_MDL::poseMatrix(int pose, int bone, float m[3][4]) const {
    quatToMat3x4(poseQuat[pose][bone], m);
    for (int r = 0; r < 3; ++r) m[r][3] = posePos[pose][bone][r];
}

void Model_MDL::buildBoneTransforms() {
    if (!loaded()) return;
    // The work poses are shared by all models, so two threads building at once would overwrite
    // each other's bones.
    requireStudioThread();
    currentSequence = checkedSequence(currentSequence);
    const studioSequence_t& s = m_pstudiohdr->sequences[size_t(currentSequence)];
    sampleSequencePose(0, currentSequence, 0, currentFrame);
    if (s.blendCount > 1) {
        sampleSequencePose(1, currentSequence, 1, currentFrame);
        blendPoses(0, 1, blending[0] / 255.0f);
        // Four blends form a grid: blending[0] mixes within each pair, blending[1] between the
        // pairs. With settings 51 and 102 (0.2 and 0.4), the translations of blends 0 to 3 weigh
        // 0.48, 0.12, 0.32 and 0.08.
        if (s.blendCount == 4) {
            sampleSequencePose(2, currentSequence, 2, currentFrame);
            sampleSequencePose(3, currentSequence, 3, currentFrame);
            blendPoses(2, 3, blending[0] / 255.0f);
            blendPoses(0, 2, blending[1] / 255.0f);
        }
    }
    const std::vector<studioBone_t>& bones = m_pstudiohdr->bones;
    // Parents must come before their children in the array, because a child multiplies by its
    // parent's finished transform.
    for (size_t i = 0; i < bones.size(); ++i) {
        float m[3][4];
        poseMatrix(0, int(i), m);
        if (bones[i].parent == -1)
            std::memcpy(boneTransforms[i], m, sizeof m);
        else
            mat3x4Mul(boneTransforms[bones[i].parent], m, boneTransforms[i]);
    }
}

void Model_MDL::classifyBones() {
    std::memset(boneClass, 0, sizeof boneClass);
    if (!loaded()) return;
    const std::vector<studioBone_t>& bones = m_pstudiohdr->bones;
    for (size_t i = 0; i < bones.size(); ++i) {
        unsigned char cls = 0;
        // Climbs towards the root and stops at the first known name, so the nearest one decides: a
        // bone under the neck gets 2 even if the spine is further up.
        for (int b = int(i); b != -1 && cls == 0; b = bones[size_t(b)].parent) {
            const char* n = bones[size_t(b)].name;
            if (!std::strcmp(n, "Bip01 L Thigh") || !std::strcmp(n, "Bip01 R Thigh")) cls = 1;
            else if (!std::strcmp(n, "Bip01 Neck")) cls = 2;
            else if (!std::strcmp(n, "Bip01 Spine")) cls = 3;
        }
        boneClass[i] = cls;
        // Bone 1 joins class 1 as soon as a thigh or a bone below it is found. For bones after
        // index 1 this overrides the class bone 1 got on its own turn.
        if (cls == 1 && bones.size() > 1) boneClass[1] = 1;
    }
}
