// mdl_fixture.cpp - writes the MDL layout the loader reads (header, tables, meshes, animations).
#include "mdl_fixture.h"


namespace {

// Builds studio model files in memory for tests, as one growing byte string. Each table is
// reserved as zeroed space, its count and offset are patched into the header, and the records are
// then filled in, with variable-sized data appended behind them. Places are kept as offsets, not
// pointers, because each append may move the string. fixtureModel::build runs the whole sequence,
// buildTextureFile only the texture part, and attachFixture hands the built bytes to a model
// through the normal reading code.
class writer {
public:
    std::string bytes;
    size_t here() const { return bytes.size(); }
    void align() {
        while (bytes.size() % 4) bytes.push_back('\0');
    }
    // Returns the aligned start of n zero bytes, so fields that are not written afterwards read as
    // 0. With 10 bytes present, reserve(8) pads to 12, returns 12 and leaves 20.
    size_t reserve(size_t n) {
        align();
        size_t at = bytes.size();
        bytes.append(n, '\0');
        return at;
    }
    void i32(size_t at, int32_t v) { put32(bytes, at, v); }
    void f32(size_t at, float v) { std::memcpy(&bytes[at], &v, 4); }
    void i16(size_t at, int16_t v) { put16(bytes, at, v); }
    // Copies at most n bytes. A shorter name is ended by the zeros already reserved; one of n or
    // more fills the field with no ending zero.
    void name(size_t at, const std::string& s, size_t n) { std::memcpy(&bytes[at], s.data(), s.size() < n ? s.size() : n); }
};

// Animation records of one sequence (all blends) followed by their channel data; returns the offset.
size_t writeAnimations(writer& w, const fixtureSequence& s, size_t boneCount) {
    // One record per bone for each blend, all of the first blend's bones before the second's. A
    // record is six 16-bit offsets, one per channel.
    size_t records = w.reserve(12 * boneCount * size_t(s.blends));
    for (size_t r = 0; r < s.channels.size() && r < boneCount * size_t(s.blends); ++r)
        for (int c = 0; c < 6; ++c) {
            const std::vector<int16_t>& stream = s.channels[r][c];
            // The offset stays 0, which tells a reader that the channel has no animation data.
            if (stream.empty()) continue;
            size_t record = records + 12 * r;
            size_t at = w.reserve(2 * stream.size());
            for (size_t i = 0; i < stream.size(); ++i) w.i16(at + 2 * i, stream[i]);
            // Offsets count from the channel's own record, not from the file's start, and must fit
            // 16 signed bits. With two bones and one blend the records take 24 bytes, so the first
            // stream of bone 1, whose record is at 12, gets offset 12.
            w.i16(record + 2 * c, int16_t(at - record));
        }
    return records;
}

// Writes at fixed header offsets, so the caller must have reserved the header at the start of the
// bytes first.
void writeTextures(writer& w, const fixtureModel& m) {
    size_t table = w.reserve(80 * m.textures.size());
    w.i32(180, int(m.textures.size()));
    w.i32(184, int(table));
    for (size_t i = 0; i < m.textures.size(); ++i) {
        const fixtureTexture& t = m.textures[i];
        size_t r = table + 80 * i;
        w.name(r, t.name, 64);
        w.i32(r + 64, t.flags);
        w.i32(r + 68, t.width);
        w.i32(r + 72, t.height);
        // The palette follows the pixels directly with no padding between, so one offset serves
        // for both.
        size_t pixels = w.reserve(t.pixels.size() + t.palette.size());
        std::memcpy(&w.bytes[pixels], t.pixels.data(), t.pixels.size());
        std::memcpy(&w.bytes[pixels + t.pixels.size()], t.palette.data(), t.palette.size());
        w.i32(r + 76, int(pixels));
    }
    size_t skins = w.reserve(2 * m.skins.size());
    for (size_t i = 0; i < m.skins.size(); ++i) w.i16(skins + 2 * i, m.skins[i]);
    w.i32(192, m.skinRefs);
    w.i32(196, m.skinFamilies);
    w.i32(200, int(skins));
}

}  // namespace

std::vector<int16_t> encodeRuns(const std::vector<fixtureRun>& runs) {
    std::vector<int16_t> out;
    for (const fixtureRun& r : runs) {
        // The low byte counts the stored values and the high byte the frames they cover, so each
        // must stay within 255. Four values over four frames give 4 + 4 * 256 = 1028; one value
        // held for four frames gives 1025.
        out.push_back(int16_t(uint16_t(r.values.size() | (r.covered << 8))));
        out.insert(out.end(), r.values.begin(), r.values.end());
    }
    return out;
}

std::string fixtureModel::build(std::vector<std::string>* groupFiles) const {
    writer w;
    // Reserved before anything else, so that the header sits at offset 0 and the fixed offsets
    // below fall inside it.
    w.reserve(244);
    std::memcpy(&w.bytes[0], "IDST", 4);
    w.i32(4, 10);
    w.i32(72, 0);

    size_t bonesAt = w.reserve(112 * bones.size());
    w.i32(140, int(bones.size()));
    w.i32(144, int(bonesAt));
    for (size_t i = 0; i < bones.size(); ++i) {
        size_t r = bonesAt + 112 * i;
        w.name(r, bones[i].name, 32);
        w.i32(r + 32, bones[i].parent);
        for (int k = 0; k < 6; ++k) {
            w.i32(r + 40 + 4 * k, bones[i].controller[k]);
            w.f32(r + 64 + 4 * k, bones[i].value[k]);
            w.f32(r + 88 + 4 * k, bones[i].scale[k]);
        }
    }
    size_t ctrlAt = w.reserve(24 * controllers.size());
    w.i32(148, int(controllers.size()));
    w.i32(152, int(ctrlAt));
    for (size_t i = 0; i < controllers.size(); ++i) {
        size_t r = ctrlAt + 24 * i;
        w.i32(r + 4, controllers[i].type);
        w.f32(r + 8, controllers[i].start);
        w.f32(r + 12, controllers[i].end);
        w.i32(r + 20, controllers[i].index);
    }
    size_t boxesAt = w.reserve(32 * hitBoxes.size());
    w.i32(156, int(hitBoxes.size()));
    w.i32(160, int(boxesAt));
    for (size_t i = 0; i < hitBoxes.size(); ++i) {
        size_t r = boxesAt + 32 * i;
        w.i32(r, hitBoxes[i].bone);
        for (int k = 0; k < 3; ++k) {
            w.f32(r + 8 + 4 * k, hitBoxes[i].min[k]);
            w.f32(r + 20 + 4 * k, hitBoxes[i].max[k]);
        }
    }
    size_t seqAt = w.reserve(176 * sequences.size());
    w.i32(164, int(sequences.size()));
    w.i32(168, int(seqAt));
    size_t groupsAt = w.reserve(104 * size_t(groupCount));
    w.i32(172, groupCount);
    w.i32(176, int(groupsAt));
    // Group 0 lives in the model file itself, so three groups make two extra files. Each starts
    // with 8 zero bytes, which puts the first animation at offset 8.
    if (groupFiles) groupFiles->assign(size_t(groupCount > 1 ? groupCount - 1 : 0), std::string(8, '\0'));
    for (size_t i = 0; i < sequences.size(); ++i) {
        const fixtureSequence& s = sequences[i];
        size_t r = seqAt + 176 * i;
        w.name(r, s.label, 32);
        w.f32(r + 32, s.fps);
        w.i32(r + 56, s.frames);
        w.i32(r + 68, s.motionType);
        w.i32(r + 72, s.motionBone);
        w.i32(r + 120, s.blends);
        for (int k = 0; k < 2; ++k) {
            w.i32(r + 128 + 4 * k, s.blendType[k]);
            w.f32(r + 136 + 4 * k, float(s.blendStart[k]));
            w.f32(r + 144 + 4 * k, float(s.blendEnd[k]));
        }
        w.i32(r + 156, s.group);
        // Animations go into the model file for group 0, when the caller wants no group files, or
        // when the group number has no file. The group number written above is kept as given in
        // each case.
        if (s.group == 0 || !groupFiles || size_t(s.group) > groupFiles->size()) {
            w.i32(r + 124, int(writeAnimations(w, s, bones.size())));
        } else {
            writer g;
            // The group's bytes so far are taken out, extended and put back, so sequences sharing
            // a group follow one another. The offset stored in the sequence counts from the start
            // of the group file.
            g.bytes = (*groupFiles)[size_t(s.group - 1)];
            size_t at = writeAnimations(g, s, bones.size());
            (*groupFiles)[size_t(s.group - 1)] = g.bytes;
            w.i32(r + 124, int(at));
        }
    }
    writeTextures(w, *this);

    // Without a body part only the count becomes 0; the part, its model and meshes are still
    // written and the offset still points at them.
    w.i32(204, bodyPart ? 1 : 0);
    size_t partAt = w.reserve(76);
    w.i32(208, int(partAt));
    w.name(partAt, "studio", 64);
    w.i32(partAt + 64, 1);
    w.i32(partAt + 68, 1);
    size_t smAt = w.reserve(112);
    w.i32(partAt + 72, int(smAt));
    w.name(smAt, "ref", 64);
    size_t meshAt = w.reserve(20 * meshes.size());
    w.i32(smAt + 72, int(meshes.size()));
    w.i32(smAt + 76, int(meshAt));
    w.i32(smAt + 80, int(vertices.size()));
    // One byte per vertex naming its bone. The next reserve pads to four bytes, so the positions
    // start aligned whatever the vertex count.
    size_t vb = w.reserve(vertexBones.size());
    std::memcpy(&w.bytes[vb], vertexBones.data(), vertexBones.size());
    size_t vp = w.reserve(12 * vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        for (int k = 0; k < 3; ++k) w.f32(vp + 12 * i + 4 * k, vertices[i][k]);
    w.i32(smAt + 84, int(vb));
    w.i32(smAt + 88, int(vp));
    w.i32(smAt + 92, int(normals.size()));
    size_t nb = w.reserve(normalBones.size());
    std::memcpy(&w.bytes[nb], normalBones.data(), normalBones.size());
    size_t np = w.reserve(12 * normals.size());
    for (size_t i = 0; i < normals.size(); ++i)
        for (int k = 0; k < 3; ++k) w.f32(np + 12 * i + 4 * k, normals[i][k]);
    w.i32(smAt + 96, int(nb));
    w.i32(smAt + 100, int(np));
    for (size_t i = 0; i < meshes.size(); ++i) {
        size_t r = meshAt + 20 * i;
        // Commands come after the whole mesh table, since the mesh records must lie side by side
        // while the command lists differ in length.
        size_t cmds = w.reserve(2 * meshes[i].commands.size());
        for (size_t k = 0; k < meshes[i].commands.size(); ++k) w.i16(cmds + 2 * k, meshes[i].commands[k]);
        w.i32(r + 4, int(cmds));
        w.i32(r + 8, meshes[i].skinRef);
        w.i32(r + 12, meshes[i].normals);
    }
    size_t attAt = w.reserve(88 * attachments.size());
    w.i32(212, int(attachments.size()));
    w.i32(216, int(attAt));
    for (size_t i = 0; i < attachments.size(); ++i) {
        w.i32(attAt + 88 * i + 36, attachments[i].first);
        for (int k = 0; k < 3; ++k) w.f32(attAt + 88 * i + 40 + 4 * k, attachments[i].second[k]);
    }
    w.align();
    // The total length is known only now, after the last append and the padding, and replaces the
    // 0 written at the start.
    w.i32(72, int(w.bytes.size()));
    return w.bytes;
}

// Carries the header and texture data alone; the other counts and the length field stay 0.
std::string fixtureModel::buildTextureFile() const {
    writer w;
    w.reserve(244);
    std::memcpy(&w.bytes[0], "IDST", 4);
    w.i32(4, 10);
    writeTextures(w, *this);
    return w.bytes;
}

fixtureModel simpleFixture() {
    fixtureModel m;
    fixtureBone root;
    root.name = "root";
    fixtureBone arm;
    arm.name = "arm";
    arm.parent = 0;
    arm.value[0] = 5;
    m.bones = {root, arm};
    m.hitBoxes = {{0, {-1, -1, -1}, {1, 1, 1}}, {1, {0, -2, -2}, {4, 2, 2}}};
    fixtureSequence idle;
    idle.frames = 4;
    idle.channels.resize(2);
    // Channel 0 of bone 1, the arm: one raw value for each of the four frames. The root has no
    // streams and so keeps its rest pose.
    idle.channels[1][0] = encodeRuns({{{0, 10, 20, 30}, 4}});
    m.sequences = {idle};
    m.textures = {fixtureTexture{}};
    m.vertices = {{0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 1, 1}};
    m.vertexBones = {1, 1, 1, 1};
    m.normals = {{1, 0, 0}};
    m.normalBones = {1};
    // The leading 4 is a triangle strip of four vertices, each given as vertex, normal, s and t;
    // the closing 0 ends the list. The strip makes two triangles, a square that shares the single
    // normal.
    m.meshes = {fixtureMesh{0, 1, {4, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 1, 1, 0}}};
    m.attachments = {{1, {2, 0, 0}}};
    return m;
}

std::shared_ptr<studioFile_t> readModelFiles(const std::string& path) {
    return readStudioFiles(path, readStudioFileFromDisk);
}

void attachFixture(Model_MDL& model, const fixtureModel& fx, bool spineTwist) {
    std::string bytes = fx.build();
    model.attachFiles(readStudioFiles("fixture.mdl",
                                      [&](const std::string&, std::vector<unsigned char>& out) {
                                          // The requested name is ignored: any file asked for gets
                                          // the same built bytes, so nothing is read from disk.
                                          out.assign(bytes.begin(), bytes.end());
                                          return true;
                                      }),
                      spineTwist);
}
