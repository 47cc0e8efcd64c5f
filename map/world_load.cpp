// world_load.cpp - World::loadMap: faces with their textures, lightmaps and vertices from the BSP file.
#include <GL/gl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/exceptions.h"
#include "map/face_extents.h"
#include "map/gl_upload.h"
#include "map/world.h"

namespace {

// Builds a drawable World from a BSP file. loadMap reads the file, then buildFaces makes one
// mapFace_t per file face, fetching textures through loadTexture and appending vertices and
// coordinates to the shared arrays, and after that come the sky, the entities and the collision
// data. Faces refer to textures by index and to vertices by a first position and a count. The
// order matters, since the later steps use the faces and textures that buildFaces leaves behind.
constexpr int ANIMATION_FRAMES = 8;
constexpr size_t MAX_FRAME_NAME = 30;

// Triangles and quads get their own primitive so that drawChain can send a run of them in one
// call; other edge counts become a polygon.
GLenum primitiveFor(int numedges) {
    if (numedges == 3) return GL_TRIANGLES;
    if (numedges == 4) return GL_QUADS;
    return GL_POLYGON;
}

// The header's name, lower-cased in place; the field need not end with a NUL.
std::string lowerCaseName(bspTextureHeader_t& header) {
    size_t n = 0;
    while (n < sizeof header.name && header.name[n] != '\0') {
        header.name[n] = char(std::tolower(static_cast<unsigned char>(header.name[n])));
        ++n;
    }
    return std::string(header.name, n);
}

// The format must match what readTexture decoded: a '{' name has 4 bytes per pixel and goes up as
// RGBA, any other has 3. Both test the same first character.
std::unique_ptr<glTexture_t> makeTexture(const wadImage_t& image, const std::string& name) {
    if (name[0] == '{')
        return uploadMipmapped(image.pixels.get(), image.width, image.height, GL_RGBA, GL_RGBA, GL_LINEAR_MIPMAP_LINEAR);
    auto texture = std::make_unique<glTexture_t>();
    createTexture(&texture->name, image.pixels.get(), image.width, image.height, GL_RGB, 0);
    return texture;
}

}  // namespace

void World::loadMap(const char* path, std::optional<int> gammaLevel) {
    // A map already loaded is dropped before the new file is opened, so a failed load does not
    // bring it back.
    if (bsp) unloadMap();
    try {
        hasFlags = false;
        // loadPointEntities only ever sets these, so values from the previous map would otherwise
        // remain.
        flagHomeGign = flagHomeTerro = flagCaptureGign = flagCaptureTerro = vec3_t();
        bsp = std::make_unique<bsp_file_t>(path);
        buildVisibleLeaves();
        visibleFaceBits = std::make_unique<bitSet_t>(int(bsp->faces.size()));
        buildFaces(gammaLevel);
        // One empty chain per texture. This has to wait for buildFaces, which is what fills the
        // texture list.
        textureBuckets.assign(textures.size(), nullptr);

        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The address is taken after buildFaces has added its vertices; if the array grew and
        // moved later, OpenGL would be left with the old address.
        glVertexPointer(3, GL_FLOAT, 0, vertexArray.data.data());

        loadSky();
        loadPointEntities();
        loadBrushEntities();
        buildFaceHulls();
        buildCollisionGrid();
    } catch (...) {
        // Frees whatever was built before the failure, then passes the exception on.
        unloadMap();
        throw;
    }
}

// Faces are pushed in file order without gaps, so faces[i] belongs to bsp->faces[i]. The brush
// entity code depends on this when it indexes by firstface.
void World::buildFaces(std::optional<int> gammaLevel) {
    faces.clear();
    faces.reserve(bsp->faces.size());
    for (const bspFace_t& f : bsp->faces) {
        auto face = std::make_unique<mapFace_t>();
        const bspPlane_t& plane = bsp->planes[size_t(f.planenum)];
        const bspTexinfo_t& info = bsp->texinfo[size_t(f.texinfo)];
        bspTextureHeader_t& header = bsp->textureHeaders[size_t(info.miptex)];

        std::memcpy(face->planeNormal, plane.normal, sizeof face->planeNormal);
        face->planeDist = plane.dist;
        face->planeType = plane.type;
        face->side = f.side;
        face->primitive = primitiveFor(f.numedges);
        face->texinfoFlags = info.flags;

        // findTexture compares names exactly, so they are lower-cased before the lookup.
        std::string name = lowerCaseName(header);
        face->texture = findTexture(name.c_str());
        if (face->texture < 0) face->texture = loadTexture(name.c_str());

        const faceExtents_t ext = computeFaceExtents(*bsp, f);
        if (info.flags == 0) {
            face->lightmapWidth = ext.lightmapWidth;
            face->lightmapHeight = ext.lightmapHeight;
            face->lightmapOffset = f.lightofs;
            if (faceHasLightmap(f, info, ext)) {
                face->styles[0] = f.styles[0];
                buildLightmap(*face, gammaLevel);
                // A plain pointer into lightmaps[0], which keeps ownership. Drawing takes a null
                // here to mean that the face has no lightmap pass.
                face->currentLightmap = face->lightmaps[0].get();
            }
        }

        face->firstVertex = vertexArray.count;
        face->vertexCount = f.numedges;
        const float midS = (ext.minS + ext.maxS) / 2, midT = (ext.minT + ext.maxT) / 2;
        const float lw = float(face->lightmapWidth), lh = float(face->lightmapHeight);
        for (int i = 0; i < f.numedges; ++i) {
            const bspVertex_t& v = faceVertex(*bsp, f, i);
            float s, t;
            texinfoCoords(info, v, s, t);
            pushVertex(v.x, v.y, v.z);
            // From texels to repeats: s = 96 on a texture 64 wide gives 1.5. The size comes from
            // the BSP header, so a substitute image of another size still covers the same area.
            pushCoordPair(texCoordArray, s / float(header.width), t / float(header.height));
            // The lightmap has one sample per 16 units, centred on the face. With s from 0 to 64
            // and a width of 5, the ends map to 0.1 and 0.9, the middles of the first and last
            // samples. Faces without a size get 0, 0, which avoids dividing by zero and keeps this
            // array in step with the vertices, as one index serves them all.
            if (lw > 0 && lh > 0)
                pushCoordPair(lightmapCoordArray, ((s - midS) / 16 + lw / 2) / lw, ((t - midT) / 16 + lh / 2) / lh);
            else
                pushCoordPair(lightmapCoordArray, 0, 0);
        }

        // Stored so that normal . p + d is the signed distance on the face's own side. For the
        // normal (0, 0, 1) and dist 64, a point at z = 100 gives 36 on side 0 and -36 on the
        // other.
        if (f.side != 0) {
            face->orientedPlane[0] = -plane.normal[0];
            face->orientedPlane[1] = -plane.normal[1];
            face->orientedPlane[2] = -plane.normal[2];
            face->orientedPlane[3] = plane.dist;
        } else {
            face->orientedPlane[0] = plane.normal[0];
            face->orientedPlane[1] = plane.normal[1];
            face->orientedPlane[2] = plane.normal[2];
            face->orientedPlane[3] = -plane.dist;
        }
        faces.push_back(std::move(face));
    }
}

// Loads a texture not yet in the list (all eight frames of an animated "+N~name") and returns
// the index the face uses.
int World::loadTexture(const char* name) {
    const size_t length = std::strlen(name);
    const int frames = name[0] == '+' ? ANIMATION_FRAMES : 1;
    int first = -1;
    wadImage_t image;
    for (int frame = 0; frame < frames; ++frame) {
        std::string frameName = name;
        if (frames > 1) {
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "+%d~", frame);
            // Drops the three characters "+N~" and puts each frame number in their place:
            // "+2~lava" is loaded as "+0~lava" to "+7~lava".
            frameName = prefix + std::string(name + (length < 3 ? length : 3));
            if (frameName.size() > MAX_FRAME_NAME) frameName.resize(MAX_FRAME_NAME);
        }
        findWadTexture(image, wadFiles, frameName.c_str());
        // Frames that no archive holds are skipped, so the index returned is that of the first one
        // found.
        if (image.empty()) continue;
        auto record = std::make_unique<mapTexture_t>();
        record->name = frameName;
        record->texture = makeTexture(image, frameName);
        image.release();
        textures.push_back(std::move(record));
        if (first < 0) first = int(textures.size()) - 1;
    }
    if (first >= 0) return first;
    // A missing texture borrows the one loaded last. Nothing is stored under its name, so the next
    // face that uses it searches the archives again.
    if (!textures.empty()) return int(textures.size()) - 1;

    // Nothing loaded yet to stand in for the missing texture: a plain grey one does.
    static const unsigned char grey[2 * 2 * 3] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    auto record = std::make_unique<mapTexture_t>();
    record->name = name;
    record->texture = std::make_unique<glTexture_t>();
    createTexture(&record->texture->name, grey, 2, 2, GL_RGB, 0);
    textures.push_back(std::move(record));
    return int(textures.size()) - 1;
}
