// studio_hitbox_test.cpp - rays against posed hit boxes, and the near-ray and sphere tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "graphics/studio_model.h"
#include "mdl_fixture.h"

namespace {

// The simple fixture posed as a player at origin (100, 0, 0): the root box spans x -9..-7 (world 91..93),
// y -1..1, z 5..7; the arm box x -3..1 (world 97..101), y -2..2, z 4..8.
Model_MDL posedFixture() {
    Model_MDL m;
    attachFixture(m, simpleFixture());
    m.origin[0] = 100;
    // Both passes are needed for a full pose, pass 0 for the lower body and pass 1 for the upper.
    // Sequence and frame are set before each, as both passes read the same two fields.
    for (int pass = 0; pass < 2; ++pass) {
        m.currentSequence = 0;
        m.currentFrame = 0;
        m.buildPlayerBoneTransforms(pass, 2);
    }
    return m;
}

// Joins the names in the order given, as in "root,arm", and gives an empty string for no hits, so
// one comparison checks both which bones were hit and their order.
std::string names(const std::vector<const studioBone_t*>& bones) {
    std::string s;
    for (const studioBone_t* b : bones) s += (s.empty() ? "" : ",") + std::string(b->name);
    return s;
}

}  // namespace

TEST(StudioHitBoxes, RayTableOnAPosedModel) {
    struct row {
        const char* name;
        vec3_t origin, direction;
        const char* bones;
        float hitX;  // x of the reported hit point when anything is hit
        float normalX;
    };
    // The bones come in file order, but the hit point belongs to the nearest box: from x 200 the
    // arm's face at 101 is met first although root is listed first. A box counts only if the ray
    // enters it ahead of its start, so x 99 inside the arm finds nothing. The reach lies between
    // 14990 and 15001 units.
    const std::vector<row> rows = {
        {"through both boxes", {0, 0, 6}, {1, 0, 0}, "root,arm", 91, -1},
        {"file order, not distance order", {200, 0, 6}, {-1, 0, 0}, "root,arm", 101, 1},
        {"origin inside a box", {99, 0, 6}, {1, 0, 0}, "", 0, 0},
        {"boxes behind the origin", {120, 0, 6}, {1, 0, 0}, "", 0, 0},
        {"grazing inside the arm's side", {0, 1.99f, 6}, {1, 0, 0}, "arm", 97, -1},
        {"passing beside the arm", {0, 2.2f, 6}, {1, 0, 0}, "", 0, 0},
        {"beyond the ray's length", {91 - 15001.0f, 0, 6}, {1, 0, 0}, "", 0, 0},
        {"just within the ray's length", {91 - 14990.0f, 0, 6}, {1, 0, 0}, "root,arm", 91, -1},
        {"starting on the entry face", {91, 0, 6}, {1, 0, 0}, "arm", 97, -1},
        {"from above", {99, 0, 50}, {0, 0, -1}, "arm", 99, 0},
    };
    for (const row& r : rows) {
        // A fresh model for each row, because a trace writes its hit point and normal into the
        // model.
        Model_MDL m = posedFixture();
        // A value that no row expects, so it shows whether a trace wrote the field.
        m.hitPoint[0] = -1234;
        std::vector<const studioBone_t*> hits = m.traceHitBoxes(r.origin, r.direction);
        EXPECT_EQ(names(hits), r.bones) << r.name;
        // Stays 2 for misses too: it counts the model's boxes, not the ones hit.
        EXPECT_EQ(m.hitBoxCount, 2) << r.name;
        if (hits.empty()) {
            EXPECT_EQ(m.hitPoint[0], -1234) << r.name << ": a miss leaves the hit point";
            continue;
        }
        EXPECT_NEAR(m.hitPoint[0], r.hitX, 1e-3) << r.name;
        EXPECT_NEAR(m.hitNormal[0], r.normalX, 1e-5) << r.name;
    }
    Model_MDL top = posedFixture();
    // The table compares x only, which says little about a vertical ray, so the height and the
    // upward normal of the arm's top face at z 8 are checked here.
    top.traceHitBoxes({99, 0, 50}, {0, 0, -1});
    EXPECT_NEAR(top.hitPoint[2], 8, 1e-3);
    EXPECT_NEAR(top.hitNormal[2], 1, 1e-5);
}

TEST(StudioHitBoxes, CrouchedHeadFollowsTheCrouchTurn) {
    Model_MDL standing, crouched;
    standing.attachFiles(readModelFiles("data/model/tenues/equipe1/agtx.mdl"), false);
    // Copied before the flag is set, so the two models share the file and differ only in
    // crouching.
    crouched = standing;
    crouched.crouching = true;
    const int HEAD = 5;
    for (Model_MDL* m : {&standing, &crouched})
        for (int i = 0; i < 2; ++i)
            for (int pass = 0; pass < 2; ++pass) {
                m->currentSequence = pass == 0 ? 3 : 29;  // crouch_idle below, ref_aim_rifle above
                m->currentFrame = 0;
                m->buildPlayerBoneTransforms(pass, 2);
            }
    const studioHitBox_t& box = crouched.file()->hitBoxes[4];
    // Ties the fixed bone number to the file: with another box order the rest of the test would
    // measure the wrong body part.
    ASSERT_EQ(box.bone, HEAD);
    float mid[3], centre[3], standingCentre[3];
    // The middle is taken in the bone's own space, where the box lies along the axes;
    // posedHitBoxPoint then moves it to where the pose puts it.
    for (int k = 0; k < 3; ++k) mid[k] = (box.min[k] + box.max[k]) / 2;
    crouched.posedHitBoxPoint(HEAD, mid, centre);
    standing.posedHitBoxPoint(HEAD, mid, standingCentre);
    // The heads must be clearly apart seen from above. Otherwise a trace that ignored the crouch
    // turn could still hit the box and pass.
    ASSERT_GT(std::hypot(centre[0] - standingCentre[0], centre[1] - standingCentre[1]), 3) << "the crouch turn moves the head";
    // A ray from above through the crouched head's centre hits that head first, on its top face.
    vec3_t from{centre[0], centre[1], centre[2] + 100}, down{0, 0, -1};
    std::string crouchedHits = names(crouched.traceHitBoxes(from, down));
    EXPECT_NE(crouchedHits.find("Bip01 Head"), std::string::npos) << crouchedHits;
    float d = std::hypot(crouched.hitPoint[0] - centre[0], crouched.hitPoint[1] - centre[1], crouched.hitPoint[2] - centre[2]);
    EXPECT_LT(d, 6.5f);  // within the head box: half of its diagonal
    // An upward part above 0.5 means the face leans less than 60 degrees from level, which leaves
    // room for a tilted head.
    EXPECT_GT(crouched.hitNormal[2], 0.5f);
}

TEST(StudioHitBoxes, NearRayAndSphereDistance) {
    struct near {
        vec3_t point;
        float radius;
        bool expected;
    };
    // The distance is taken to the whole line, so a point behind the origin counts as near. It
    // must be less than the radius: 3 against 4 is near, 4 against 4 is not.
    for (near n : {near{{10, 3, 0}, 4, true}, near{{10, 5, 0}, 4, false}, near{{-10, 3, 0}, 4, true},
                   near{{0, 0, 0}, 0.5f, true}, near{{10, 4, 0}, 4, false}})
        EXPECT_EQ(isNearRay(n.point, {0, 0, 0}, {1, 0, 0}, n.radius), n.expected) << n.point.x << "," << n.point.y;
    // The centre is 10 away and the radius is 2, so the surface is met at 8. At 3 units beside the
    // line the sphere is missed, which gives -1.
    EXPECT_FLOAT_EQ(raySphereDistance({10, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2), 8);
    EXPECT_FLOAT_EQ(raySphereDistance({10, 3, 0}, {0, 0, 0}, {1, 0, 0}, 2), -1);
    // Only the sign is fixed here, so callers should test for a negative result rather than for
    // -1.
    EXPECT_LT(raySphereDistance({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2), 0);    // origin inside
    EXPECT_LT(raySphereDistance({-10, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2), 0);  // behind
}
