// vertex_by_vertex_studio_draw.cpp - the reference drawing of a posed player model in immediate mode.
#include "vertex_by_vertex_studio_draw.h"

#include <GL/gl.h>

#include "graphics/image.h"
#include "graphics/studio_model.h"

namespace {

// Draws a posed player model with one OpenGL call per vertex. The public function places the
// matrix, builds the bones and the light vectors, then poses each body part's chosen submodel just
// before its meshes are drawn. That order matters, because the mesh function takes positions,
// light and chrome coordinates from arrays in the model.
void drawMeshesVertexByVertex(Model_MDL& m, const studioSubmodel_t& sm) {
    for (const studioMesh_t& mesh : sm.meshes) {
        const studioTexture_t& t = m.meshTexture(mesh);
        glEnable(GL_TEXTURE_2D);
        bindTexture(t.index);
        const bool additive = t.flags & STUDIO_ADDITIVE;
        if (additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
        }
        const float sScale = 1.0f / float(t.width), tScale = 1.0f / float(t.height);
        const short* cmd = mesh.commands.data();
        // A zero count ends the list. Each vertex takes four shorts: position index, normal index,
        // s and t. A count of -5 is a fan of five vertices and moves cmd on by 20.
        while (int count = *cmd++) {
            glBegin(count > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
            for (int i = count > 0 ? count : -count; i > 0; --i, cmd += 4) {
                const int normal = cmd[1];
                if (t.flags & STUDIO_CHROME)
                    glTexCoord2f(float(m.envMapCoords[normal][0]) * sScale, float(m.envMapCoords[normal][1]) * tScale);
                else
                    glTexCoord2f(float(cmd[2]) * sScale, float(cmd[3]) * tScale);
                glColor4f(m.vertexLight[normal][0], m.vertexLight[normal][1], m.vertexLight[normal][2], 1);
                glVertex3fv(m.transformedVertices[cmd[0]]);
            }
            glEnd();
        }
        // Blending and depth writes go back, or the next opaque mesh would inherit them.
        if (additive) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
}

}  // namespace

void drawPlayerVertexByVertex(Model_MDL& m) {
    ++m.drawCount;
    if (!m.loaded() || m.file()->bodyParts.empty()) return;
    glPushMatrix();
    const float height = m.dead ? 13.0f : (m.crouching ? 0.0f : 6.0f);
    glTranslatef(m.origin[0], m.origin[1], m.origin[2] + height);
    glRotatef(3 * m.angles[2] - m.angles[1], 0, 0, 1);
    glTranslatef(-8, 0, 0);
    m.currentFrame = m.frameA;
    m.currentSequence = m.sequenceA;
    m.buildPlayerBoneTransforms(0, 2);
    if (!m.useHandMatrix) {
        m.currentFrame = m.frameB;
        m.currentSequence = m.sequenceB;
        m.buildPlayerBoneTransforms(1, 2);
    }
    m.computeLightVectors();
    for (const studioBodyPart_t& part : m.file()->bodyParts) {
        // Picks one submodel per part: body number 5 with base 2 and three submodels gives 5 / 2 =
        // 2, then 2 % 3 = 2.
        const studioSubmodel_t& sm = part.submodels[size_t(m.bodyNumber / part.base) % part.submodels.size()];
        m.poseSubmodel(sm);
        drawMeshesVertexByVertex(m, sm);
    }
    glPopMatrix();
}
