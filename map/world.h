// world.h - World: the loaded map with its faces, textures, visibility, entities, sky and drawing state.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/math3d.h"
#include "graphics/image.h"
#include "map/bit_set.h"
#include "map/bsp_file.h"
#include "map/map_face.h"
#include "map/wad_file.h"

struct collBox_t;
struct collGrid_t;
struct moveScratch_t;
struct rayHit_t;
struct traceRecord_t;
class Cchat;

// A drawn brush entity: the centre of its model's bounds, its render mode and amount (0 to 1)
// and its brush-model number (-1 when none).
struct brushEntity_t {
    float origin[3] = {0, 0, 0};
    int rendermode = 0;
    float renderamt = 1.0f;
    int model = -1;
};

struct mapTexture_t {
    std::unique_ptr<glTexture_t> texture;
    std::string name;  // lower case
};

struct frustumPlane_t {
    float normal[3];
    float d;  // a point p is outside when normal . p - d > 0
};

constexpr int SKY_SIDES = 6;
constexpr double FAR_PLANE = 14196.0;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Map loading: throws basic_exception, out_of_memory or the standard exception of an
    // OpenGL upload; a failed load leaves no map loaded. Given a gamma level, the lightmaps are
    // made as applyGamma(level) makes them, so that each is built and uploaded once.
    void loadMap(const char* path, std::optional<int> gammaLevel = std::nullopt);
    void unloadMap();
    int findTexture(const char* name) const;
    void buildVisibleLeaves();
    void linkBrushEntities();

    // Entities and sky.
    void loadSky();
    void loadPointEntities();
    void loadBrushEntities();
    // Fills only the pixels still at the cleared depth, whether it is drawn before or after the faces;
    // the frame draws it after them, so that it costs no fill that the map covers.
    void drawSky(float x, float y, float z) const;

    // Visibility and drawing.
    void setProjection(int width, int height);
    void applyProjection();
    void buildFrustum(const camera_t& camera);
    bool isBoxCulled(const int16_t mins[3], const int16_t maxs[3]) const;
    // Whether the face lies wholly outside the frustum as last built (it would give no pixel).
    bool isFaceCulled(const mapFace_t& face) const;
    int leafAt(const vec3_t& point) const;
    void collectVisibleFaces(const camera_t& camera);
    void collectLeafFaces(const vec3_t& point);
    void drawFaces(const vec3_t& lightPosition, bool lightOn);
    void drawBrushEntities();
    void drawFace(const mapFace_t& face);
    bool isPointVisible(const vec3_t& point, const vec3_t& viewer);

    // Lightmaps.
    void applyGamma(int level);
    // Makes lightmaps[0] of a face whose lightmap fits: the file's bytes as they stand without a
    // level (the load's filters), brightened by the level with trilinear filtering otherwise.
    void buildLightmap(mapFace_t& face, std::optional<int> gammaLevel);

    // Collision load steps and release (the collision code provides them).
    void buildPlayerShape(int moverCrouching, int otherCrouching);
    void buildFaceHulls();
    void buildCollisionGrid();
    void releaseCollision();
    // Whether the 60-unit cube around the point touches a ladder's bounds.
    bool touchesLadder(float x, float y, float z) const;

    // Shot traces and sphere queries against the map faces (the trace code provides them).
    void traceFaceChain(const mapFace_t* first, traceRecord_t& record) const;
    rayHit_t traceLine(const vec3_t& start, const vec3_t& delta) const;
    rayHit_t traceLineSolid(const vec3_t& start, const vec3_t& delta) const;
    vec3_t slideSphere(const vec3_t& position, const vec3_t& velocity, float depth);
    rayHit_t sweepSphere(const vec3_t& position, const vec3_t& velocity, float radius) const;

    // Collision state (filled by the collision code).
    std::vector<collBox_t*> playerShapes[4];  // index = mover crouching + 2 * other crouching
    float sphereRadius = 0;

    std::vector<vec3_t> spawnsFfa, spawnsGign, spawnsTerro, armouryPoints;
    std::vector<int> ladderModels;
    std::vector<brushEntity_t> solidBrushEntities, blendedBrushEntities;
    bool hasFlags = false;
    vec3_t flagHomeGign, flagHomeTerro, flagCaptureGign, flagCaptureTerro;
    std::unique_ptr<glTexture_t> skyTextures[SKY_SIDES];  // ft, bk, lf, rt, up, dn
    bool sphereHit = false;
    vec3_t sphereHitNormal;
    double nearPlane = 1.0;
    double frustumBounds[6] = {0, 0, 0, 0, 1.0, FAR_PLANE};
    Cchat* messageBox = nullptr;  // the centre text box
    std::unique_ptr<bsp_file_t> bsp;
    std::unique_ptr<bitSet_t> visibleFaceBits;
    std::vector<std::unique_ptr<mapFace_t>> faces;
    std::vector<std::unique_ptr<mapTexture_t>> textures;
    wadList_t wadFiles;
    std::vector<std::vector<int>> visibleLeaves;
    std::vector<mapFace_t*> textureBuckets;
    frustumPlane_t frustumPlanes[5] = {};
    collGrid_t* grid = nullptr;
    moveScratch_t* moveScratch = nullptr;  // hull lists and moved copies reused by the movement calls
    GLuint skyList = 0;
    double horizontalHalfAngleSin = 0, horizontalHalfAngleCos = 1;
    double verticalHalfAngleSin = 0, verticalHalfAngleCos = 1;
    int visibleFaceCount = 0;

private:
    void buildFaces(std::optional<int> gammaLevel);
    int loadTexture(const char* name);
    void putInChain(mapFace_t& face);
    void clearChains();
};

// The file of one side of the sky cube (0 to 5: ft, bk, lf, rt, up, dn).
std::string skyImagePath(const char* skyname, int side);

// The map's one World.
extern World world;
// The frame's copy of the view camera, which the point-visibility test reads.
extern camera_t cameraGlobal;
// A coordinate in 16 bits: truncated toward zero and clamped to the 16-bit range.
int16_t truncateToShort(float v);

