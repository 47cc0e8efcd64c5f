// world_sky.cpp - the sky cube: six images named after the worldspawn's "skyname", one display list.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/image.h"
#include "map/gl_upload.h"
#include "map/world.h"
#include "map/world_message.h"

namespace {

const char* const skySuffixes[SKY_SIDES] = {"ft", "bk", "lf", "rt", "up", "dn"};

struct skyCorner_t {
    float x, y, z, s, t;
};
// The cube's six quads, in the order of skySuffixes, corners in drawing order.
const skyCorner_t skyQuads[SKY_SIDES][4] = {
    {{4096, -4096, -4096, 0, 0}, {4096, -4096, 4096, 0, 1}, {-4096, -4096, 4096, 1, 1}, {-4096, -4096, -4096, 1, 0}},
    {{4096, 4096, -4096, 1, 0}, {-4096, 4096, -4096, 0, 0}, {-4096, 4096, 4096, 0, 1}, {4096, 4096, 4096, 1, 1}},
    {{-4096, 4096, -4096, 1, 0}, {-4096, -4096, -4096, 0, 0}, {-4096, -4096, 4096, 0, 1}, {-4096, 4096, 4096, 1, 1}},
    {{4096, -4096, -4096, 1, 0}, {4096, 4096, -4096, 0, 0}, {4096, 4096, 4096, 0, 1}, {4096, -4096, 4096, 1, 1}},
    {{-4096, 4096, 4096, 0, 1}, {-4096, -4096, 4096, 1, 1}, {4096, -4096, 4096, 1, 0}, {4096, 4096, 4096, 0, 0}},
    {{4096, 4096, -4096, 0, 1}, {4096, -4096, -4096, 1, 1}, {-4096, -4096, -4096, 1, 0}, {-4096, 4096, -4096, 0, 0}},
};

// A sky name comes from the map file: it may only name a file of the skies folder.
bool isPlainSkyName(const char* name) {
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strchr(name, ':') == nullptr && std::strstr(name, "..") == nullptr;
}

}  // namespace

std::string skyImagePath(const char* skyname, int side) {
    return std::string("data/img/skies/") + skyname + skySuffixes[side] + ".tga";
}

void World::loadSky() {
    const char* skyname = bsp->entities.empty() ? "" : getEntityValue(bsp->entities[0], "skyname");
    const bool plain = isPlainSkyName(skyname);
    if (!plain) worldMessage("skyname refused: it names a file outside the skies folder");
    for (int side = 0; side < SKY_SIDES; ++side) {
        skyTextures[side].reset();
        image_t image;
        // Only images read whole are uploaded; a missing side shows no picture.
        if (!plain || !loadImageFile(skyImagePath(skyname, side).c_str(), image)) {
            image.release();
            continue;
        }
        if (image.pixels && image.width > 0 && image.height > 0 && (image.bits == 24 || image.bits == 32))
            skyTextures[side] = uploadMipmapped(image.pixels, image.width, image.height, rgbInternalFormat(),
                                                image.bits == 32 ? GL_RGBA : GL_RGB, GL_LINEAR_MIPMAP_LINEAR);
        image.release();
    }

    if (skyList != 0) glDeleteLists(skyList, 1);
    skyList = glGenLists(1);
    glNewList(skyList, GL_COMPILE);
    // The cube lies at the far end of the depth range, tested and never written: it fills only the
    // pixels no face has drawn, so the faces may come before or after it.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    for (int side = 0; side < SKY_SIDES; ++side) {
        glBindTexture(GL_TEXTURE_2D, skyTextures[side] ? skyTextures[side]->name : 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBegin(GL_QUADS);
        for (const skyCorner_t& c : skyQuads[side]) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(c.x, c.y, c.z);
        }
        glEnd();
    }
    glPopAttrib();
    glDepthMask(GL_TRUE);
    glEndList();
}

void World::drawSky(float x, float y, float z) const {
    glPushMatrix();
    glTranslatef(x, y, z);
    glCallList(skyList);
    glPopMatrix();
    // The list leaves the last side's texture bound.
    boundTexture = skyTextures[SKY_SIDES - 1] ? skyTextures[SKY_SIDES - 1]->name : 0;
}
