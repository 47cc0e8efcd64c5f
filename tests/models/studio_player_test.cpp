// studio_player_test.cpp - bone classes, the player skeleton's two passes, spine twist, held weapons, pose matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/studio_model.h"
#include "mdl_fixture.h"

namespace {

constexpr const char* AGTX = "data/model/tenues/equipe1/agtx.mdl";
constexpr const char* GIPN = "data/model/tenues/equipe1/gipn.mdl";
// The tests loop over these as ranges: SPINE to R_HAND (2 to 11) is the upper body, L_THIGH to
// R_FOOT (12 to 17) the legs. Bones 0 and 1 lie outside both.
constexpr int SPINE = 2, SPINE1 = 3, NECK = 4, HEAD = 5, R_HAND = 11, L_THIGH = 12, R_FOOT = 17;
const float DEG = float(M_PI / 180.0);

Model_MDL body(const char* path, bool twist = false) {
    Model_MDL m;
    m.attachFiles(readModelFiles(path), twist);
    return m;
}

// Both passes of the player skeleton, as the player draw runs them.
void posePlayer(Model_MDL& m, int a, float fa, int b, float fb, int drawType = 2) {
    // Both slots are filled before any pass runs. The current pair then points at slot A for pass
    // 0 and is moved to slot B for pass 1.
    m.sequenceA = a, m.frameA = fa, m.sequenceB = b, m.frameB = fb;
    m.currentSequence = a, m.currentFrame = fa;
    m.buildPlayerBoneTransforms(0, drawType);
    // With a hand matrix there is no second pass, so slot B never becomes the current sequence.
    if (!m.useHandMatrix) {
        m.currentSequence = b, m.currentFrame = fb;
        m.buildPlayerBoneTransforms(1, drawType);
    }
}

void expectSameTransform(const float a[3][4], const float b[3][4], const char* what, int bone) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-4) << what << " bone " << bone << " [" << i << "][" << j << "]";
}

// Same tolerance as expectSameTransform, but it reports no failure, so a test can count bones that
// are meant to differ.
bool sameTransform(const float a[3][4], const float b[3][4]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > 1e-4) return false;
    return true;
}

void apply(const float m[3][4], float x, float y, float z, float out[3]) {
    const float in[3] = {x, y, z};
    mat3x4Transform(m, in, out);
}

// Rotation part of a * b * a^T (a, b rotations).
void conjugate(const float a[3][3], const float b[3][3], float out[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Entries are written while a and b are still being read, so out must not be the same
            // array as either. Reading a as [j][l] instead of [l][j] supplies the transpose.
            out[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) out[i][j] += a[i][k] * b[k][l] * a[j][l];
        }
}

}  // namespace

TEST(StudioBoneClasses, PlayerSkeletonBonesAreClassedByTheirChain) {
    Model_MDL m = body(AGTX);
    // Class 1 covers the pelvis and the legs, 3 the two spine bones, 2 everything from the neck to
    // the right hand, and 0 the root.
    const int expected[18] = {0, 1, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(m.boneClass[i], expected[i]) << m.file()->bones[size_t(i)].name;
    Model_MDL flag = body("data/model/flag.mdl");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(flag.boneClass[i], 0);
}

// With the same sequence and frame in both slots, the split between legs and upper body must not
// show, so the two passes have to agree with the single generic pass on all 18 bones.
TEST(StudioPlayerSkeleton, OneSequenceInBothSlotsEqualsTheGenericSkeleton) {
    Model_MDL generic = body(AGTX), player = body(AGTX);
    generic.currentSequence = 1;
    // A fractional frame, so the comparison is not limited to whole frames.
    generic.currentFrame = 5.5f;
    generic.buildBoneTransforms();
    posePlayer(player, 1, 5.5f, 1, 5.5f);
    for (int i = 0; i < 18; ++i) expectSameTransform(player.boneTransforms[i], generic.boneTransforms[i], "run", i);
    // The positions the next pose and the held weapon rely on.
    expectSameTransform(player.handMatrix, generic.boneTransforms[R_HAND], "hand matrix", R_HAND);
    for (int k = 0; k < 3; ++k) {
        // Column 3 of a bone matrix is its translation, here the joint's position.
        EXPECT_FLOAT_EQ(player.neckPosition[k], generic.boneTransforms[NECK][k][3]);
        EXPECT_FLOAT_EQ(player.spinePosition[k], generic.boneTransforms[SPINE1][k][3]);
    }
}

// The three skeletons share slot A (sequence 1, frame 5) and differ only in slot B, so any
// difference in the legs would have leaked in from the upper body's pass.
TEST(StudioPlayerSkeleton, LegsFollowSlotAAndTheUpperBodySlotB) {
    Model_MDL runOnly = body(AGTX), split = body(AGTX), otherB = body(AGTX);
    posePlayer(runOnly, 1, 5, 1, 5);
    posePlayer(split, 1, 5, 29, 3);   // run below, ref_aim_rifle above
    posePlayer(otherB, 1, 5, 30, 7);  // run below, ref_shoot_rifle above
    for (int i = L_THIGH; i <= R_FOOT; ++i) {
        expectSameTransform(split.boneTransforms[i], runOnly.boneTransforms[i], "legs of split", i);
        expectSameTransform(otherB.boneTransforms[i], runOnly.boneTransforms[i], "legs of other B", i);
    }
    expectSameTransform(split.boneTransforms[1], runOnly.boneTransforms[1], "pelvis", 1);
    // One differing bone is enough: some upper bones may happen to coincide in the two sequences.
    int differing = 0;
    for (int i = SPINE; i <= R_HAND; ++i) differing += !sameTransform(split.boneTransforms[i], otherB.boneTransforms[i]);
    EXPECT_GT(differing, 0) << "the upper body follows slot B";
}

TEST(StudioPlayerSkeleton, DrawTypeZeroTurnsTheRootByTheNegatedYaw) {
    Model_MDL m = body(AGTX);
    m.angles[1] = 30;
    posePlayer(m, 0, 0, 0, 0, 0);
    // The first column holds cos and sin of the turn: yaw 30 gives 0.866 and -0.5. The 1 at [2][2]
    // shows that the turn is about z alone.
    EXPECT_NEAR(m.boneTransforms[0][0][0], std::cos(-30 * DEG), 1e-5);
    EXPECT_NEAR(m.boneTransforms[0][1][0], std::sin(-30 * DEG), 1e-5);
    EXPECT_NEAR(m.boneTransforms[0][2][2], 1, 1e-5);
}

TEST(StudioPlayerSkeleton, SpineTwistAndCrouchTurnSpine1) {
    struct row {
        const char* name;
        int sequenceB;
        bool twist, crouching, dead;
        // The two non-zero values are a quarter turn back about x and 20 degrees about z (0.349
        // rad). Crouching without the twist brings only the z part.
        float ax, az;  // expected extra rotation of Spine1 (radians)
    };
    const std::vector<row> rows = {
        {"twisted aim", 29, true, false, false, float(-M_PI / 2), 0.34906584f},
        {"twist skipped while reloading", 31, true, false, false, 0, 0},
        {"twist skipped for c4", 35, true, false, false, 0, 0},
        {"twist skipped when dead", 29, true, false, true, 0, 0},
        {"crouching without twist", 29, false, true, false, 0, 0.34906584f},
        {"neither", 29, false, false, false, 0, 0},
    };
    for (const row& r : rows) {
        Model_MDL plain = body(GIPN, false), turned = body(GIPN, r.twist);
        // Both models get the dead flag, so whatever else it changes cancels out and only the
        // twist or the crouch can separate them.
        for (Model_MDL* m : {&plain, &turned}) m->dead = r.dead;
        turned.crouching = r.crouching;
        posePlayer(plain, 0, 0, r.sequenceB, 2);
        posePlayer(turned, 0, 0, r.sequenceB, 2);
        // turned = parent * R * local and plain = parent * local, so turned * plain^T = P R P^T.
        float parent[3][3], extra[3][3], expected[3][3], q[4], rm[3][4], t[3][3];
        // The parent is read from the plain model: the formula holds only if the extra turn starts
        // at Spine1 and leaves Spine as it was.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) parent[i][j] = plain.boneTransforms[SPINE][i][j];
        float angles[3] = {r.ax, 0, r.az};
        eulerToQuat(angles, q);
        quatToMat3x4(q, rm);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) extra[i][j] = rm[i][j];
        conjugate(parent, extra, expected);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                t[i][j] = 0;
                // Multiplying by the transpose of plain cancels the local rotation, since a
                // rotation times its transpose is the identity. What remains does not depend on
                // the animation frame.
                for (int k = 0; k < 3; ++k) t[i][j] += turned.boneTransforms[SPINE1][i][k] * plain.boneTransforms[SPINE1][j][k];
                EXPECT_NEAR(t[i][j], expected[i][j], 1e-4) << r.name << " [" << i << "][" << j << "]";
            }
        // The extra turn pivots on Spine1's own origin, so the joint must not move.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(turned.boneTransforms[SPINE1][k][3], plain.boneTransforms[SPINE1][k][3], 1e-4) << r.name;
    }
}

TEST(StudioPlayerSkeleton, HeldWeaponTakesTheHandMatrixInOnePass) {
    Model_MDL weapon = body("data/weapons/ext/p_AK-47.mdl");
    weapon.useHandMatrix = 1;
    // A quarter turn about z plus an offset: the point (1, 0, 0) goes to (10, 21, 30). No entry is
    // symmetric enough to hide swapped rows and columns.
    const float hand[3][4] = {{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 30}};
    std::memcpy(weapon.handMatrix, hand, sizeof hand);
    posePlayer(weapon, 0, 0, 0, 0);
    expectSameTransform(weapon.boneTransforms[7], hand, "hand", 7);
    float flashOrigin[3] = {weapon.boneTransforms[8][0][3], weapon.boneTransforms[8][1][3], weapon.boneTransforms[8][2][3]};
    float expected[3];
    // The muzzle is the origin of bone 8 taken through the head matrix first and the place matrix
    // second; the order matters because both turn and shift.
    mat3x4Transform(weapon.headMatrix, flashOrigin, expected);
    mat3x4Transform(weapon.placeMatrix, expected, expected);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(weapon.muzzlePosition[k], expected[k], 1e-4);
    // Its hand matrix is an input: the pass leaves it unchanged.
    expectSameTransform(weapon.handMatrix, hand, "hand matrix kept", 7);
}

TEST(StudioPlayerSkeleton, CrouchingLowersTheEyes) {
    Model_MDL standing = body(AGTX), crouched = body(AGTX);
    crouched.crouching = true;
    for (int i = 0; i < 2; ++i) {  // the second pose sees the spine and neck points of the first
        posePlayer(standing, 0, 0, 29, 0);
        // Slot B is the same for both models, so the lower eyes come from the crouching flag and
        // from sequence 3 in slot A.
        posePlayer(crouched, 3, 0, 29, 0);
    }
    EXPECT_GT(standing.eyePosition[2], 20);
    EXPECT_LT(crouched.eyePosition[2], standing.eyePosition[2] - 5);
}

TEST(StudioPoseMatrices, MatricesFollowAnglesPitchAndPosture) {
    struct row {
        const char* name;
        float yaw, roll, pitch;
        bool crouching, dead;
        // The expected values follow from the inputs: placeAngle is 3 x roll - yaw, so roll 10
        // gives 30, and headAngle is -3 x pitch, or -35 when crouching. Death decides the height
        // before crouching does (13, not 0), yet the crouched head angle stays.
        float placeAngle, height, headAngle;
    };
    const std::vector<row> rows = {
        {"standing", 90, 0, 0, false, false, -90, 6, 0},
        {"leaning", 0, 10, 0, false, false, 30, 6, 0},
        {"looking down", 0, 0, 10, false, false, 0, 6, -30},
        {"crouching", 45, 0, 0, true, false, -45, 0, -35},
        {"dead", 0, 0, 0, false, true, 0, 13, 0},
        {"dead and crouching", 0, 0, 0, true, true, 0, 13, -35},
    };
    for (const row& r : rows) {
        // No model files are attached: the matrices come from the fields set here. A new model per
        // row also starts with its own pose counter.
        Model_MDL m;
        m.angles[1] = r.yaw, m.angles[2] = r.roll, m.headPitch = r.pitch;
        m.crouching = r.crouching, m.dead = r.dead, m.spineTwist = true;
        m.spinePosition[0] = 3, m.spinePosition[1] = -2;
        m.neckPosition[0] = 1, m.neckPosition[2] = 20;
        m.computePoseMatrices();
        float u = r.placeAngle * DEG, p[3];
        EXPECT_NEAR(m.placeMatrix[0][0], std::cos(u), 1e-5) << r.name;
        EXPECT_NEAR(m.placeMatrix[1][0], std::sin(u), 1e-5) << r.name;
        apply(m.placeMatrix, 8, 0, 0, p);  // the -8 shift along the turned x axis
        EXPECT_NEAR(p[0], 0, 1e-4) << r.name;
        EXPECT_NEAR(p[1], 0, 1e-4) << r.name;
        EXPECT_NEAR(p[2], r.height, 1e-5) << r.name;
        // The leg matrix turns by -3 x roll about the spine point, which stays put.
        apply(m.legMatrix, 3, -2, 5, p);
        EXPECT_NEAR(p[0], 3, 1e-4) << r.name;
        EXPECT_NEAR(p[1], -2, 1e-4) << r.name;
        // Roll 10 gives -30 degrees, so this entry is -0.5.
        EXPECT_NEAR(m.legMatrix[1][0], std::sin(-3 * r.roll * DEG), 1e-5) << r.name;
        // The head matrix turns in the x-z plane about the neck point.
        float e = r.headAngle * DEG;
        apply(m.headMatrix, 1, 7, 20, p);
        EXPECT_NEAR(p[0], 1, 1e-4) << r.name;
        EXPECT_NEAR(p[2], 20, 1e-4) << r.name;
        // A point one unit from the neck along x shows the direction of the turn: looking down
        // (-30 degrees) takes it to x 1.866, z 20.5.
        apply(m.headMatrix, 2, 0, 20, p);
        EXPECT_NEAR(p[0], 1 + std::cos(e), 1e-4) << r.name;
        EXPECT_NEAR(p[2], 20 - std::sin(e), 1e-4) << r.name;
    }
}

TEST(StudioPoseMatrices, CrouchMatrixIsKeptAfterThreePosesUnlessHeldWeapon) {
    Model_MDL m;
    m.spineTwist = true;
    // These poses build the crouch matrix while the spine point is still unset; the fourth pose
    // must then reuse it.
    for (int i = 0; i < 3; ++i) m.computePoseMatrices();
    float p[3];
    apply(m.crouchMatrix, 0, 0, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-6);
    m.spinePosition[0] = 10;  // moves the axis, but the fourth pose keeps the matrix
    m.computePoseMatrices();
    apply(m.crouchMatrix, 10, 0, 0, p);
    // The kept matrix turns by 40 degrees (0.698 rad) about the old axis, so x becomes 7.66.
    // Rebuilt about the moved axis, the point would lie on that axis and stay at 10.
    EXPECT_NEAR(p[0], 10 * std::cos(0.6981317f), 1e-4);
    m.useHandMatrix = 1;
    m.computePoseMatrices();
    apply(m.crouchMatrix, 10, 0, 0, p);
    // For a held weapon the kept matrix no longer applies, so the point stays at 10.
    EXPECT_NEAR(p[0], 10, 1e-4);
    EXPECT_NEAR(p[1], 0, 1e-4);
    // Three poses, then one, then one: the counter goes on rising after the matrix is kept, and
    // for a held weapon too.
    EXPECT_EQ(m.poseCounter, 5);
}
