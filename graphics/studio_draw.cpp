// studio_draw.cpp - lighting of a posed studio model, its meshes drawn from arrays; its first attachment.
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/image.h"
#include "graphics/studio_model.h"

namespace {

// Lights a posed studio model and sends its meshes to OpenGL. A draw builds the bone transforms,
// turns the light into bone space, then takes one submodel per body part: poseSubmodel fills
// shared arrays of transformed vertices, light values and chrome coordinates, and drawPosedMeshes
// reads them back through the mesh commands. The next submodel overwrites those arrays, so posing
// and drawing must alternate. drawCount tells whether a bone's cached chrome axes are current, so
// it has to rise before new transforms are used.
float dot3(const float a[3], const vec3_t& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

// Normalises v in place and returns its length; a zero vector stays zero.
float vec3NormalizeGetLength(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0) {
        float inv = 1.0f / length;
        for (int i = 0; i < 3; ++i) v[i] *= inv;
    }
    return length;
}

void cross3(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Turns a model-space vector into a bone's space (the transposed rotation).
void intoBoneSpace(const float m[3][4], const float in[3], float out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = m[0][j] * in[0] + m[1][j] * in[1] + m[2][j] * in[2];
}

// trunc((d + 1) x 32); a value out of range (a bad normal) is held within what an int takes.
int envMapCoordinate(float d) {
    // Dots of -1, 0 and 1 give 0, 32 and 64. The bounds are tested before the cast because
    // converting an out-of-range float to int is undefined; a NaN fails the first test and gives
    // -1000000.
    float v = (d + 1) * 32;
    return v >= -1e6f ? (v <= 1e6f ? int(v) : 1000000) : -1000000;
}

// One vertex of a mesh's arrays, and the triangles of the mesh's commands over them; rebuilt for each
// mesh drawn (main thread only, as posing is).
struct meshVertex_t {
    float s, t;
    float colour[4];
    float position[3];
};
std::vector<meshVertex_t> meshVertices;
std::vector<GLuint> meshIndices;

// The triangles of one strip or fan of count vertices from first, in the order and winding that
// drawing the run itself gives them: a strip's odd triangles take their first two vertices swapped.
void addRunTriangles(GLuint first, int count, bool strip) {
    // Starting at 2 makes n vertices give n - 2 triangles, and a run of one or two vertices none.
    // A strip of four from 10 gives 10 11 12, then 12 11 13.
    for (int i = 2; i < count; ++i) {
        const GLuint c = first + GLuint(i);
        if (!strip) meshIndices.insert(meshIndices.end(), {first, c - 1, c});
        else if (i % 2 == 0) meshIndices.insert(meshIndices.end(), {c - 2, c - 1, c});
        else meshIndices.insert(meshIndices.end(), {c - 1, c - 2, c});
    }
}

}  // namespace

void Model_MDL::computeLightVectors() {
    shadeLight = 192.0f;
    ambientLight = 32;
    // Degrees become radians with 6.28 for a full turn: an angle of 0 gives the light (120, 20,
    // -60), and 90 gives about (20, 120, -60), before handMatrix is applied.
    float a = std::fmod(angles[1], 360.0f) / 360.0f * 6.28f;
    float light[3] = {std::cos(a) * 100 + 20, std::sin(a) * 100 + 20, -60};
    for (int i = 0; i < 3; ++i)
        lightVector[i] = handMatrix[i][0] * light[0] + handMatrix[i][1] * light[1] + handMatrix[i][2] * light[2];
    lightColour[0] = lightColour[1] = lightColour[2] = 1;
    size_t bones = loaded() ? m_pstudiohdr->bones.size() : 0;
    // Turning the light once per bone lets computeVertexLight use normals as stored in the file.
    // boneTransforms must be built before this runs.
    for (size_t i = 0; i < bones; ++i) intoBoneSpace(boneTransforms[i], lightVector, boneLightVectors[i]);
}

// Light starts at ambientLight + shadeLight and loses shade as the normal lines up with the light
// vector. With 32, 192 and a lambert of 1, a dot of 0 or less gives 224 / 255 = 0.88 and a dot of
// 1 gives 32 / 255 = 0.13. Flat shading ignores the normal: 32 + 153.6 = 185.6, or 0.73.
float Model_MDL::computeVertexLight(int bone, const vec3_t& normal, int flags) const {
    float illumination;
    if (flags & STUDIO_FLATSHADE) {
        illumination = float(ambientLight) + 0.8f * shadeLight;
    } else {
        float c = dot3(boneLightVectors[bone], normal);
        if (c > 1) c = 1;
        illumination = float(ambientLight) + shadeLight;
        float r = lambert < 1 ? 1 : lambert;
        // An r above 1 carries the shading past the side: with r = 2 a dot of 0 becomes 0.5, and
        // the effect ends at -1 instead of 0. Holding r at 1 or more also keeps the divisor from
        // zero.
        c = (c + r - 1) / r;
        if (c > 0) illumination -= shadeLight * c;
        if (illumination < 0) illumination = 0;
    }
    if (illumination > 255) illumination = 255;
    return illumination / 255.0f;
}

// Builds two axes square to the line from origin to the bone, brings them into the bone's space
// and measures the normal against them. While the bone's stamp equals drawCount, later normals
// reuse the axes. A bone exactly at origin leaves them zero, which gives 32 for both coordinates.
void Model_MDL::computeEnvMapCoords(int out[2], int bone, const vec3_t& normal) {
    if (envMapStamp[bone] != drawCount) {
        float d[3], up[3], right[3];
        for (int i = 0; i < 3; ++i) d[i] = boneTransforms[bone][i][3] - origin[i];
        vec3NormalizeGetLength(d);
        cross3(d, viewRight, up);
        vec3NormalizeGetLength(up);
        cross3(d, up, right);
        vec3NormalizeGetLength(right);
        intoBoneSpace(boneTransforms[bone], up, envMapUp[bone]);
        intoBoneSpace(boneTransforms[bone], right, envMapRight[bone]);
        envMapStamp[bone] = drawCount;
    }
    out[0] = envMapCoordinate(dot3(envMapRight[bone], normal));
    out[1] = envMapCoordinate(dot3(envMapUp[bone], normal));
}

void Model_MDL::draw() {
    ++drawCount;
    if (!loaded() || m_pstudiohdr->bodyParts.empty()) return;
    glPushMatrix();
    glTranslatef(origin[0], origin[1], origin[2]);
    // Scaling y by -1 reverses the winding on screen, so the culled side is swapped with it; the
    // end of the method sets GL_BACK again.
    if (!rightHanded) {
        glScalef(1, -1, 1);
        glCullFace(GL_FRONT);
    }
    // OpenGL applies the last call to the vertices first: the turn about x, then y, then z, then
    // the mirror and the move to origin.
    glRotatef(angles[1], 0, 0, 1);
    glRotatef(angles[0], 0, 1, 0);
    glRotatef(angles[2], 1, 0, 0);
    buildBoneTransforms();
    computeLightVectors();
    drawBodyParts();
    glColor4f(1, 1, 1, 1);
    glCullFace(GL_BACK);
    glPopMatrix();
}

// Type 0 poses without touching the matrix stack, type 5 poses and pops its matrix without
// drawing, and type 2 poses and draws. Other values draw with the bone transforms already in
// place, so a posing call must come before them.
void Model_MDL::drawPlayer(int drawType) {
    ++drawCount;
    if (!loaded() || m_pstudiohdr->bodyParts.empty()) return;
    if (drawType != 0) {
        glPushMatrix();
        float height = dead ? 13.0f : (crouching ? 0.0f : 6.0f);
        glTranslatef(origin[0], origin[1], origin[2] + height);
        glRotatef(3 * angles[2] - angles[1], 0, 0, 1);
        glTranslatef(-8, 0, 0);
    }
    if (drawType == 0 || drawType == 2 || drawType == 5) {
        currentFrame = frameA;
        currentSequence = sequenceA;
        buildPlayerBoneTransforms(0, drawType);
        if (!useHandMatrix) {
            currentFrame = frameB;
            currentSequence = sequenceB;
            buildPlayerBoneTransforms(1, drawType);
        }
        computeLightVectors();
        if (drawType == 0) return;
        if (drawType == 5) {
            glPopMatrix();
            return;
        }
    }
    drawBodyParts();
    glPopMatrix();
}

void Model_MDL::drawBodyParts() {
    for (const studioBodyPart_t& part : m_pstudiohdr->bodyParts) {
        // bodyNumber packs one choice per part, with base as the place value. For parts of 3 and 2
        // submodels with bases 1 and 3, number 5 picks 5 / 1 % 3 = 2 and 5 / 3 % 2 = 1.
        size_t index = size_t(bodyNumber / part.base) % part.submodels.size();
        poseSubmodel(part.submodels[index]);
        drawPosedMeshes();
    }
}

const studioTexture_t& Model_MDL::meshTexture(const studioMesh_t& mesh) const {
    // The skin table holds one row of skinRefs entries per family: with 4 references, family 2 and
    // reference 1 read entry 9. A family out of range falls back to row 0.
    const studioTextures_t& tex = *textureHeader;
    int family = skinFamily > 0 && skinFamily < tex.skinFamilies ? skinFamily : 0;
    return tex.textures[size_t(tex.skins[size_t(family) * size_t(tex.skinRefs) + size_t(mesh.skinRef)])];
}

void Model_MDL::poseSubmodel(const studioSubmodel_t& sm) {
    requireStudioThread();
    currentSubmodel = &sm;
    for (size_t v = 0; v < sm.vertices.size(); ++v) {
        int bone = sm.vertexBones[v];
        float* out = transformedVertices[v];
        mat3x4Transform(boneTransforms[bone], &sm.vertices[v].x, out);
        if (firstPerson) continue;
        int cls = boneClass[bone];
        // The crouch matrix acts before the leg or head matrix; swapping these steps would change
        // the pose, since matrix products depend on order.
        if (crouching && (cls == 3 || cls == 2)) mat3x4Transform(crouchMatrix, out, out);
        if (!dead) {
            if (cls == 1) mat3x4Transform(legMatrix, out, out);
            else if (cls == 2) mat3x4Transform(headMatrix, out, out);
        }
    }

    // k runs on across the meshes because normals, light values and chrome coordinates are
    // numbered over the whole submodel, as in the triangle commands.
    size_t k = 0;
    for (const studioMesh_t& mesh : sm.meshes) {
        int flags = meshTexture(mesh).flags;
        for (int n = 0; n < mesh.normalCount; ++n, ++k) {
            int bone = sm.normalBones[k];
            float value = computeVertexLight(bone, sm.normals[k], flags);
            if (flags & STUDIO_CHROME) computeEnvMapCoords(envMapCoords[k], bone, sm.normals[k]);
            // The tint blends towards full light per channel: a value of 0.5 with tint 0.2 gives
            // 0.5 x 0.8 + 0.2 = 0.6, before lightColour.
            for (int c = 0; c < 3; ++c) vertexLight[k][c] = (value * (1 - tint[c]) + tint[c]) * lightColour[c];
        }
    }
}

void Model_MDL::drawPosedMeshes() {
    const studioSubmodel_t& sm = *currentSubmodel;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const studioMesh_t& mesh : sm.meshes) {
        const studioTexture_t& t = meshTexture(mesh);
        glEnable(GL_TEXTURE_2D);
        bindTexture(t.index);
        bool additive = t.flags & STUDIO_ADDITIVE;
        if (additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            // With depth writes off, an additive mesh does not hide what is drawn behind it later.
            glDepthMask(GL_FALSE);
        }
        meshVertices.clear();
        meshIndices.clear();
        float sScale = 1.0f / float(t.width), tScale = 1.0f / float(t.height);
        const short* cmd = mesh.commands.data();
        // A count of 0 ends the commands. Vertices are copied per run, not shared, because one
        // position can appear with different normals or texture coordinates.
        while (int count = *cmd++) {
            const size_t first = meshVertices.size();
            const int n = count > 0 ? count : -count;
            for (int i = 0; i < n; ++i, cmd += 4) {
                int normal = cmd[1];
                meshVertex_t v;
                if (t.flags & STUDIO_CHROME) {
                    v.s = float(envMapCoords[normal][0]) * sScale;
                    v.t = float(envMapCoords[normal][1]) * tScale;
                } else {
                    v.s = float(cmd[2]) * sScale;
                    v.t = float(cmd[3]) * tScale;
                }
                std::memcpy(v.colour, vertexLight[normal], 3 * sizeof(float));
                v.colour[3] = 1;
                std::memcpy(v.position, transformedVertices[cmd[0]], sizeof v.position);
                meshVertices.push_back(v);
            }
            addRunTriangles(GLuint(first), n, count > 0);
        }
        if (!meshIndices.empty()) {
            const GLsizei stride = sizeof(meshVertex_t);
            // The pointers refer straight into meshVertices, so the vector must not change before
            // the draw call. Popping the client state at the end keeps them from outliving this
            // method's use.
            glVertexPointer(3, GL_FLOAT, stride, meshVertices[0].position);
            glTexCoordPointer(2, GL_FLOAT, stride, &meshVertices[0].s);
            glColorPointer(4, GL_FLOAT, stride, meshVertices[0].colour);
            glDrawRangeElements(GL_TRIANGLES, 0, GLuint(meshVertices.size() - 1), GLsizei(meshIndices.size()),
                                GL_UNSIGNED_INT, meshIndices.data());
        }
        if (!meshVertices.empty()) {
            // The current colour and texture coordinates stay those of the mesh's last vertex.
            glTexCoord2f(meshVertices.back().s, meshVertices.back().t);
            glColor4fv(meshVertices.back().colour);
        }
        if (additive) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
    glPopClientAttrib();
}

// Uses the bone transforms of the last pose, so one must have been built. With mirror set, y is
// negated for a model that draw() mirrors; without a loaded model or attachment the result is zero
// and false.
bool Model_MDL::getAttachmentOrigin(float out[3], bool mirror) const {
    if (!loaded() || m_pstudiohdr->attachments.empty()) {
        out[0] = out[1] = out[2] = 0;
        return false;
    }
    const studioAttachment_t& a = m_pstudiohdr->attachments[0];
    mat3x4Transform(boneTransforms[a.bone], a.origin, out);
    if (!rightHanded && mirror) out[1] = -out[1];
    return true;
}
