// studio_model.h - Model_MDL: one studio model (MDL version 10) with its pose, lighting and hit-box state.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math3d.h"

// Limits of what a model holds; files beyond them are refused when they load.
constexpr int STUDIO_MAX_BONES = 128;
constexpr int STUDIO_MAX_VERTICES = 2048;  // per submodel, and as many normals
constexpr int STUDIO_MAX_HITBOXES = 30;
constexpr int STUDIO_MAX_GROUPS = 32;
constexpr int STUDIO_MAX_CONTROLLERS = 4;
constexpr float STUDIO_RAY_LENGTH = 15000.0f;

// Texture flags of the file.
constexpr int STUDIO_FLATSHADE = 0x1;
constexpr int STUDIO_CHROME = 0x2;
constexpr int STUDIO_ADDITIVE = 0x20;

// The records below are checked copies of the file's records (names end with a NUL).
struct studioBone_t {
    char name[33];
    int parent;         // -1 for a root; always below the bone's own index
    int controller[6];  // -1 or a controller number below the file's controller count
    float value[6];     // rest position X, Y, Z and rest rotation X, Y, Z (radians)
    float scale[6];
};

struct studioController_t {
    int type;  // 0x1/0x2/0x4 translation, 0x8/0x10/0x20 rotation, 0x8000 wraps
    float start, end;
    int index;  // 0..3 a controller byte, 4 and above the mouth
};

struct studioHitBox_t {
    int bone;
    float min[3], max[3];
};

struct studioSequence_t {
    char label[33];
    float fps;
    int frameCount;  // at least 1
    int motionType;
    int motionBone;
    int blendCount;  // at least 1
    long long animOffset;
    int blendType[2];
    float blendStart[2], blendEnd[2];
    int group;
};

struct studioTexture_t {
    char name[65];
    int flags, width, height;
    unsigned index;  // offset of the pixels in the texture file; the GL texture name after upload
};

struct studioMesh_t {
    std::vector<short> commands;  // triangle commands, checked, ending with 0
    int skinRef;
    int normalCount;
};

struct studioSubmodel_t {
    std::vector<vec3_t> vertices, normals;
    std::vector<unsigned char> vertexBones, normalBones;
    std::vector<studioMesh_t> meshes;
};

struct studioBodyPart_t {
    int base;  // at least 1
    std::vector<studioSubmodel_t> submodels;  // at least one
};

struct studioAttachment_t {
    int bone;
    float origin[3];
};

// Textures and skins: of the model file, or of its texture file ("...T.mdl").
struct studioTextures_t {
    std::vector<studioTexture_t> textures;
    std::vector<short> skins;  // skinFamilies rows of skinRefs texture numbers
    int skinRefs = 0, skinFamilies = 0;
};

// Everything read from a model's files. Shared by every copy of the model and never changed
// after loading, except the texture names written once by the upload.
struct studioFile_t {
    std::vector<unsigned char> bytes;                          // the model file
    std::vector<unsigned char> textureBytes;                   // the texture file, when one was read
    std::vector<unsigned char> groupBytes[STUDIO_MAX_GROUPS];  // sequence-group files (entry 0 unused)
    long long group0Offset = 0;                                // where group 0's animations lie
    int groupCount = 0;
    std::vector<studioBone_t> bones;
    std::vector<studioController_t> controllers;
    std::vector<studioHitBox_t> hitBoxes;
    std::vector<studioSequence_t> sequences;
    std::vector<studioBodyPart_t> bodyParts;
    std::vector<studioAttachment_t> attachments;
    studioTextures_t ownTextures;   // the model file's own (empty when a texture file serves)
    studioTextures_t fileTextures;  // the texture file's
};

// Reads one companion or model file whole; false when it cannot be opened or read.
using studioReadFn = std::function<bool(const std::string& path, std::vector<unsigned char>& out)>;

// Reads the model file at path and its companions through read, checks every count, offset
// and index, and returns the parsed files. Throws basic_exception naming the file and the check.
std::shared_ptr<studioFile_t> readStudioFiles(const std::string& path, const studioReadFn& read);

// Companion file paths: the model path with its last four characters replaced.
std::string studioTexturePath(const std::string& modelPath);
std::string studioGroupPath(const std::string& modelPath, int group);

// Reads a file whole through the case-insensitive path lookup (the reader load uses).
bool readStudioFileFromDisk(const std::string& path, std::vector<unsigned char>& out);

// Texture resampling to powers of two up to 256: each output texel averages four palette
// colours. out receives outW x outH RGBA texels, row by row.
void studioTextureSize(int width, int height, int& outW, int& outH);
void resampleStudioTexture(const unsigned char* pixels, const unsigned char* palette, int width, int height,
                           unsigned char* out, int outW, int outH);

// Small math of the posing code: quaternions are (x, y, z, w); a 3 x 4 transform has the
// rotation in columns 0..2 and the translation in column 3.
void eulerToQuat(const float angles[3], float q[4]);
void quatToMat3x4(const float q[4], float m[3][4]);
void quatInterpolate(float out[4], float p[4], float q[4], float t);
void mat3x4Mul(const float a[3][4], const float b[3][4], float out[3][4]);
bool vec3NearlyEqual(const float a[3], const float b[3]);
void mat3x4Transform(const float m[3][4], const float in[3], float out[3]);

// Hit-box helpers shared with the hit scan and the projectiles.
bool isNearRay(const vec3_t& point, const vec3_t& origin, const vec3_t& direction, float radius);
float raySphereDistance(const vec3_t& centre, const vec3_t& origin, const vec3_t& direction, float radius);
bool rayHitsBox(const float corners[8][3], const vec3_t& origin, const vec3_t& direction, vec3_t& point,
                vec3_t& normal);

// The posing, drawing and hit-box scratch space is shared by every model: the first thread
// that poses owns it and any other thread that poses aborts the program.
void requireStudioThread();

// One studio model. Posing, drawing and hit-box tests run on the main thread only.
// A model that is not loaded (or whose load was refused) is neither posed nor drawn.
class Model_MDL {
public:
    Model_MDL();
    Model_MDL(const Model_MDL&) = default;
    Model_MDL& operator=(const Model_MDL&) = default;  // shares the file buffers
    virtual ~Model_MDL();

    // Loading. Throws basic_exception when a file is missing or refused; the model then stays empty.
    void load(const char* path, bool spineTwist);
    // Attaches already checked files (the load without the disk and the texture upload).
    void attachFiles(std::shared_ptr<studioFile_t> files, bool spineTwist);
    void makeGlTexture(studioTexture_t& texture, const unsigned char* pixels, const unsigned char* palette);
    bool loaded() const { return m_pstudiohdr != nullptr; }

    // Sequences and frames.
    int setSequence(const char* name, int slot);
    void advanceFrame(float seconds, int slot);
    void setShootSpeed(float rate);
    void setReloadSpeed(float time);
    int sequenceCount() const;
    // A sequence number from outside (the network) as posing takes it: 0 when out of range.
    int checkedSequence(int sequence) const;
    int sequenceFrameCount(int sequence) const;  // of checkedSequence(sequence); 0 when not loaded
    float quantizeController(int index, float value);
    float quantizeMouth(float value);
    float quantizeBlend(int blend, float value);

    // Posing.
    void buildBoneTransforms();
    void buildPlayerBoneTransforms(int pass, int drawType);
    void computePoseMatrices();
    void classifyBones();

    // Drawing.
    void draw();
    void drawPlayer(int drawType);
    bool getAttachmentOrigin(float out[3], bool mirror) const;  // false without attachment
    void computeLightVectors();
    float computeVertexLight(int bone, const vec3_t& normal, int flags) const;
    void computeEnvMapCoords(int out[2], int bone, const vec3_t& normal);
    // Poses the vertices of sm (made the current submodel) and lights its normals: transformedVertices,
    // vertexLight and, for chrome meshes, envMapCoords.
    void poseSubmodel(const studioSubmodel_t& sm);
    // The texture a mesh of the current submodel wears in the model's skin family.
    const studioTexture_t& meshTexture(const studioMesh_t& mesh) const;

    // Hit boxes: the bone records hit, in hit-box order.
    std::vector<const studioBone_t*> traceHitBoxes(const vec3_t& origin, const vec3_t& direction);
    void posedHitBoxPoint(int bone, const float in[3], float out[3]) const;

    const studioFile_t* file() const { return m_pstudiohdr.get(); }

    // Members in the order of the record the rest of the game knows.
    int frameCountB = 0;
    float hitPoint[3] = {};
    float lambert = 1.5f;
    float viewRight[3] = {};
    GLuint nextTextureName = 1;
    bool loopedA = false, finishedB = false;
    float transformedVertices[STUDIO_MAX_VERTICES][3] = {};
    float vertexLight[STUDIO_MAX_VERTICES][3] = {};
    float lightVector[3] = {};
    float boneLightVectors[STUDIO_MAX_BONES][3] = {};
    int ambientLight = 0;
    float shadeLight = 0;
    float lightColour[3] = {};
    int drawCount = 0;
    float boneTransforms[STUDIO_MAX_BONES][3][4] = {};
    int envMapCoords[STUDIO_MAX_VERTICES][2] = {};
    int envMapStamp[STUDIO_MAX_BONES] = {};
    float envMapUp[STUDIO_MAX_BONES][3] = {};
    float envMapRight[STUDIO_MAX_BONES][3] = {};
    float origin[3] = {};
    int useHandMatrix = 0;
    float handMatrix[3][4] = {};
    float muzzlePosition[3] = {}, eyePosition[3] = {};
    float angles[3] = {};
    int sequenceA = 0, sequenceB = 0;
    float frameA = 0, frameB = 0;
    float shootFrameCount = 0;
    float headPitch = 0;
    char animSuffix[30] = {}, weaponName[30] = {};
    int ammoInClip = 0;
    double zoomLevel = 0;
    int zoom = 0, magazineSize = 0, damageMax = 0, damageMin = 0, falloffStart = 0, falloffEnd = 0;
    float shootSpeed = 0, reloadSpeed = 0;
    int soundSlot = 0;
    float hitBoxCorners[STUDIO_MAX_HITBOXES][8][3] = {};
    int hitBoxCount = 0;
    int currentSequence = 0;
    float currentFrame = 0;
    bool rightHanded = true, unsil = false, automatic = false;
    bool crouching = false, dead = false;
    bool spineTwist = false;
    int poseCounter = 0;
    unsigned char boneClass[STUDIO_MAX_BONES] = {};  // 0 other, 1 leg, 2 head, 3 torso
    float legMatrix[3][4] = {}, crouchMatrix[3][4] = {}, headMatrix[3][4] = {}, placeMatrix[3][4] = {};
    float neckPosition[3] = {}, spinePosition[3] = {};
    float hitNormal[3] = {};
    float tint[3] = {};
    int pelletsPerShot = 0;
    float spreadH = 0, spreadV = 0, recoilH = 0, recoilV = 0;
    int firstPerson = 0;
    float speed = 0;
    int bodyNumber = 0, skinFamily = 0;
    unsigned char controllers[4] = {}, blending[2] = {}, mouth = 0;
    std::shared_ptr<studioFile_t> m_pstudiohdr;       // the model's files, shared by every copy
    const studioSubmodel_t* currentSubmodel = nullptr;  // submodel being drawn
    const studioTextures_t* textureHeader = nullptr;    // textures of the model or of its texture file
    const unsigned char* groupFiles[STUDIO_MAX_GROUPS] = {};  // group file bytes (entry 0 unused)
    float boneAdjust[4] = {};

private:
    void sampleSequencePose(int pose, int sequence, int blend, float frame);
    void blendPoses(int first, int second, float s);
    void poseMatrix(int pose, int bone, float m[3][4]) const;
    void computeControllerValues();
    void drawBodyParts();
    void drawPosedMeshes();
};
