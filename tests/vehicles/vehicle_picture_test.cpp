// vehicle_picture_test.cpp - a parked vehicle drawn under Xvfb and read back at probe pixels: its
// textured body and a wheel below it, the outside kept by the game's culling, the colour white and
// opaque again for whatever is drawn next.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "gl_test_context.h"
#include "graphics/image.h"
#include "map/gl_state.h"
#include "map/phys_env.h"

namespace {

constexpr int W = 320, H = 240;

class VehiclePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl.ok()) GTEST_SKIP() << "no GL context: " << gl.error();
        applyFixedGlState();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        unsigned char green[4 * 4 * 3];
        for (int i = 0; i < 16; ++i) {
            green[3 * i] = 0;
            green[3 * i + 1] = 220;
            green[3 * i + 2] = 0;
        }
        createTexture(&texture, green, 4, 4, GL_RGB, 1);
        // At the origin, forward along +y, up +z: the side +30 units of the body is towards -x.
        car.buildBody(0, 0, 0);
        car.place(0, 0, 0, 0, 0, 0);
        car.setTexture(texture);
    }
    void TearDown() override
    {
        if (texture) {
            if (boundTexture == texture) boundTexture = 0;
            glDeleteTextures(1, &texture);
        }
    }

    // The vehicle seen from 300 units to its side, then whatever after() draws.
    template <class F> void picture(F&& after)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, double(W) / H, 1, 2000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(-300, 0, 0, 0, 0, 0, 0, 0, 1);
        car.draw();
        after();
        glFinish();
    }
    // The pixel where a world point lands.
    void project(double x, double y, double z, int& px, int& py)
    {
        GLdouble model[16], proj[16], wx, wy, wz;
        GLint view[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetIntegerv(GL_VIEWPORT, view);
        gluProject(x, y, z, model, proj, view, &wx, &wy, &wz);
        px = int(wx);
        py = int(wy);
    }
    float depth(int x, int y)
    {
        float d = 0;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    }
    static bool greenish(const rgba_t& p) { return p.g > 60 && p.g > 2 * p.r && p.g > 2 * p.b; }

    glTestContext gl{W, H};
    GLuint texture = 0;
    CPhysEnv car;
};

}  // namespace

TEST_F(VehiclePicture, ATexturedBodyWithItsWheelsThenAnOpaqueModel)
{
    picture([] {
        // The next model: an untextured square in the current colour, above the vehicle.
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glVertex3f(-60, -10, 80);
        glVertex3f(-60, 10, 80);
        glVertex3f(-60, 10, 100);
        glVertex3f(-60, -10, 100);
        glEnd();
        glEnable(GL_TEXTURE_2D);
    });
    int x, y;
    project(-40, 0, 10, x, y);  // the body's side
    const rgba_t body = gl.pixel(x, y);
    EXPECT_TRUE(greenish(body)) << int(body.r) << " " << int(body.g) << " " << int(body.b);
    project(-30, 45, -23.5, x, y);  // the front wheel at particle 0, below the body
    const rgba_t wheel = gl.pixel(x, y);
    EXPECT_TRUE(greenish(wheel)) << int(wheel.r) << " " << int(wheel.g) << " " << int(wheel.b);
    project(-30, 0, -30, x, y);  // under the body between the wheels: nothing
    const rgba_t under = gl.pixel(x, y);
    EXPECT_LT(under.r + under.g + under.b, 30);
    project(-60, 0, 90, x, y);
    const rgba_t next = gl.pixel(x, y);
    EXPECT_GE(next.r, 250);
    EXPECT_GE(next.g, 250);
    EXPECT_GE(next.b, 250) << "drawn white and opaque";
    EXPECT_EQ(boundTexture, texture) << "the bind went through the bound-texture cache";
}

TEST_F(VehiclePicture, TheGamesCullingKeepsTheOutside)
{
    // With the game's culling the nearest surface is the outside; culling the other turn shows the
    // inside of the far side, which lies deeper.
    int x, y;
    picture([] {});
    project(-40, 0, 10, x, y);
    const float outside = depth(x, y);
    glCullFace(GL_BACK);
    picture([] {});
    const float inside = depth(x, y);
    glCullFace(GL_FRONT);
    EXPECT_LT(outside, 1.0f) << "the body is drawn";
    EXPECT_LT(outside, inside);
}

TEST_F(VehiclePicture, DrawingWritesBackThePositionAndAxesAndRollsTheWheels)
{
    // Particle 0 moving 10 along the body's forward axis: the front wheels roll back by 5 a draw, the
    // rear ones on by 5, each angle kept within [0, 360).
    for (int i = 0; i < 8; ++i) car.particles[i].velocity[1] = 10;
    for (int d = 0; d < 100; ++d) picture([] {});
    EXPECT_NEAR(car.wheels[0].rollAngle, 360 - 140, 1e-2);  // -500 wraps to 220
    EXPECT_NEAR(car.wheels[1].rollAngle, 360 - 140, 1e-2);
    EXPECT_NEAR(car.wheels[2].rollAngle, 140, 1e-2);
    EXPECT_NEAR(car.wheels[3].rollAngle, 140, 1e-2);
    EXPECT_NEAR(car.position.z, 20, 1e-4);
    EXPECT_NEAR(car.forwardAxis.y, 90, 1e-3);
    EXPECT_NEAR(car.upAxis.z, 40, 1e-3);
}

TEST_F(VehiclePicture, ABodyJustBuiltIsDrawnFromTheCentreOfItsTop)
{
    CPhysEnv built;
    built.buildBody(10, 20, 30);
    built.setTexture(texture);
    built.draw();
    EXPECT_NEAR(built.position.x, 40, 1e-4);
    EXPECT_NEAR(built.position.y, 50, 1e-4);
    EXPECT_NEAR(built.position.z, 80, 1e-4);
    // Forward runs from the particles at y + 60 to those at y: -y.
    EXPECT_NEAR(built.forwardAxis.y, -60, 1e-4);
    EXPECT_NEAR(built.upAxis.z, 50, 1e-4);
}
