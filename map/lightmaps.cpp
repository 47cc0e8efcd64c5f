// lightmaps.cpp - a face's lightmap from the file's lighting data, as loaded or brightened by the gamma.
#include "map/lightmaps.h"

#include <vector>

#include "map/face_extents.h"
#include "map/gl_upload.h"
#include "map/world.h"

void brightenLightmap(unsigned char* bytes, size_t length, float level) {
    const size_t n = length / 3 * 3;
    for (size_t i = 0; i < n; ++i) {
        const float v = float(bytes[i]) + level * 10.0f;
        bytes[i] = v >= 255.0f ? 255 : v <= 0.0f ? 0 : (unsigned char)v;
    }
}

void World::buildLightmap(mapFace_t& face, std::optional<int> gammaLevel) {
    const unsigned char* bytes = &bsp->lighting[size_t(face.lightmapOffset)];
    if (!gammaLevel) {
        face.lightmaps[0] = uploadMipmapped(bytes, face.lightmapWidth, face.lightmapHeight, rgbInternalFormat(),
                                            GL_RGB, GL_NEAREST_MIPMAP_NEAREST);
        return;
    }
    std::vector<unsigned char> copy(bytes, bytes + size_t(face.lightmapWidth) * size_t(face.lightmapHeight) * 3);
    brightenLightmap(copy.data(), copy.size(), float(*gammaLevel));
    face.lightmaps[0] = uploadMipmapped(copy.data(), face.lightmapWidth, face.lightmapHeight, rgbInternalFormat(),
                                        GL_RGB, GL_LINEAR_MIPMAP_LINEAR);
}

void World::applyGamma(int level) {
    if (!bsp) return;
    for (auto& face : faces) {
        if (face->texinfoFlags != 0) continue;
        face->deleteLightmaps();
        const size_t bytes = size_t(face->lightmapWidth) * size_t(face->lightmapHeight) * 3;
        // styles[0] is set only for faces whose lightmap was made at load, whose range was checked.
        if (bytes <= size_t(MAX_LIGHTMAP_BYTES) && face->styles[0] != -1) buildLightmap(*face, level);
        face->currentLightmap = face->lightmaps[0].get();
    }
}
