// face_by_face_draw.cpp - the map's two passes drawn one call per face, the reference for the batched draw.
#include "face_by_face_draw.h"

#include <GL/gl.h>

#include <string>

#include "graphics/image.h"
#include "map/world.h"

namespace {

// Walks the world's texture buckets twice, base textures first and lightmaps second, leaving out
// sky and {blue both times. The depth buffer ties the passes together: the second draws only where
// its depth equals the stored one, so both must send the same vertex ranges.
bool isSkipped(const std::string& name) { return name == "sky" || name == "{blue"; }

}  // namespace

void drawFacesOneByOne(World& w) {
    glDisable(GL_BLEND);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray.data.data());
    for (size_t t = 0; t < w.textureBuckets.size(); ++t) {
        if (!w.textureBuckets[t] || isSkipped(w.textures[t]->name)) continue;
        const std::string& name = w.textures[t]->name;
        // Texels with alpha 0.3 or less are dropped and store no depth, so the lightmap pass
        // leaves these holes alone without an alpha test of its own.
        if (name.size() > 1 && name[0] == '{') {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.3f);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
        bindTexture(w.textures[t]->texture->name);
        for (const mapFace_t* f = w.textureBuckets[t]; f; f = f->next)
            glDrawArrays(GLenum(f->primitive), f->firstVertex, f->vertexCount);
    }
    glDisable(GL_ALPHA_TEST);
    // The result is the stored colour times the lightmap: 0.8 under a light of 0.5 becomes 0.4.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    glTexCoordPointer(2, GL_FLOAT, 0, lightmapCoordArray.data.data());
    for (size_t t = 0; t < w.textureBuckets.size(); ++t) {
        if (!w.textureBuckets[t] || isSkipped(w.textures[t]->name)) continue;
        for (const mapFace_t* f = w.textureBuckets[t]; f; f = f->next) {
            if (!f->currentLightmap) continue;
            bindTexture(f->currentLightmap->name);
            glDrawArrays(GLenum(f->primitive), f->firstVertex, f->vertexCount);
        }
    }
    glDepthFunc(GL_LESS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
