// world_draw.cpp - drawing the collected faces (base textures, then lightmaps) and the blended brush entities.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "map/world.h"

namespace {

bool isSkipped(const std::string& name) { return name == "sky" || name == "{blue"; }
// Textures with holes: a name of '{' followed by at least one more character.
bool hasHoles(const std::string& name) { return name.size() > 1 && name[0] == '{'; }

void drawRange(const mapFace_t& face) { glDrawArrays(face.primitive, face.firstVertex, face.vertexCount); }

// The faces of a chain in chain order that the frustum keeps, each run of one primitive in one call;
// those of them with a lightmap are appended to lit, for the second pass.
void drawChain(const World& world, const mapFace_t* face, std::vector<const mapFace_t*>& lit) {
    static std::vector<GLint> firsts;
    static std::vector<GLsizei> counts;
    while (face) {
        const GLenum primitive = GLenum(face->primitive);
        firsts.clear();
        counts.clear();
        for (; face && GLenum(face->primitive) == primitive; face = face->next) {
            if (world.isFaceCulled(*face)) continue;
            firsts.push_back(face->firstVertex);
            counts.push_back(face->vertexCount);
            if (face->currentLightmap) lit.push_back(face);
        }
        if (!firsts.empty()) glMultiDrawArrays(primitive, firsts.data(), counts.data(), GLsizei(firsts.size()));
    }
}

}  // namespace

void World::drawFaces(const vec3_t& light, bool lightOn) {
    if (lightOn) {
        static const GLfloat ambient[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
        const GLfloat position[4] = {light.x, light.y, light.z, 1};
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT1, GL_SPECULAR, white);
        glLightfv(GL_LIGHT1, GL_POSITION, position);
        glEnable(GL_LIGHT1);
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    glDisable(GL_BLEND);
    // The faces run clockwise seen from their front, so the anticlockwise ones are culled; a studio model
    // drawn since the last frame leaves back-face culling on, which would hide every face looking at us.
    glCullFace(GL_FRONT);

    // Faces outside the frustum give no pixel: both passes leave them, and the second pass binds
    // only the lightmaps of faces the first one drew.
    static std::vector<const mapFace_t*> lit;
    lit.clear();
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray.data.data());
    for (size_t t = 0; t < textureBuckets.size(); ++t) {
        const mapFace_t* face = textureBuckets[t];
        if (!face || isSkipped(textures[t]->name)) continue;
        if (hasHoles(textures[t]->name)) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.3f);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
        bindTexture(textures[t]->texture->name);
        drawChain(*this, face, lit);
    }

    glDisable(GL_ALPHA_TEST);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    glTexCoordPointer(2, GL_FLOAT, 0, lightmapCoordArray.data.data());
    for (const mapFace_t* face : lit) {
        bindTexture(face->currentLightmap->name);
        drawRange(*face);
    }

    glDepthFunc(GL_LESS);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (lightOn) glDisable(GL_LIGHTING);
}

void World::drawFace(const mapFace_t& face) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    bindTexture(textures[size_t(face.texture)]->texture->name);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray.data.data());
    drawRange(face);
    if (!face.currentLightmap) return;
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    bindTexture(face.currentLightmap->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexCoordPointer(2, GL_FLOAT, 0, lightmapCoordArray.data.data());
    drawRange(face);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void World::drawBrushEntities() {
    if (!bsp) return;
    glCullFace(GL_FRONT);  // wound as the map's faces are
    for (const brushEntity_t& entity : blendedBrushEntities) {
        if (entity.model <= 0) continue;
        const bspModel_t& m = bsp->models[size_t(entity.model)];
        int16_t mins[3], maxs[3];
        for (int i = 0; i < 3; ++i) {
            mins[i] = truncateToShort(m.mins[i]);
            maxs[i] = truncateToShort(m.maxs[i]);
        }
        if (isBoxCulled(mins, maxs)) continue;
        for (int i = 0; i < m.numfaces; ++i) {
            const mapFace_t& face = *faces[size_t(m.firstface + i)];
            if (face.texinfoFlags & 1) continue;
            glEnable(GL_TEXTURE_2D);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
            if (hasHoles(textures[size_t(face.texture)]->name)) {
                glEnable(GL_ALPHA_TEST);
                glAlphaFunc(GL_GREATER, 0.3f);
            }
            glColor4f(1, 1, 1, entity.renderamt);
            drawFace(face);
        }
    }
    glColor4f(1, 1, 1, 1);
    glDisable(GL_ALPHA_TEST);
}
