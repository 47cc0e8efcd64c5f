// mdl_fixture.h - builds small MDL files (and their sequence-group files) for the model tests.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/studio_model.h"

// One animation channel: runs of {stored values, covered frames}.
struct fixtureRun {
    std::vector<int16_t> values;
    int covered;
};
std::vector<int16_t> encodeRuns(const std::vector<fixtureRun>& runs);

struct fixtureBone {
    std::string name;
    int parent = -1;
    float value[6] = {};
    float scale[6] = {1, 1, 1, 1, 1, 1};
    int controller[6] = {-1, -1, -1, -1, -1, -1};
};

struct fixtureController {
    int type, index;
    float start, end;
};

struct fixtureHitBox {
    int bone;
    float min[3], max[3];
};

struct fixtureSequence {
    std::string label = "idle";
    float fps = 10;
    int frames = 1;
    int group = 0;
    int blends = 1;
    int motionType = 0, motionBone = 0;
    int blendType[2] = {}, blendStart[2] = {}, blendEnd[2] = {};
    // channels[blend * bones + bone][channel]: an empty stream means no data.
    std::vector<std::array<std::vector<int16_t>, 6>> channels;
};

struct fixtureTexture {
    std::string name = "skin.bmp";
    int width = 2, height = 2, flags = 0;
    std::vector<uint8_t> pixels = {0, 0, 0, 0};
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 255);
};

struct fixtureMesh {
    int skinRef = 0;
    int normals = 0;
    std::vector<int16_t> commands;  // with the terminating 0
};

struct fixtureModel {
    std::vector<fixtureBone> bones;
    std::vector<fixtureController> controllers;
    std::vector<fixtureHitBox> hitBoxes;
    std::vector<fixtureSequence> sequences;
    int groupCount = 1;
    std::vector<fixtureTexture> textures;
    int skinRefs = 1, skinFamilies = 1;
    std::vector<int16_t> skins = {0};
    bool bodyPart = true;
    std::vector<std::array<float, 3>> vertices, normals;
    std::vector<uint8_t> vertexBones, normalBones;
    std::vector<fixtureMesh> meshes;
    std::vector<std::pair<int, std::array<float, 3>>> attachments;

    // The model file; groupFiles (when given) receives the files of groups 1 .. groupCount - 1.
    std::string build(std::vector<std::string>* groupFiles = nullptr) const;
    // A texture file: textures and skins only.
    std::string buildTextureFile() const;
};

// Two bones ("root", "arm" under it), a hit box on each, a textured quad of four vertices on
// "arm", one sequence "idle" of 4 frames whose arm X position runs 0, 10, 20, 30.
fixtureModel simpleFixture();

inline int32_t get32(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline void put32(std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
inline void put16(std::string& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); }

// The files of a model under data/, read and checked without uploading textures.
std::shared_ptr<studioFile_t> readModelFiles(const std::string& path);
// A fixture read from memory (no texture upload), attached to a model.
void attachFixture(Model_MDL& model, const fixtureModel& fx, bool spineTwist = false);
