// studio_player.cpp - the player skeleton: two passes split at the pelvis, and the four pose matrices.
#include <cmath>
#include <cstring>

#include "graphics/studio_model.h"

namespace {

// Rotation about the vertical axis through (px, py).
void rotationAboutZ(float m[3][4], float radians, float px, float py) {
    float c = std::cos(radians), s = std::sin(radians);
    // The last column is p - R * p, which keeps (px, py) in place. For 90 degrees about (1, 0) it
    // is (1, -1): the point turns to (0, 1) and is moved back to (1, 0).
    float r[3][4] = {{c, -s, 0, px - c * px + s * py}, {s, c, 0, py - s * px - c * py}, {0, 0, 1, 0}};
    std::memcpy(m, r, sizeof r);
}

// Premultiplies the rotation part of m by the rotation of three angles (radians).
void premultiplyRotation(float m[3][4], float ax, float ay, float az) {
    float angles[3] = {ax, ay, az}, q[4], r[3][4], out[3][4];
    eulerToQuat(angles, q);
    quatToMat3x4(q, r);
    mat3x4Mul(r, m, out);
    // Column 3 of m stays as it was, so the bone turns at its joint without moving.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = out[i][j];
}

bool named(const studioBone_t& b, const char* name) { return std::strcmp(b.name, name) == 0; }

}  // namespace

void Model_MDL::computePoseMatrices() {
    int before = poseCounter++;
    // These positions come from an earlier buildPlayerBoneTransforms call and are zero before the
    // first, so the matrices follow the skeleton one call late.
    float sx = spinePosition[0], sy = spinePosition[1];
    float nx = neckPosition[0], nz = neckPosition[2];
    // Rebuilt during the first three calls, while the spine position is still settling, and then
    // kept unless useHandMatrix is 1.
    if (before <= 2 || useHandMatrix == 1) {
        if (spineTwist)
            rotationAboutZ(crouchMatrix, 0.6981317f, sx, sy);
        else
            rotationAboutZ(crouchMatrix, 0.6981317f, 0, 0);
    }
    rotationAboutZ(legMatrix, -3 * angles[2] * DEG2RAD, sx, sy);

    // The 3 * angles[2] term cancels the one in legMatrix when both are applied. With angles[2] =
    // 10 and angles[1] = 90, the legs turn -30, this turns -60, together -90.
    float u = (3 * angles[2] - angles[1]) * DEG2RAD, cu = std::cos(u), su = std::sin(u);
    // dead takes precedence over crouching.
    float height = dead ? 13.0f : (crouching ? 0.0f : 6.0f);
    float place[3][4] = {{cu, -su, 0, -8 * cu}, {su, cu, 0, -8 * su}, {0, 0, 1, height}};
    std::memcpy(placeMatrix, place, sizeof place);

    float e = (-3 * headPitch - (crouching ? 35.0f : 0.0f)) * DEG2RAD, ce = std::cos(e), se = std::sin(e);
    // Pitches about the y axis through the neck, with the same p - R * p translation in x and z.
    float head[3][4] = {{ce, 0, se, nx - ce * nx - se * nz}, {0, 1, 0, 0}, {-se, 0, ce, nz + se * nx - ce * nz}};
    std::memcpy(headMatrix, head, sizeof head);
}

void Model_MDL::buildPlayerBoneTransforms(int pass, int drawType) {
    if (!loaded()) return;
    requireStudioThread();
    computePoseMatrices();
    currentSequence = checkedSequence(currentSequence);
    const studioSequence_t& seq = m_pstudiohdr->sequences[size_t(currentSequence)];
    sampleSequencePose(0, currentSequence, 0, currentFrame);
    bool twist = spineTwist && !std::strstr(seq.label, "reload") && !std::strstr(seq.label, "_c4") && !dead &&
                 !useHandMatrix;

    const std::vector<studioBone_t>& bones = m_pstudiohdr->bones;
    int pelvis = 0, pelvisChildren = 0;
    for (size_t i = 0; i < bones.size(); ++i) {
        const studioBone_t& b = bones[i];
        bool skip = false;
        if (named(b, "Bip01 Pelvis")) {
            pelvis = int(i);
            skip = pass == 1;
        }
        if (!useHandMatrix) {
            // Splits the skeleton by bone order. With the pelvis at 1 and its children at 2 and 5,
            // pass 0 poses 0, 1 and 5 onwards; pass 1 poses 0, 2, 3 and 4. Skipped bones keep
            // their earlier boneTransforms, so pass 1 needs the pelvis left by a pass 0.
            if (b.parent == pelvis) {
                ++pelvisChildren;
                if (pelvisChildren == 2 && pass == 1) break;
            }
            if (pelvisChildren == 1 && pass == 0) skip = true;
        }
        if (skip) continue;

        float m[3][4];
        poseMatrix(0, int(i), m);
        if (named(b, "Bip01 Spine1")) {
            if (twist) premultiplyRotation(m, float(-M_PI / 2), 0, 0.34906584f);
            // Comes on top of the twist: with both, the z turns add up to 40 degrees.
            if (crouching) premultiplyRotation(m, 0, 0, 0.34906584f);
        }
        if (b.parent == -1 && !useHandMatrix && drawType == 0) {
            // quatToMat3x4 clears the translation, so it is saved here and put back after the yaw
            // replaces the animated root rotation.
            float keep[3] = {m[0][3], m[1][3], m[2][3]};
            float yaw[3] = {0, 0, -angles[1] * float(M_PI / 180.0)}, q[4];
            eulerToQuat(yaw, q);
            quatToMat3x4(q, m);
            for (int r = 0; r < 3; ++r) m[r][3] = keep[r];
        }
        float(*t)[4] = boneTransforms[i];
        // handMatrix is an input when useHandMatrix is set and an output otherwise, so the hand
        // must be posed normally before another pose can take it over.
        if (useHandMatrix && named(b, "Bip01 R Hand"))
            std::memcpy(t, handMatrix, sizeof handMatrix);
        else if (b.parent == -1)
            std::memcpy(t, m, sizeof m);
        else
            mat3x4Mul(boneTransforms[b.parent], m, t);
        if (!useHandMatrix && named(b, "Bip01 R Hand")) std::memcpy(handMatrix, t, sizeof handMatrix);

        bool head = named(b, "Bip01 Head"), muzzle = named(b, "flash") || named(b, "Mflash");
        if (head || muzzle) {
            float p[3] = {t[0][3], t[1][3], t[2][3]};
            if (head) {
                const float eye[3] = {5, 2, 0};
                mat3x4Transform(t, eye, p);
            }
            // The order matters: crouchMatrix and headMatrix turn about points in the model's own
            // space, and placeMatrix then moves the result out of that space.
            if (crouching) mat3x4Transform(crouchMatrix, p, p);
            mat3x4Transform(headMatrix, p, p);
            mat3x4Transform(placeMatrix, p, head ? eyePosition : muzzlePosition);
        }
        if (!useHandMatrix) {
            float o[3] = {t[0][3], t[1][3], t[2][3]};
            if (named(b, "Bip01 Neck")) std::memcpy(neckPosition, o, sizeof o);
            if (named(b, "Bip01 Spine1")) std::memcpy(spinePosition, o, sizeof o);
        }
    }
}
