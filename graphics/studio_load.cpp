// studio_load.cpp - reading and checking MDL files (model, texture and sequence-group files).
//
// Byte layout as read (little-endian 32-bit integers and IEEE floats; offsets from the file start):
//   header 140 bones, 144 bone table, 148 controllers, 152 controller table, 156 hit boxes,
//   160 hit-box table, 164 sequences, 168 sequence table, 172 sequence groups, 176 group table,
//   180 textures, 184 texture table, 192 skin references, 196 skin families, 200 skin table,
//   204 body parts, 208 body-part table, 212 attachments, 216 attachment table.
//   bone 112: 0 name[32], 32 parent, 40 controller[6], 64 value[6], 88 scale[6]
//   controller 24: 4 type, 8 start, 12 end, 20 index
//   hit box 32: 0 bone, 8 min[3], 20 max[3]
//   sequence 176: 0 label[32], 32 fps, 56 frames, 68 motion type, 72 motion bone, 120 blends,
//                 124 animation offset, 128 blend type[2], 136 blend start[2], 144 blend end[2], 156 group
//   group 104: 100 data offset
//   texture 80: 0 name[64], 64 flags, 68 width, 72 height, 76 pixel offset (then 768 bytes of palette)
//   body part 76: 64 submodels, 68 base, 72 submodel table
//   submodel 112: 72 meshes, 76 mesh table, 80 vertices, 84 vertex bones, 88 vertices, 96 normal
//                 bones, 100 normals (the normal count is the sum over the meshes)
//   mesh 20: 4 triangle commands, 8 skin reference, 12 normals
//   attachment 88: 36 bone, 40 origin[3]
//   skin table: int16 texture numbers, families x references
//   triangle commands: int16 count (0 ends, > 0 strip, < 0 fan), then per vertex four int16:
//                      vertex, normal, s, t
//   animation: per blend one record of six uint16 channel offsets per bone (12 bytes), each relative
//              to its record; channel data are runs of {uint8 stored, uint8 covered} + stored int16.
#include <GL/glu.h>

#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "graphics/image.h"
#include "graphics/studio_model.h"
#include "platform/paths.h"

// Reads a studio model from its files into checked tables and hands them to Model_MDL with its
// textures uploaded. load() calls readStudioFiles, which fetches the files through a callback and
// runs the section readers over a bounds-checked view; a failed check throws before OpenGL is
// touched. Bones are read first because later sections are checked against their count, and skin
// references wait until the texture tables are known. Drawing then indexes these tables without
// testing again, so a check dropped here removes a guarantee there. Numbers are copied straight
// from the bytes, which is why the host's byte order matters.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the MDL reader assumes a little-endian host");

namespace {

// The last header field used is the 4-byte attachment offset at 216, so the header ends at 220.
constexpr long long HEADER_SIZE = 220;

// A bounded view of one file: every read is checked, and a failed check throws with the file's
// path and what was wrong.
class fileView {
public:
    // The view keeps a pointer to the bytes and a reference to the path, so both must outlive it
    // and the vector must not be resized meanwhile.
    fileView(const std::vector<unsigned char>& b, const std::string& p) : data(b.data()), size(b.size()), path(p) {}

    // The format attribute counts the hidden this as argument 1, hence 2 and 3. Long messages are
    // cut to the buffers by vsnprintf and snprintf.
    [[noreturn]] __attribute__((format(printf, 2, 3))) void fail(const char* fmt, ...) const {
        char what[200], text[256];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(what, sizeof what, fmt, args);
        va_end(args);
        std::snprintf(text, sizeof text, "%s: %s", path.c_str(), what);
        throw basic_exception(text);
    }
    bool within(long long offset, long long length) const {
        // Subtracting from size instead of adding offset and length avoids overflow. In a file of
        // 100 bytes, offset 96 takes a length of 4 but not 5, and offset 100 takes a length of 0.
        return offset >= 0 && length >= 0 && offset <= (long long)size && length <= (long long)size - offset;
    }
    void table(long long offset, long long count, long long recordSize, const char* what) const {
        if (count < 0) fail("negative %s count %lld", what, count);
        // A count above the file size cannot fit, as records take at least a byte; testing that
        // first also keeps the product from overflowing. An empty table may have whatever offset
        // the file gives.
        if (count > 0 && (count > (long long)size || !within(offset, count * recordSize)))
            fail("%s table (offset %lld, count %lld) past the end", what, offset, count);
    }
    int32_t i32(long long offset) const {
        need(offset, 4);
        int32_t v;
        // memcpy is used because file offsets need not be aligned for an int32_t.
        std::memcpy(&v, data + offset, 4);
        return v;
    }
    float f32(long long offset) const {
        need(offset, 4);
        float v;
        std::memcpy(&v, data + offset, 4);
        return v;
    }
    int16_t i16(long long offset) const {
        need(offset, 2);
        int16_t v;
        std::memcpy(&v, data + offset, 2);
        return v;
    }
    uint16_t u16(long long offset) const { return uint16_t(i16(offset)); }
    uint8_t u8(long long offset) const {
        need(offset, 1);
        return data[offset];
    }
    // A name that fills its field has no terminator in the file, so out must hold length + 1
    // bytes: 65 for a 64-byte texture name.
    void name(long long offset, char* out, size_t length) const {
        need(offset, (long long)length);
        size_t n = strnlen(reinterpret_cast<const char*>(data + offset), length);
        std::memcpy(out, data + offset, n);
        out[n] = '\0';
    }
    void need(long long offset, long long length) const {
        if (!within(offset, length)) fail("read of %lld bytes at %lld past the end", length, offset);
    }

    const unsigned char* data;
    size_t size;
    const std::string& path;
};

void readTextures(const fileView& f, studioTextures_t& out) {
    long long count = f.i32(180), offset = f.i32(184);
    f.table(offset, count, 80, "texture");
    out.textures.resize(size_t(count));
    for (long long i = 0; i < count; ++i) {
        long long r = offset + i * 80;
        studioTexture_t& t = out.textures[size_t(i)];
        f.name(r, t.name, 64);
        t.flags = f.i32(r + 64);
        t.width = f.i32(r + 68);
        t.height = f.i32(r + 72);
        long long pixels = f.i32(r + 76);
        if (t.width <= 0 || t.height <= 0) f.fail("texture %lld has no pixels (%lld wide)", i, (long long)t.width);
        // Pixels take one byte each and the palette follows at once, 256 entries of 3 bytes. This
        // check lets resampleStudioTexture look up a pixel value from 0 to 255 without a test of
        // its own. The product is formed in 64 bits so that large sizes do not wrap.
        if (!f.within(pixels, (long long)t.width * t.height + 768))
            f.fail("texture %lld pixels or palette at %lld past the end", i, pixels);
        // Until upload, index holds the file offset of the pixels; makeGlTexture then replaces it
        // with the OpenGL texture name.
        t.index = unsigned(pixels);
    }
    long long refs = f.i32(192), families = f.i32(196), skins = f.i32(200);
    if (refs < 0 || families < 0) f.fail("negative skin counts %lld x %lld", families, refs);
    if (refs > 0 && families > 0) {
        // Bounding both factors by the file size first keeps their product within 64 bits. If
        // either is zero the table is empty and its offset is not looked at.
        if (families > (long long)f.size || refs > (long long)f.size) f.fail("skin table of %lld families", families);
        f.table(skins, families * refs, 2, "skin");
    }
    out.skinRefs = int(refs);
    out.skinFamilies = int(families);
    out.skins.resize(size_t(refs * families));
    for (size_t i = 0; i < out.skins.size(); ++i) {
        out.skins[i] = f.i16(skins + 2 * (long long)i);
        // meshTexture uses these entries directly as indices into textures, so a negative or too
        // large number is refused here.
        if (out.skins[i] < 0 || out.skins[i] >= (long long)out.textures.size())
            f.fail("skin entry %lld names texture %lld", (long long)i, (long long)out.skins[i]);
    }
}

// Fills the controllers and bones that the later readers check against, so it has to run first.
// Controller links are tested against the controller count, with -1 accepted as well.
void readBones(const fileView& f, studioFile_t& m) {
    long long count = f.i32(140), offset = f.i32(144);
    if (count < 1 || count > STUDIO_MAX_BONES) f.fail("%lld bones (1 to 128 allowed)", count);
    f.table(offset, count, 112, "bone");
    long long controllers = f.i32(148), cOffset = f.i32(152);
    if (controllers < 0 || controllers > STUDIO_MAX_CONTROLLERS)
        f.fail("%lld bone controllers (at most 4 allowed)", controllers);
    f.table(cOffset, controllers, 24, "bone controller");
    for (long long j = 0; j < controllers; ++j) {
        long long r = cOffset + j * 24;
        studioController_t c{f.i32(r + 4), f.f32(r + 8), f.f32(r + 12), f.i32(r + 20)};
        if (c.index < 0) f.fail("bone controller %lld has index %lld", j, (long long)c.index);
        m.controllers.push_back(c);
    }
    m.bones.resize(size_t(count));
    for (long long i = 0; i < count; ++i) {
        long long r = offset + i * 112;
        studioBone_t& b = m.bones[size_t(i)];
        f.name(r, b.name, 32);
        b.parent = f.i32(r + 32);
        // A parent must have a lower index than its bone, or be -1. One pass in file order can
        // therefore find each parent's result ready, and the links cannot form a loop.
        if (b.parent < -1 || b.parent >= i) f.fail("bone %lld has parent %lld (parents come first)", i, (long long)b.parent);
        for (int k = 0; k < 6; ++k) {
            b.controller[k] = f.i32(r + 40 + 4 * k);
            b.value[k] = f.f32(r + 64 + 4 * k);
            b.scale[k] = f.f32(r + 88 + 4 * k);
            if (b.controller[k] < -1 || b.controller[k] >= controllers)
                f.fail("bone %lld names controller %lld", i, (long long)b.controller[k]);
        }
    }
}

// Both kinds of record name a bone that posing uses as an array index, so the bones must already
// be read. Hit boxes are capped at STUDIO_MAX_HITBOXES, while attachments are bounded by the file
// size.
void readHitBoxesAndAttachments(const fileView& f, studioFile_t& m) {
    long long count = f.i32(156), offset = f.i32(160);
    if (count < 0 || count > STUDIO_MAX_HITBOXES) f.fail("%lld hit boxes (at most 30 allowed)", count);
    f.table(offset, count, 32, "hit-box");
    for (long long i = 0; i < count; ++i) {
        long long r = offset + i * 32;
        studioHitBox_t h{};
        h.bone = f.i32(r);
        for (int k = 0; k < 3; ++k) {
            h.min[k] = f.f32(r + 8 + 4 * k);
            h.max[k] = f.f32(r + 20 + 4 * k);
        }
        if (h.bone < 0 || h.bone >= (long long)m.bones.size()) f.fail("hit box %lld on bone %lld", i, (long long)h.bone);
        m.hitBoxes.push_back(h);
    }
    long long attachments = f.i32(212), aOffset = f.i32(216);
    f.table(aOffset, attachments, 88, "attachment");
    for (long long i = 0; i < attachments; ++i) {
        long long r = aOffset + i * 88;
        studioAttachment_t a{f.i32(r + 36), {f.f32(r + 40), f.f32(r + 44), f.f32(r + 48)}};
        if (a.bone < 0 || a.bone >= (long long)m.bones.size()) f.fail("attachment %lld on bone %lld", i, (long long)a.bone);
        m.attachments.push_back(a);
    }
}

void readSequences(const fileView& f, studioFile_t& m) {
    long long count = f.i32(164), offset = f.i32(168);
    if (count < 1) f.fail("%lld sequences (at least one needed)", count);
    f.table(offset, count, 176, "sequence");
    long long groups = f.i32(172), gOffset = f.i32(176);
    if (groups < 1 || groups > STUDIO_MAX_GROUPS) f.fail("%lld sequence groups (1 to 32 allowed)", groups);
    f.table(gOffset, groups, 104, "sequence-group");
    m.groupCount = int(groups);
    // Animation offsets of group 0 sequences are relative to this value within the model file;
    // other groups have files of their own.
    m.group0Offset = f.i32(gOffset + 100);
    m.sequences.resize(size_t(count));
    for (long long i = 0; i < count; ++i) {
        long long r = offset + i * 176;
        studioSequence_t& s = m.sequences[size_t(i)];
        f.name(r, s.label, 32);
        s.fps = f.f32(r + 32);
        s.frameCount = f.i32(r + 56);
        s.motionType = f.i32(r + 68);
        s.motionBone = f.i32(r + 72);
        s.blendCount = f.i32(r + 120);
        s.animOffset = f.i32(r + 124);
        for (int k = 0; k < 2; ++k) {
            s.blendType[k] = f.i32(r + 128 + 4 * k);
            s.blendStart[k] = f.f32(r + 136 + 4 * k);
            s.blendEnd[k] = f.f32(r + 144 + 4 * k);
        }
        s.group = f.i32(r + 156);
        // With at least one frame and one blend, a sequence has something to pose from and
        // checkAnimations has a record to walk.
        if (s.frameCount < 1) f.fail("sequence %lld has %lld frames", i, (long long)s.frameCount);
        if (s.blendCount < 1) f.fail("sequence %lld has %lld blends", i, (long long)s.blendCount);
        if (s.group < 0 || s.group >= groups) f.fail("sequence %lld in group %lld", i, (long long)s.group);
        // The motion bone matters here just when one of the low three bits of motionType is set;
        // otherwise its number is kept unchecked.
        if ((s.motionType & 7) && (s.motionBone < 0 || s.motionBone >= (long long)m.bones.size()))
            f.fail("sequence %lld moves bone %lld", i, (long long)s.motionBone);
    }
}

// Normals have no count of their own, so the mesh records are walked once to add them up before
// the point tables can be checked. A second walk copies the triangle commands, by then able to
// test their indices against both totals.
void readSubmodel(const fileView& f, long long r, const studioFile_t& m, studioSubmodel_t& sm) {
    long long meshes = f.i32(r + 72), meshOffset = f.i32(r + 76);
    long long verts = f.i32(r + 80), vertBones = f.i32(r + 84), vertOffset = f.i32(r + 88);
    long long normBones = f.i32(r + 96), normOffset = f.i32(r + 100);
    if (verts < 0 || verts > STUDIO_MAX_VERTICES) f.fail("submodel at %lld has %lld vertices", r, verts);
    f.table(meshOffset, meshes, 20, "mesh");
    long long norms = 0;
    for (long long i = 0; i < meshes; ++i) {
        long long n = f.i32(meshOffset + i * 20 + 12);
        if (n < 0 || n > STUDIO_MAX_VERTICES) f.fail("mesh %lld has %lld normals", i, n);
        norms += n;
    }
    // poseSubmodel numbers normals across the submodel's meshes, so the limit must hold for the
    // sum as well as for one mesh.
    if (norms > STUDIO_MAX_VERTICES) f.fail("submodel at %lld has %lld normals", r, norms);
    f.table(vertBones, verts, 1, "vertex bone");
    f.table(vertOffset, verts, 12, "vertex");
    f.table(normBones, norms, 1, "normal bone");
    f.table(normOffset, norms, 12, "normal");
    // Copies bone numbers and points side by side, so entry i of both vectors belongs together.
    // The bone is tested because it selects a transform when posing.
    auto readPoints = [&](long long bonesAt, long long pointsAt, long long n, std::vector<unsigned char>& b,
                          std::vector<vec3_t>& p) {
        for (long long i = 0; i < n; ++i) {
            unsigned char bone = f.u8(bonesAt + i);
            if (bone >= m.bones.size()) f.fail("point %lld on bone %lld", i, (long long)bone);
            b.push_back(bone);
            p.push_back({f.f32(pointsAt + 12 * i), f.f32(pointsAt + 12 * i + 4), f.f32(pointsAt + 12 * i + 8)});
        }
    };
    readPoints(vertBones, vertOffset, verts, sm.vertexBones, sm.vertices);
    readPoints(normBones, normOffset, norms, sm.normalBones, sm.normals);
    for (long long i = 0; i < meshes; ++i) {
        long long mr = meshOffset + i * 20;
        studioMesh_t mesh;
        mesh.skinRef = f.i32(mr + 8);
        mesh.normalCount = f.i32(mr + 12);
        long long at = f.i32(mr + 4);
        // Commands are copied with their closing 0, which drawPosedMeshes needs in order to stop.
        // A count of -4 is a fan of 4 vertices, so 4 x 8 = 32 bytes must follow it. A list without
        // its 0 ends in a throw at the end of the file.
        for (;;) {
            int count = f.i16(at);
            mesh.commands.push_back(short(count));
            at += 2;
            if (count == 0) break;
            long long n = count < 0 ? -(long long)count : count;
            f.need(at, n * 8);
            for (long long v = 0; v < n; ++v, at += 8) {
                int vi = f.i16(at), ni = f.i16(at + 2);
                // Both numbers run over the whole submodel, not over one mesh, so they are
                // compared with verts and norms.
                if (vi < 0 || vi >= verts || ni < 0 || ni >= norms)
                    f.fail("triangle command of mesh %lld names vertex %lld", i, (long long)(vi < 0 || vi >= verts ? vi : ni));
                for (int k = 0; k < 4; ++k) mesh.commands.push_back(f.i16(at + 2 * k));
            }
        }
        sm.meshes.push_back(std::move(mesh));
    }
}

void readBodyParts(const fileView& f, studioFile_t& m) {
    long long count = f.i32(204), offset = f.i32(208);
    f.table(offset, count, 76, "body-part");
    for (long long i = 0; i < count; ++i) {
        long long r = offset + i * 76;
        studioBodyPart_t part;
        long long submodels = f.i32(r + 64), smOffset = f.i32(r + 72);
        part.base = f.i32(r + 68);
        // drawBodyParts divides by base and takes the remainder by the submodel count, so neither
        // may be zero.
        if (submodels < 1 || part.base < 1) f.fail("body part %lld: %lld submodels", i, submodels);
        f.table(smOffset, submodels, 112, "submodel");
        part.submodels.resize(size_t(submodels));
        for (long long k = 0; k < submodels; ++k) readSubmodel(f, smOffset + 112 * k, m, part.submodels[size_t(k)]);
        m.bodyParts.push_back(std::move(part));
    }
}

// Walks one channel's runs over the sequence's frames, within the file.
void checkChannel(const fileView& f, long long at, int frames, long long sequence) {
    // For 10 frames, runs of {3 stored, 5 covered} and {1, 5} cover 5 and then 10 frames, taking 8
    // and 4 bytes. A run that covers no frames still moves at forward, so the loop ends at the
    // latest with a throw at the end of the file.
    long long covered = 0;
    while (covered < frames) {
        int stored = f.u8(at), runFrames = f.u8(at + 1);
        if (stored == 0) f.fail("sequence %lld: animation run at %lld stores no value", sequence, at);
        f.need(at + 2, 2LL * stored);
        covered += runFrames;
        at += 2 + 2LL * stored;
    }
}

void checkAnimations(const fileView& f, long long base, const studioSequence_t& s, long long sequence,
                     size_t boneCount) {
    // At most the first four blends are checked. Records are stored blend by blend: with 20 bones,
    // blend 1 and bone 3 give (20 + 3) x 12 = 276 bytes past base.
    int blends = s.blendCount < 4 ? s.blendCount : 4;
    for (int b = 0; b < blends; ++b)
        for (size_t bone = 0; bone < boneCount; ++bone) {
            long long record = base + ((long long)b * (long long)boneCount + (long long)bone) * 12;
            if (!f.within(record, 12)) f.fail("sequence %lld: animation record at %lld past the end", sequence, record);
            for (int c = 0; c < 6; ++c) {
                unsigned offset = f.u16(record + 2 * c);
                // An offset of 0 means the channel has no data. Other offsets count from this
                // bone's own record, not from base.
                if (offset != 0) checkChannel(f, record + offset, s.frameCount, sequence);
            }
        }
}

// Keeps the row and column that meshTexture combines inside the skin table. At least one family is
// required because it falls back to family 0. The table must be the one in use, from the model or
// from its texture file.
void checkSkinReferences(const fileView& f, const studioFile_t& m, const studioTextures_t& t) {
    for (const studioBodyPart_t& part : m.bodyParts)
        for (const studioSubmodel_t& sm : part.submodels)
            for (const studioMesh_t& mesh : sm.meshes)
                if (mesh.skinRef < 0 || mesh.skinRef >= t.skinRefs || t.skinFamilies < 1)
                    f.fail("mesh skin reference %d of %d", mesh.skinRef, t.skinRefs);
}

}  // namespace

// Finds the size by seeking to the end, then reads the whole file at once. An empty file succeeds
// with no bytes. On failure out may already be resized or partly filled, so its content counts
// only if the result is true.
bool readStudioFileFromDisk(const std::string& path, std::vector<unsigned char>& out) {
    FILE* file = openFile(path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(size));
        ok = std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

std::string studioTexturePath(const std::string& modelPath) {
    // The last four characters are dropped as the extension: box.mdl becomes boxT.mdl. A path
    // shorter than that leaves just T.mdl.
    std::string base = modelPath.size() >= 4 ? modelPath.substr(0, modelPath.size() - 4) : std::string();
    return base + "T.mdl";
}

std::string studioGroupPath(const std::string& modelPath, int group) {
    std::string base = modelPath.size() >= 4 ? modelPath.substr(0, modelPath.size() - 4) : std::string();
    char tail[16];
    // Group numbers have at least two digits, so group 3 of box.mdl is box03.mdl.
    std::snprintf(tail, sizeof tail, "%02d.mdl", group);
    return base + tail;
}

// Gets its bytes through read and makes no OpenGL calls. Bones come before the sections that refer
// to them. The file bytes stay in the result because animation data and texture pixels are later
// read from them in place.
std::shared_ptr<studioFile_t> readStudioFiles(const std::string& path, const studioReadFn& read) {
    auto m = std::make_shared<studioFile_t>();
    if (!read(path, m->bytes)) throw basic_exception((path + ": cannot be read").c_str());
    fileView f(m->bytes, path);
    if ((long long)m->bytes.size() < HEADER_SIZE) f.fail("%lld bytes, shorter than the header", (long long)m->bytes.size());
    readBones(f, *m);
    readHitBoxesAndAttachments(f, *m);
    readSequences(f, *m);
    readBodyParts(f, *m);
    readTextures(f, m->ownTextures);

    std::string texturePath = studioTexturePath(path);
    const studioTextures_t* textures = &m->ownTextures;
    // A model without textures of its own takes them from the separate texture file, which then
    // must be readable; otherwise that file is not asked for.
    if (m->ownTextures.textures.empty()) {
        if (!read(texturePath, m->textureBytes))
            throw basic_exception((texturePath + ": texture file cannot be read").c_str());
        fileView t(m->textureBytes, texturePath);
        if ((long long)m->textureBytes.size() < HEADER_SIZE) t.fail("%lld bytes, shorter than the header", 0LL);
        readTextures(t, m->fileTextures);
        textures = &m->fileTextures;
    }
    checkSkinReferences(f, *m, *textures);

    // Starts at 1 because group 0 lies in the model file itself.
    for (int g = 1; g < m->groupCount; ++g) {
        std::string groupPath = studioGroupPath(path, g);
        if (!read(groupPath, m->groupBytes[g]))
            throw basic_exception((groupPath + ": sequence-group file cannot be read").c_str());
    }
    for (size_t i = 0; i < m->sequences.size(); ++i) {
        const studioSequence_t& s = m->sequences[i];
        if (s.group == 0) {
            checkAnimations(f, m->group0Offset + s.animOffset, s, (long long)i, m->bones.size());
        } else {
            // The path needs a named variable because fileView keeps a reference to it for its
            // error messages.
            std::string groupPath = studioGroupPath(path, s.group);
            checkAnimations(fileView(m->groupBytes[s.group], groupPath), s.animOffset, s, (long long)i,
                            m->bones.size());
        }
    }
    return m;
}

// Rounds up to a power of two but stops at 256: 100 becomes 128, 128 stays, and 300 becomes 256.
void studioTextureSize(int width, int height, int& outW, int& outH) {
    outW = 1;
    while (outW < width && outW < 256) outW *= 2;
    outH = 1;
    while (outH < height && outH < 256) outH *= 2;
}

// Averages four samples per output pixel, taken at a quarter and three quarters of its width and
// height. For width 100 and outW 128, column 1 samples source columns 0 (from 0.98) and 1 (from
// 1.37). outW may be at most 256, the size of the column tables, which studioTextureSize ensures.
void resampleStudioTexture(const unsigned char* pixels, const unsigned char* palette, int width, int height,
                           unsigned char* out, int outW, int outH) {
    int col1[256], col2[256];
    for (int i = 0; i < outW; ++i) {
        col1[i] = int((i + 0.25) * width / outW);
        col2[i] = int((i + 0.75) * width / outW);
    }
    for (int j = 0; j < outH; ++j) {
        const unsigned char* row1 = pixels + (long long)width * int((j + 0.25) * height / outH);
        const unsigned char* row2 = pixels + (long long)width * int((j + 0.75) * height / outH);
        for (int i = 0; i < outW; ++i, out += 4) {
            const unsigned char* p[4] = {palette + 3 * row1[col1[i]], palette + 3 * row1[col2[i]],
                                         palette + 3 * row2[col1[i]], palette + 3 * row2[col2[i]]};
            // Colours are averaged after the palette lookup, since neighbouring palette numbers
            // need not be similar colours. The shift divides by 4 and rounds down.
            for (int c = 0; c < 3; ++c) out[c] = (unsigned char)((p[0][c] + p[1][c] + p[2][c] + p[3][c]) >> 2);
            out[3] = 255;
        }
    }
}

Model_MDL::Model_MDL() = default;
Model_MDL::~Model_MDL() = default;

// Needs a current OpenGL context, and pixels that still lie at the address taken from
// texture.index, because that field is overwritten at the end.
void Model_MDL::makeGlTexture(studioTexture_t& texture, const unsigned char* pixels, const unsigned char* palette) {
    int outW, outH;
    studioTextureSize(texture.width, texture.height, outW, outH);
    std::vector<unsigned char> rgba(size_t(outW) * outH * 4);
    resampleStudioTexture(pixels, palette, texture.width, texture.height, rgba.data(), outW, outH);
    glGenTextures(1, &nextTextureName);
    bindTexture(nextTextureName);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, outW, outH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.index = nextTextureName;
    ++nextTextureName;
}

// Resets the whole object before taking the files, so fields set earlier are lost and spineTwist
// has to be assigned afterwards. It makes no OpenGL calls itself; load() uploads the textures
// beforehand.
void Model_MDL::attachFiles(std::shared_ptr<studioFile_t> files, bool twist) {
    *this = Model_MDL();
    spineTwist = twist;
    m_pstudiohdr = std::move(files);
    // This pointer and the group pointers below lead into the shared file object, which
    // m_pstudiohdr keeps alive.
    textureHeader = m_pstudiohdr->ownTextures.textures.empty() ? &m_pstudiohdr->fileTextures
                                                               : &m_pstudiohdr->ownTextures;
    for (int g = 1; g < m_pstudiohdr->groupCount; ++g) groupFiles[g] = m_pstudiohdr->groupBytes[g].data();
    currentFrame = 0;
    poseCounter = 0;
    currentSequence = 0;
    // The controllers, mouth and blends are put to their value for 0 once the file is attached, so
    // the first pose does not depend on an earlier model.
    for (int i = 0; i < 4; ++i) quantizeController(i, 0.0f);
    quantizeMouth(0.0f);
    quantizeBlend(0, 0.0f);
    quantizeBlend(1, 0.0f);
    classifyBones();
}

// Reading comes first, so a file that fails its checks throws while this object still holds its
// present model.
void Model_MDL::load(const char* path, bool twist) {
    std::shared_ptr<studioFile_t> files = readStudioFiles(path ? path : "", readStudioFileFromDisk);
    diagnostic("m_pstudiohdr->numseqgroups %d\n", files->groupCount);
    for (int g = 1; g < files->groupCount; ++g) diagnostic("%s\n", studioGroupPath(path, g).c_str());
    // Every check has passed: upload the textures of whichever file holds them.
    studioTextures_t& set = files->ownTextures.textures.empty() ? files->fileTextures : files->ownTextures;
    // Chosen by the same test as set, because the offsets in t.index count from the start of the
    // file that holds those textures.
    const std::vector<unsigned char>& bytes = files->ownTextures.textures.empty() ? files->textureBytes : files->bytes;
    for (studioTexture_t& t : set.textures) {
        const unsigned char* pixels = bytes.data() + t.index;
        makeGlTexture(t, pixels, pixels + (long long)t.width * t.height);
    }
    // attachFiles resets the object, so the texture name counter is carried across it by hand.
    GLuint next = nextTextureName;
    attachFiles(std::move(files), twist);
    nextTextureName = next;
}
