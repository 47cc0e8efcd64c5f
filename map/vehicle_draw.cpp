// vehicle_draw.cpp - a vehicle drawn from its particles: the body in the frame of the four top
// particles, a wheel at each bottom particle rolled by the speed of particle 0, a red wire cube on
// every particle.
#include <cmath>

#include "graphics/image.h"
#include "map/phys_env.h"
#include "map/vehicle_meshes.h"

namespace {

vec3_t particleAt(const CPhysEnv& env, int i) {
    const float* p = env.particles[i].position;
    return {p[0], p[1], p[2]};
}

vec3_t unitOf(vec3_t v) {
    vec3Normalize(v);
    return v;
}

vec3_t mid(const CPhysEnv& env, int i, int j) { return (particleAt(env, i) + particleAt(env, j)) * 0.5f; }

// Pushes the model-view matrix and multiplies it by the frame (columns X, Y, Z and the origin).
void pushFrame(const meshFrame_t& f) {
    // OpenGL reads the array column by column: the axes end in 0 and the origin in 1, so only
    // points are shifted by it. The caller must pop the matrix pushed here.
    const GLfloat m[16] = {f.x.x, f.x.y, f.x.z, 0, f.y.x, f.y.y, f.y.z, 0,
                           f.z.x, f.z.y, f.z.z, 0, f.origin.x, f.origin.y, f.origin.z, 1};
    glPushMatrix();
    glMultMatrixf(m);
}

// One half-transparent textured pass over the mesh's corners; the colour is white again afterwards.
void drawMesh(const builtInMesh_t& mesh, GLuint texture) {
    bindTexture(texture);
    glColor4f(1, 1, 1, 0.5f);
    glBegin(GL_TRIANGLES);
    for (int c = 0; c < mesh.cornerCount; ++c) {
        // Texture coordinates share the vertex index while normals have their own. glVertex3f
        // comes last because it emits the corner with the coordinates and normal current at that
        // moment.
        const int v = mesh.vertexIndex[c], n = mesh.normalIndex[c];
        glTexCoord2f(float(mesh.texCoords[2 * v]), float(mesh.texCoords[2 * v + 1]));
        glNormal3f(float(mesh.normals[3 * n]), float(mesh.normals[3 * n + 1]), float(mesh.normals[3 * n + 2]));
        glVertex3f(float(mesh.vertices[3 * v]), float(mesh.vertices[3 * v + 1]), float(mesh.vertices[3 * v + 2]));
    }
    glEnd();
    glColor4f(1, 1, 1, 1);
}

}  // namespace

void vehicle::draw(meshFrame_t frame) const {
    pushFrame(frame);
    // The transform written last acts first: a mesh point (0, 0, 1) is scaled to (0, 0, 8),
    // shifted to (0, -30, -37), then placed by the frame.
    glTranslatef(0, -30, -45);
    glScalef(8, 8, 8);
    drawMesh(bodyMesh, texture);
    glPopMatrix();
}

void roue::draw(meshFrame_t frame, float rollStep) {
    // A NaN or infinite step would leave rollAngle NaN for good, so the wheel keeps its last angle
    // instead.
    if (std::isfinite(rollStep)) {
        rollAngle = std::fmod(rollAngle + rollStep, 360.0f);
        // fmod keeps the sign of its argument: -10 becomes 350, which holds the angle in the range
        // from 0 to 360.
        if (rollAngle < 0) rollAngle += 360.0f;
    }
    pushFrame(frame);
    glTranslatef(0, 0, 10);
    glScalef(9, 9, 9);
    // Rotating before the scale and shift spins the wheel about the mesh's own x axis rather than
    // swinging it around the particle.
    glRotatef(rollAngle, 1, 0, 0);
    drawMesh(wheelMesh, texture);
    glPopMatrix();
}

void drawWireCube(float x, float y, float z) {
    glColor4f(1, 0, 0, 1);
    // Polygon mode is global state: without the return to GL_FILL below, the body and wheels would
    // be drawn as wires too.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const float c[8][3] = {{x - 2, y + 2, z - 2}, {x - 2, y - 2, z - 2}, {x + 2, y + 2, z - 2}, {x + 2, y - 2, z - 2},
                           {x + 2, y + 2, z + 2}, {x + 2, y - 2, z + 2}, {x - 2, y + 2, z + 2}, {x - 2, y - 2, z + 2}};
    // Even corners lie at y + 2 and odd ones at y - 2. The first strip wraps the four sides,
    // repeating corners 0 and 1 to close the ring; the other two are single quads for the caps.
    static const int strips[3][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}, {6, 0, 4, 2}, {1, 7, 3, 5}};
    static const int lengths[3] = {10, 4, 4};
    for (int s = 0; s < 3; ++s) {
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i < lengths[s]; ++i) glVertex3fv(c[strips[s][i]]);
        glEnd();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // These states are switched on whatever they were before the call, not restored.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
}

void CPhysEnv::draw() {
    if (particleCount < PHYS_BODY_PARTICLES) return;
    glEnable(GL_CULL_FACE);
    for (int i = 0; i < PHYS_BODY_PARTICLES; ++i) drawWireCube(particles[i].position[0], particles[i].position[1], particles[i].position[2]);

    // The members position, forwardAxis and upAxis are refreshed only here, on drawing; both axes
    // keep their unnormalised lengths.
    position = (particleAt(*this, 4) + particleAt(*this, 5) + particleAt(*this, 6) + particleAt(*this, 7)) * 0.25f;
    forwardAxis = mid(*this, 4, 5) - mid(*this, 6, 7);
    upAxis = mid(*this, 4, 5) - mid(*this, 0, 1);

    const vec3_t across = mid(*this, 4, 7) - mid(*this, 5, 6);
    const vec3_t x = unitOf(across), y = unitOf(forwardAxis);
    // Forward crossed with across, in this order, makes the frame left-handed, as the mesh's
    // winding expects under culling. The x and y axes are not made perpendicular, so a deformed
    // body shears the mesh.
    const vec3_t z = vec3UnitCross(forwardAxis, across);
    glEnable(GL_TEXTURE_2D);
    vehicle.draw({position, x, y, z});

    // Degrees per draw call, not per second: a forward speed of 20 gives r = 10.
    const float r = 0.5f * vec3Dot(vec3_t(particles[0].velocity[0], particles[0].velocity[1], particles[0].velocity[2]), y);
    const vec3_t p0 = particleAt(*this, 0), p1 = particleAt(*this, 1), p2 = particleAt(*this, 2), p3 = particleAt(*this, 3);
    wheels[0].draw({p0, unitOf(p0 - p1), unitOf(p0 - p3), unitOf(vec3Cross(p0 - p3, p0 - p1))}, -r);
    wheels[1].draw({p1, unitOf(p0 - p1), unitOf(p1 - p2), unitOf(vec3Cross(p1 - p2, p0 - p1))}, -r);
    // Wheels 2 and 3 sit at particles 3 and 2. Their x and y axes point opposite to those of
    // wheels 0 and 1, so the roll takes the opposite sign to turn the same way.
    wheels[2].draw({p3, unitOf(p2 - p3), unitOf(p3 - p0), unitOf(vec3Cross(p3 - p0, p2 - p3))}, r);
    wheels[3].draw({p2, unitOf(p2 - p3), unitOf(p2 - p1), unitOf(vec3Cross(p2 - p1, p2 - p3))}, r);
}
