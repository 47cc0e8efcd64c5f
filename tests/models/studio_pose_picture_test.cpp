// studio_pose_picture_test.cpp - hit boxes against the drawn body: rays through the picture's pixels under Xvfb.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "graphics/studio_model.h"
#include "mdl_fixture.h"

namespace {

constexpr int PIXELS = 160;
constexpr float HALF = 40;  // world units from the centre to the window's edge: two pixels per unit

struct box_t {
    float c0[3], axis[3][3];  // corner 0 and the edges to corners 1, 3 and 4
};

// The corners go through the model's current bones, so this must run after the pose has been
// built. Corner a + 1 differs from corner 0 only in coordinate a, which makes each difference one
// edge of the box.
box_t posedBox(const Model_MDL& m, const studioHitBox_t& h) {
    box_t b;
    const float corners[4][3] = {{h.min[0], h.min[1], h.min[2]},
                                 {h.max[0], h.min[1], h.min[2]},
                                 {h.min[0], h.max[1], h.min[2]},
                                 {h.min[0], h.min[1], h.max[2]}};
    float p[4][3];
    for (int i = 0; i < 4; ++i) m.posedHitBoxPoint(h.bone, corners[i], p[i]);
    for (int k = 0; k < 3; ++k) {
        b.c0[k] = p[0][k];
        for (int a = 0; a < 3; ++a) b.axis[a][k] = p[a + 1][k] - p[0][k];
    }
    return b;
}

// Slab test of the ray (x, -1000, z) along +y against a posed box (its edges are orthogonal).
bool slabHit(const box_t& b, float x, float z) {
    const float o[3] = {x, -1000, z}, d[3] = {0, 1, 0};
    // Starting at 0 leaves out anything behind the ray's origin.
    double t0 = 0, t1 = 1e9;
    for (const float* e : b.axis) {
        double len2 = double(e[0]) * e[0] + double(e[1]) * e[1] + double(e[2]) * e[2];
        // A box without extent along an edge counts as missed, which also keeps len2 from being a
        // zero divisor below.
        if (len2 == 0) return false;
        // The origin's place along the edge as a fraction: 0 at corner 0, 1 at the far side. For
        // edge (0, 4, 0) from y = 2, start is -250.5 and rate 0.25, so the ray is in the slab from
        // t = 1002 to 1006, which is y = 2 to 6.
        double start = ((o[0] - b.c0[0]) * e[0] + (o[1] - b.c0[1]) * e[1] + (o[2] - b.c0[2]) * e[2]) / len2;
        double rate = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / len2;
        // The ray runs parallel to this slab: it is between the two faces for its whole length or
        // never.
        if (rate == 0) {
            if (start < 0 || start > 1) return false;
            continue;
        }
        double a = (0 - start) / rate, c = (1 - start) / rate;
        // A negative rate means the ray enters through the far face, so the two ends come out
        // reversed.
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    return t0 <= t1;
}

}  // namespace

struct pose_t {
    const char* name;
    float yaw, pitch;
    int sequenceA;
    float frameA;
    int sequenceB;
    float frameB;
    bool crouching;
};

class StudioPosePicture : public testing::TestWithParam<pose_t> {};

TEST_P(StudioPosePicture, RaysThroughThePictureHitTheBoxesInside) {
    glTestContext gl(PIXELS, PIXELS);
    REQUIRE_GL(gl);
    const pose_t& pose = GetParam();
    Model_MDL m;
    ASSERT_NO_THROW(m.load("data/model/tenues/equipe1/agtx.mdl", false));
    m.angles[1] = pose.yaw;
    m.headPitch = pose.pitch;
    m.sequenceA = pose.sequenceA, m.frameA = pose.frameA;
    m.sequenceB = pose.sequenceB, m.frameB = pose.frameB;
    m.crouching = pose.crouching;

    glViewport(0, 0, PIXELS, PIXELS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Depth is linear here and the near plane lies at world y = -1000 after the rotation below,
    // the same place where the traced rays start.
    glOrtho(-HALF, HALF, -HALF, HALF, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90, 1, 0, 0);  // screen x = world x, screen y = world z, looking along +y
    // Without culling, faces of either winding write depth, so a pixel that stays empty really has
    // no surface over it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    for (int frame = 0; frame < 2; ++frame) {  // the second pose sees the spine and neck of the first
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m.drawPlayer(2);
    }
    std::vector<float> depth(PIXELS * PIXELS);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, PIXELS, PIXELS, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

    const std::vector<studioHitBox_t>& boxes = m.file()->hitBoxes;
    std::vector<box_t> posed;
    // Taken after the last draw, so these boxes and traceHitBoxes use the same pose as the
    // picture.
    for (const studioHitBox_t& h : boxes) posed.push_back(posedBox(m, h));
    int inside = 0, background = 0;
    for (int py = 0; py < PIXELS; ++py)
        for (int px = 0; px < PIXELS; ++px) {
            // The ray goes through the pixel's centre: px 0 gives x = -39.75, px 159 gives 39.75.
            // Row 0 of glReadPixels is the bottom one, so z rises with py.
            float x = -HALF + (px + 0.5f) * (2 * HALF / PIXELS), z = -HALF + (py + 0.5f) * (2 * HALF / PIXELS);
            std::vector<const studioBone_t*> hits = m.traceHitBoxes({x, -1000, z}, {0, 1, 0});
            // Background: this pixel and every pixel within one unit (two pixels) show nothing.
            bool clear = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int qx = px + dx, qy = py + dy;
                    // Depth 1 is the cleared value, so nothing was drawn there. Neighbours beyond
                    // the window's edge are left out of the test.
                    if (qx >= 0 && qy >= 0 && qx < PIXELS && qy < PIXELS) clear &= depth[size_t(qy * PIXELS + qx)] == 1.0f;
                }
            if (clear) {
                ++background;
                EXPECT_TRUE(hits.empty()) << "background pixel " << px << "," << py << " hits " << hits.size();
                continue;
            }
            for (size_t b = 0; b < boxes.size(); ++b) {
                // The ray and four others one unit to each side must all hit the box, so rounding
                // at its border cannot decide the result.
                bool deep = slabHit(posed[b], x, z) && slabHit(posed[b], x - 1, z) && slabHit(posed[b], x + 1, z) &&
                            slabHit(posed[b], x, z - 1) && slabHit(posed[b], x, z + 1);
                if (!deep) continue;
                ++inside;
                const studioBone_t* bone = &m.file()->bones[size_t(boxes[b].bone)];
                bool found = false;
                // Boxes can overlap along a ray, so the bone may be anywhere in the list.
                // Comparing pointers works because the hits point into the model's own bone array.
                for (const studioBone_t* h : hits) found |= h == bone;
                EXPECT_TRUE(found) << "pixel " << px << "," << py << " inside box of " << bone->name;
            }
        }
    // These floors keep the test from passing on an empty picture or on boxes outside the view. A
    // pixel counts once per box it is deep inside, while background counts pixels out of 25600.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(background, 5000);
}

INSTANTIATE_TEST_SUITE_P(Poses, StudioPosePicture,
                         testing::Values(pose_t{"idle", 0, 0, 0, 0, 0, 0, false},
                                         pose_t{"running and aiming", 30, 10, 1, 4, 29, 2, false},
                                         pose_t{"crouched and shooting", -60, -15, 4, 7, 30, 5, true}),
                         [](const testing::TestParamInfo<pose_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "running and aiming" becomes running_and_aiming.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });
