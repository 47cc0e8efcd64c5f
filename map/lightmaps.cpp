// lightmaps.cpp - World::applyGamma rebuilds every lightmap from the file's lighting data.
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

void World::applyGamma(int level) {
    if (!bsp) return;
    std::vector<unsigned char> copy;
    for (auto& face : faces) {
        if (face->texinfoFlags != 0) continue;
        face->deleteLightmaps();
        const size_t bytes = size_t(face->lightmapWidth) * size_t(face->lightmapHeight) * 3;
        // styles[0] is set only for faces whose lightmap was made at load, whose range was checked.
        if (bytes <= size_t(MAX_LIGHTMAP_BYTES) && face->styles[0] != -1) {
            copy.assign(bsp->lighting.begin() + face->lightmapOffset,
                        bsp->lighting.begin() + face->lightmapOffset + ptrdiff_t(bytes));
            brightenLightmap(copy.data(), copy.size(), float(level));
            face->lightmaps[0] = uploadMipmapped(copy.data(), face->lightmapWidth, face->lightmapHeight,
                                                 rgbInternalFormat(), GL_RGB, GL_LINEAR_MIPMAP_LINEAR);
        }
        face->currentLightmap = face->lightmaps[0].get();
    }
}
