// studio_anim_test.cpp - channel sampling, frame advance, speeds, rotations, controllers and blends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "graphics/studio_model.h"
#include "mdl_fixture.h"

namespace {

// The simple fixture with the arm's X channel (or rotation Z channel) replaced.
Model_MDL armModel(int channel, const std::vector<int16_t>& stream, int frames, float scale = 1) {
    // Returns a model whose arm, bone 1, is driven by a single channel, so a test can read the
    // sampled value straight from the bone's matrix. Channels 0 to 2 are position and 3 to 5
    // rotation.
    fixtureModel fx = simpleFixture();
    fx.sequences[0].frames = frames;
    // Channel 0 is emptied even when another one is replaced; otherwise the fixture's own X
    // movement would remain in the pose.
    fx.sequences[0].channels[1][0].clear();
    fx.sequences[0].channels[1][channel] = stream;
    // Stored values are 16-bit integers and the bone's scale turns them into units or radians.
    fx.bones[1].scale[channel] = scale;
    Model_MDL m;
    attachFixture(m, fx);
    return m;
}

// Poses sequence 0 at the given frame and returns the X translation of the arm's 3x4 matrix. This
// includes the arm's rest offset of 5, which is why the tests expect 5 plus the sample.
float armXAt(Model_MDL& m, float frame) {
    m.currentSequence = 0;
    m.currentFrame = frame;
    m.buildBoneTransforms();
    return m.boneTransforms[1][0][3];
}

// Axis-angle formula giving a reference matrix without going through the quaternion code under
// test. The axis must have unit length.
void rotationMatrix(const float axis[3], float angle, float m[3][3]) {
    float c = std::cos(angle), s = std::sin(angle), t = 1 - c, x = axis[0], y = axis[1], z = axis[2];
    float r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                     {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                     {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    std::memcpy(m, r, sizeof r);
}

// Component order is x, y, z, w, with half the angle in the sine and cosine. The axis must have
// unit length here too.
void axisQuat(const float axis[3], float angle, float q[4]) {
    float s = std::sin(angle / 2);
    q[0] = axis[0] * s, q[1] = axis[1] * s, q[2] = axis[2] * s, q[3] = std::cos(angle / 2);
}

fixtureSequence namedSequence(const char* label, int frames, float fps) {
    fixtureSequence s;
    s.label = label;
    s.frames = frames;
    s.fps = fps;
    // One entry per bone for a single blend; the fixture has two bones. With more blends, the
    // entries of the next blend follow.
    s.channels.resize(2);
    return s;
}

}  // namespace

// A run is a list of stored values and the number of frames it covers; frames beyond the stored
// values repeat the last one. A single 7 covering three frames followed by 1 gives 7 at frame 1.5,
// but 4 at 2.5, halfway to the next run. When the values fill their run, as 4 and 8 over two
// frames, the last is held at 8 and not blended towards 20.
TEST(StudioChannels, TranslationRunsSampleAsTheFileMeans) {
    struct row {
        const char* name;
        std::vector<fixtureRun> runs;
        int frames;
        float frame, expected;
    };
    const std::vector<row> rows = {
        {"inside one run", {{{0, 10, 20, 30}, 4}}, 4, 1.5f, 15},
        {"on a stored value", {{{0, 10, 20, 30}, 4}}, 4, 2, 20},
        {"last frame", {{{0, 10, 20, 30}, 4}}, 4, 3, 30},
        {"repeat of the last stored value", {{{7}, 3}, {{1, 2}, 2}}, 5, 1.5f, 7},
        {"last covered frame blends into the next run", {{{7}, 3}, {{1, 2}, 2}}, 5, 2.5f, 4},
        {"second run", {{{7}, 3}, {{1, 2}, 2}}, 5, 3.5f, 1.5f},
        {"last stored value of a run is not blended", {{{4, 8}, 2}, {{20}, 1}}, 3, 1.5f, 8},
        {"a frame past the end holds the last frame", {{{0, 10, 20, 30}, 4}}, 4, 100, 30},
        {"a negative frame is frame 0", {{{3, 10, 20, 30}, 4}}, 4, -5, 3},
        {"a run covering nothing is passed over", {{{99}, 0}, {{6, 8}, 2}}, 2, 0.5f, 7},
    };
    for (const row& r : rows) {
        Model_MDL m = armModel(0, encodeRuns(r.runs), r.frames);
        EXPECT_FLOAT_EQ(armXAt(m, r.frame), 5 + r.expected) << r.name;
    }
    // Scale applies to the stored value only: 30 * 0.5 adds 15, while the rest offset of 5 is
    // untouched.
    Model_MDL scaled = armModel(0, encodeRuns({{{0, 10, 20, 30}, 4}}), 4, 0.5f);
    EXPECT_FLOAT_EQ(armXAt(scaled, 3), 5 + 15);
    // A NaN frame must pose as frame 0. It compares false with everything, so an ordinary range
    // clamp could let it through to an index.
    Model_MDL nan = armModel(0, encodeRuns({{{3, 10, 20, 30}, 4}}), 4);
    EXPECT_FLOAT_EQ(armXAt(nan, std::nanf("")), 5 + 3);
}

TEST(StudioChannels, RotationRunsInterpolateAsQuaternions) {
    struct row {
        const char* name;
        std::vector<fixtureRun> runs;
        int frames;
        float frame, angle;
    };
    const std::vector<row> rows = {
        {"between stored values", {{{0, 100}, 2}}, 2, 0.5f, 0.5f},
        {"into the next run", {{{0}, 1}, {{100}, 1}}, 2, 0.5f, 0.5f},
        {"held past the stored values", {{{40}, 3}}, 3, 1.5f, 0.4f},
        {"last frame without a next run", {{{0}, 1}, {{100}, 1}}, 2, 1, 1.0f},
    };
    for (const row& r : rows) {
        // Channel 5 is rotation about Z, and a scale of 0.01 makes a stored 100 mean 1 radian.
        // Halfway from 0 to 100 is therefore 0.5 radians, whether the next value is in the same
        // run or the following one.
        Model_MDL m = armModel(5, encodeRuns(r.runs), r.frames, 0.01f);
        m.currentFrame = r.frame;
        m.buildBoneTransforms();
        // For a pure Z rotation the first column holds the cosine and sine of the angle, and the
        // lower right entry stays 1.
        EXPECT_NEAR(m.boneTransforms[1][0][0], std::cos(r.angle), 1e-5) << r.name;
        EXPECT_NEAR(m.boneTransforms[1][1][0], std::sin(r.angle), 1e-5) << r.name;
        EXPECT_NEAR(m.boneTransforms[1][2][2], 1, 1e-5) << r.name;
    }
}

TEST(StudioRotations, EulerQuaternionMatchesRotationMatrices) {
    const float X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    // The first two rows turn about one axis, which isolates a sign mistake. The third mixes all
    // three angles, so a wrong multiplication order shows as well.
    const float table[3][3] = {{0.3f, 0, 0}, {0, -1.1f, 0}, {0.4f, 0.7f, -2.0f}};
    for (const float* a : table) {
        float angles[3] = {a[0], a[1], a[2]}, q[4], m[3][4], rx[3][3], ry[3][3], rz[3][3];
        eulerToQuat(angles, q);
        quatToMat3x4(q, m);
        rotationMatrix(X, angles[0], rx);
        rotationMatrix(Y, angles[1], ry);
        rotationMatrix(Z, angles[2], rz);
        // Expected: Rz * Ry * Rx.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Sums the triple matrix product directly; X is applied first and Z last.
                float e = 0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) e += rz[i][k] * ry[k][l] * rx[l][j];
                EXPECT_NEAR(m[i][j], e, 1e-5) << a[0] << " " << a[1] << " " << a[2] << " at " << i << j;
            }
    }
}

TEST(StudioRotations, SlerpFollowsTheRotationMatrices) {
    const float axes[3][3] = {{0, 0, 1}, {0.6f, 0.8f, 0}, {0.48f, 0.6f, 0.64f}};
    for (const float* axis : axes)
        for (float angle : {0.5f, 2.0f, 3.0f})
            for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
                // p is the identity, so interpolating towards q by t must equal a turn about the
                // same axis by angle * t.
                float p[4] = {0, 0, 0, 1}, q[4], out[4], m[3][4], expected[3][3];
                axisQuat(axis, angle, q);
                // The same rotation with its sign flipped must take the short way too.
                float flipped[4] = {-q[0], -q[1], -q[2], -q[3]};
                // q and its negation describe the same rotation, so both must give the same
                // matrices. Without a sign check the negated one would go the long way round.
                for (float* other : {q, flipped}) {
                    float copy[4] = {other[0], other[1], other[2], other[3]};
                    quatInterpolate(out, p, copy, t);
                    quatToMat3x4(out, m);
                    rotationMatrix(axis, angle * t, expected);
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            EXPECT_NEAR(m[i][j], expected[i][j], 1e-4) << "angle " << angle << " t " << t;
                }
            }
}

TEST(StudioFrames, AdvanceWrapsHoldsAndScalesBySequenceLabel) {
    fixtureModel fx = simpleFixture();
    fx.sequences = {namedSequence("walk", 10, 10),  namedSequence("one", 1, 10),
                    namedSequence("shoot", 10, 10), namedSequence("shoot_unsil", 10, 10),
                    namedSequence("reload", 10, 10), namedSequence("insert", 10, 10),
                    namedSequence("reload_unsil", 10, 10)};
    // Each sequence gets a constant arm channel long enough for ten frames, since these rows look
    // at the frame counters and not the pose.
    for (fixtureSequence& s : fx.sequences) s.channels[1][0] = encodeRuns({{{0}, 10}});
    struct row {
        const char* name;
        int sequence, slot;
        float frame, seconds;
        bool unsil;
        float shootFrameCount;
        float expected;
        bool looped, finished;
    };
    // Frames advance by seconds * fps * speed and wrap by frames - 1. At 10 fps, 8 plus 0.2
    // seconds is 10, which wraps to 1 in slot A but is held at 9 in slot B. With an own count of
    // 5, shoot goes from 3 to 3 + 0.2 * 10 * 2 = 7, less 4 is 3, and does not count as finished.
    const std::vector<row> rows = {
        {"plain advance", 0, 0, 2, 0.5f, false, -1, 7, false, false},
        {"slot A wraps", 0, 0, 8, 0.2f, false, -1, 1, true, false},
        {"slot B holds its last frame", 0, 1, 8, 0.2f, false, -1, 9, false, true},
        {"slot B on its last frame wraps again", 0, 1, 9, 0, false, -1, 9, false, true},
        {"frame 0 after no time is the last frame", 0, 0, 0, 0, false, -1, 9, false, false},
        {"frame -1000 after no time is the last frame", 0, 1, -1000, 0, false, -1, 9, false, false},
        {"one-frame sequence", 1, 0, 0.5f, 3, false, -1, 0, true, false},
        {"shoot at shoot speed", 2, 1, 0, 0.1f, false, -1, 2, false, false},
        {"shoot with own count 5", 2, 1, 3, 0.2f, false, 5, 3, false, false},
        {"shoot of a silenced weapon keeps its fps", 2, 1, 0, 0.1f, true, -1, 1, false, false},
        {"shoot_unsil of a silenced weapon", 3, 1, 0, 0.1f, true, -1, 2, false, false},
        {"shoot_unsil of a plain weapon", 3, 1, 0, 0.1f, false, -1, 1, false, false},
        {"reload at reload speed", 4, 1, 0, 0.1f, false, -1, 3, false, false},
        {"insert at reload speed", 5, 1, 0, 0.1f, false, -1, 3, false, false},
        {"reload_unsil keeps its fps", 6, 1, 0, 0.1f, true, -1, 1, false, false},
        {"a sequence number out of range advances as sequence 0", 250, 0, 2, 0.5f, false, -1, 7, false, false},
    };
    for (const row& r : rows) {
        Model_MDL m;
        attachFixture(m, fx);
        // Different factors for shooting and reloading show which one a label selected: 0.1
        // seconds at 10 fps moves 1 frame unscaled, 2 at shoot speed and 3 at reload speed.
        m.shootSpeed = 2;
        m.reloadSpeed = 3;
        m.unsil = r.unsil;
        m.shootFrameCount = r.shootFrameCount;
        // Preset to true so that each row expecting false proves that advanceFrame clears it, for
        // slot A as well.
        m.finishedB = true;
        (r.slot == 0 ? m.sequenceA : m.sequenceB) = r.sequence;
        (r.slot == 0 ? m.frameA : m.frameB) = r.frame;
        m.advanceFrame(r.seconds, r.slot);
        EXPECT_NEAR(r.slot == 0 ? m.frameA : m.frameB, r.expected, 1e-4) << r.name;
        if (r.slot == 0) EXPECT_EQ(m.loopedA, r.looped) << r.name;
        EXPECT_EQ(m.finishedB, r.finished) << r.name;
        // The requested number is kept even when out of range: 250 uses sequence 0's timing, yet
        // currentSequence still reads 250.
        EXPECT_EQ(m.currentSequence, r.sequence) << r.name;
    }
}

TEST(StudioFrames, ShootAndReloadSpeedsFromTheWeaponModels) {
    Model_MDL usp;
    usp.attachFiles(readModelFiles("data/weapons/int/v_USP.mdl"), false);
    usp.pelletsPerShot = 1;
    usp.setShootSpeed(3);
    // The factor makes one pass of the 11-frame shot last one shot interval: 3 shots a second at
    // 30 fps needs 1.1.
    EXPECT_FLOAT_EQ(usp.shootSpeed, 3.0f * 11 / 30);
    EXPECT_EQ(usp.shootFrameCount, -1);
    usp.setReloadSpeed(2);
    // 46 frames at 30 fps last about 1.53 seconds; dividing by the wanted 2 seconds slows the
    // animation to fit.
    EXPECT_FLOAT_EQ(usp.reloadSpeed, 46.0f / 30 / 2);
    // "shoot" now plays once in a third of a second.
    usp.sequenceB = usp.setSequence("shoot", 1);
    EXPECT_EQ(usp.frameCountB, 11);
    usp.frameB = 0;
    // At 30 fps and speed 1.1 the frame moves 6.6 in 0.2 seconds, short of the last frame, 10. The
    // second call would reach 13.2, so the sequence ends there.
    usp.advanceFrame(0.2f, 1);
    EXPECT_FALSE(usp.finishedB);
    usp.advanceFrame(0.2f, 1);
    EXPECT_TRUE(usp.finishedB);

    Model_MDL xm;
    xm.attachFiles(readModelFiles("data/weapons/int/v_XM1014.mdl"), false);
    xm.pelletsPerShot = 8;
    xm.setReloadSpeed(4);
    // This weapon's reload time covers an 11-frame animation counted eight times: 8 * 11 / 30
    // seconds squeezed into 4 gives about 0.73.
    EXPECT_FLOAT_EQ(xm.reloadSpeed, 11.0f / 30 * 8 / 4);
}

TEST(StudioFrames, SetSequenceChoosesByExactLabel) {
    Model_MDL m;
    m.attachFiles(readModelFiles("data/model/tenues/equipe1/agtx.mdl"), false);
    // A distinctive value, to show that choosing a sequence leaves the current frame alone.
    m.frameB = 12;
    EXPECT_EQ(m.setSequence("ref_aim_rifle", 1), 29);
    EXPECT_EQ(m.sequenceB, 29);
    EXPECT_EQ(m.frameCountB, 16);
    EXPECT_EQ(m.frameB, 12);  // frames are not reset
    EXPECT_EQ(m.setSequence("run", 0), 1);
    EXPECT_EQ(m.sequenceA, 1);
    m.poseCounter = 9;
    // Matching is case-sensitive. A miss returns 0, the same as finding sequence 0, and leaves
    // sequenceA at 1, but it still resets poseCounter.
    EXPECT_EQ(m.setSequence("RUN", 0), 0);
    EXPECT_EQ(m.sequenceA, 1);
    EXPECT_EQ(m.poseCounter, 0);
    // The count for slot B is no longer 16, although both calls since then named slot 0.
    EXPECT_EQ(m.frameCountB, 1);
    // Numbers past the last sequence and negative ones both fall back to sequence 0, as does the
    // frame count asked for 255 below.
    EXPECT_EQ(m.checkedSequence(39), 0);
    EXPECT_EQ(m.checkedSequence(-1), 0);
    EXPECT_EQ(m.sequenceFrameCount(1), 21);
    EXPECT_EQ(m.sequenceFrameCount(255), 31);
    m.currentSequence = 200;  // as a peer may send it: posed as sequence 0
    m.buildBoneTransforms();
    EXPECT_EQ(m.currentSequence, 0);
}

TEST(StudioThreadDeathTest, PosingOutsideTheMainThreadAborts) {
    // This style runs the test again in a fresh process for the death check, which matters because
    // the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Model_MDL m;
    attachFixture(m, simpleFixture());
    EXPECT_DEATH(
        {
            m.buildBoneTransforms();  // this thread owns the scratch space
            std::thread other([&] { m.buildBoneTransforms(); });
            other.join();
        },
        "posed outside the main thread");
}

TEST(StudioControllers, QuantisedControllerMovesItsBone) {
    fixtureModel fx = simpleFixture();
    // Controller 0 runs from 0 to 10. The entry with index 4 is the one quantizeMouth uses, with a
    // range of 0 to 90.
    fx.controllers = {{0x1, 0, 0, 10}, {0x20, 4, 0, 90}};
    // Ties the arm's X position to controller 0, so that its value is added to the animated
    // position.
    fx.bones[1].controller[0] = 0;
    Model_MDL m;
    attachFixture(m, fx);
    EXPECT_EQ(m.controllers[0], 0);
    // The return value is what the stored byte really stands for, not the request: 5 of 10 is
    // 127.5 steps, cut to 127, which gives about 4.98.
    EXPECT_NEAR(m.quantizeController(0, 5), 127.0f / 255 * 10, 1e-5);
    EXPECT_EQ(m.controllers[0], 127);
    // Rest offset 5, animated 10 at frame 1, plus the quantised controller value.
    EXPECT_NEAR(armXAt(m, 1), 5 + 10 + 127.0f / 255 * 10, 1e-4);
    EXPECT_EQ(m.quantizeController(0, 50), 10);  // clamped to the end
    EXPECT_EQ(m.controllers[0], 255);
    EXPECT_EQ(m.quantizeController(2, 7), 7);  // no controller with that index
    // The mouth has 64 steps instead of 255, so 45 of 90 lands on 32.
    EXPECT_NEAR(m.quantizeMouth(45), 32.0f / 64 * 90, 1e-4);
    EXPECT_EQ(m.mouth, 32);
    // -300 plus a full turn is 60, and 60 / 90 * 64 is cut from 42.67 to 42.
    EXPECT_NEAR(m.quantizeMouth(-300), 42.0f / 64 * 90, 1e-4);  // folded by one turn to 60
}

TEST(StudioBlends, BlendSettingMixesTheTwoBlends) {
    fixtureModel fx = simpleFixture();
    fixtureSequence& s = fx.sequences[0];
    s.blends = 2;
    s.blendType[0] = 0x8;
    s.blendStart[0] = -45;
    s.blendEnd[0] = 45;
    // Two blends of two bones need four entries, ordered by blend and then bone, which puts the
    // arm of blend 1 at index 3.
    s.channels.resize(4);
    s.channels[3][0] = encodeRuns({{{100}, 4}});  // blend 1, arm X
    Model_MDL m;
    attachFixture(m, fx);
    // Zero is the middle of -45 to 45, at 127.5 of 255 steps, and is cut to 127.
    EXPECT_EQ(m.blending[0], 127);  // 0.0 quantised at load
    m.blending[0] = 0;
    // At 0 the pose comes wholly from the first blend and at 255 wholly from the second, so the
    // ends are exact and can be compared without a tolerance.
    EXPECT_FLOAT_EQ(armXAt(m, 1), 5 + 10);
    m.blending[0] = 255;
    EXPECT_FLOAT_EQ(armXAt(m, 1), 5 + 100);
    EXPECT_NEAR(m.quantizeBlend(0, 45), 45, 1e-4);
    EXPECT_EQ(m.blending[0], 255);
}

TEST(StudioMotion, MotionTypeZeroesTheMotionBonePosition) {
    fixtureModel fx = simpleFixture();
    fx.sequences[0].motionType = 0x1;
    fx.sequences[0].motionBone = 1;
    Model_MDL m;
    attachFixture(m, fx);
    // The zeroing covers the whole X position, including the rest offset: the result is 0 and not
    // 5, whatever the channel holds at frame 2.
    EXPECT_EQ(armXAt(m, 2), 0);
}
