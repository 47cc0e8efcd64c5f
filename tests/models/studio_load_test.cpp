// studio_load_test.cpp - the project's models read as listed; companion files; refused files; texture resampling.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "core/exceptions.h"
#include "gl_test_context.h"
#include "graphics/studio_model.h"
#include "mdl_fixture.h"
#include "platform/paths.h"

namespace {

// One model's section of the listing, with each line kept whole so that its own pattern can take
// it apart later.
struct listedModel {
    std::string path;
    std::map<std::string, std::string> lines;  // by the text before the first ':' or the counts line
};

std::vector<listedModel> readListing() {
    // The path is relative, so the tests have to run from the project's root.
    std::ifstream in("tests/fixtures/models_listing.txt");
    std::vector<listedModel> out;
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.rfind("== ", 0) == 0) {
            out.push_back({line.substr(3), {}});
        } else if (!out.empty()) {
            // Lines ahead of the first "== " heading belong to no model and are passed over.
            size_t colon = line.find(':');
            // The counts line also begins with "bones" and gets a key of its own, so it does not
            // collide with the list of bones. A line without a colon becomes its own key.
            std::string key = line.rfind("bones ", 0) == 0 ? "counts" : line.substr(0, colon);
            // All body part lines share one key, so the last one of a model replaces those before
            // it.
            if (line.rfind("bodypart", 0) == 0) key = "bodypart";
            out.back().lines[key] = line;
        }
    }
    return out;
}


// An in-memory file set that remembers what was asked for.
struct memoryFiles {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    studioReadFn reader() {
        // The function keeps a pointer to this object, which therefore has to outlive every use of
        // the reader.
        return [this](const std::string& p, std::vector<unsigned char>& out) {
            // Noted before the lookup, so requests for absent files are recorded as well.
            asked.push_back(p);
            auto it = files.find(p);
            if (it == files.end()) return false;
            out.assign(it->second.begin(), it->second.end());
            return true;
        };
    }
};

// Gives the message of a refused file and an empty string for an accepted one. An exception of
// another type is not caught and fails the test that called this.
std::string refusal(const std::string& bytes) {
    memoryFiles m;
    m.files["m.mdl"] = bytes;
    try {
        readStudioFiles("m.mdl", m.reader());
    } catch (const basic_exception& e) {
        return e.what();
    }
    return "";
}

int triangleCount(const studioMesh_t& mesh) {
    int n = 0;
    // Each run starts with its vertex count, whose sign is ignored here, then four shorts per
    // vertex; a count of 0 ends the list. A run of n vertices makes n - 2 triangles: for 4 it adds
    // 2 and skips 16 shorts.
    for (const short* c = mesh.commands.data(); int count = *c++; c += 4 * std::abs(count)) n += std::abs(count) - 2;
    return n;
}

}  // namespace

TEST(StudioListing, EveryModelReadsAsListed) {
    std::vector<listedModel> listing = readListing();
    // A listing that could not be opened reads as empty, and the loop below would then pass
    // without checking anything.
    ASSERT_EQ(listing.size(), 88u);
    // The ".*" passes over whatever stands between the sequence groups and the textures; the
    // captures are used by number below, so their order matters.
    const std::regex counts(R"(bones (\d+), controllers (\d+), hitboxes (\d+), sequences (\d+), seqgroups (\d+).*textures (\d+), skinref (\d+), skin families (\d+), bodyparts (\d+), attachments (\d+))");
    const std::regex bone(R"((\d+) '([^']*)'<-(-?\d+))");
    const std::regex box(R"('([^']*)' g\d+ \[(\S+) (\S+) (\S+)\]-\[(\S+) (\S+) (\S+)\])");
    const std::regex seq(R"((\d+) '([^']*)' (\d+)fr@([\d.]+))");
    const std::regex tex(R"('([^']*)' (\d+)x(\d+) flags (\d+))");
    const std::regex att(R"((\d+) bone '([^']*)' org \((\S+) (\S+) (\S+)\) -> model \((\S+) (\S+) (\S+)\))");
    const std::regex part(R"((\d+) verts, (\d+) normals, (\d+) meshes, (\d+) triangles)");
    for (const listedModel& l : listing) {
        SCOPED_TRACE(l.path);
        std::shared_ptr<studioFile_t> f;
        ASSERT_NO_THROW(f = readModelFiles(l.path));
        std::smatch m;
        const std::string& c = l.lines.at("counts");
        ASSERT_TRUE(std::regex_search(c, m, counts));
        EXPECT_EQ(f->bones.size(), std::stoul(m[1]));
        EXPECT_EQ(f->controllers.size(), std::stoul(m[2]));
        EXPECT_EQ(f->hitBoxes.size(), std::stoul(m[3]));
        EXPECT_EQ(f->sequences.size(), std::stoul(m[4]));
        EXPECT_EQ(f->groupCount, std::stoi(m[5]));
        EXPECT_EQ(f->ownTextures.textures.size(), std::stoul(m[6]));
        EXPECT_EQ(f->ownTextures.skinRefs, std::stoi(m[7]));
        EXPECT_EQ(f->ownTextures.skinFamilies, std::stoi(m[8]));
        EXPECT_EQ(f->bodyParts.size(), std::stoul(m[9]));
        EXPECT_EQ(f->attachments.size(), std::stoul(m[10]));

        const std::string& bl = l.lines.at("bones");
        // The index counts matches. It is checked before each access, so a listing with more
        // entries than the file stops the test, and compared after the loop to catch one with
        // fewer.
        size_t i = 0;
        for (std::sregex_iterator it(bl.begin(), bl.end(), bone), end; it != end; ++it, ++i) {
            ASSERT_LT(i, f->bones.size());
            EXPECT_EQ(f->bones[i].name, (*it)[2].str());
            EXPECT_EQ(f->bones[i].parent, std::stoi((*it)[3]));
        }
        EXPECT_EQ(i, f->bones.size());
        // Models without hit boxes may have no such line, and at() would throw for a missing key.
        if (l.lines.count("hitboxes")) {
            const std::string& hl = l.lines.at("hitboxes");
            i = 0;
            for (std::sregex_iterator it(hl.begin(), hl.end(), box), end; it != end; ++it, ++i) {
                ASSERT_LT(i, f->hitBoxes.size());
                // The listing names the bone while the file stores its index, so the index is
                // resolved before comparing.
                EXPECT_EQ(f->bones[size_t(f->hitBoxes[i].bone)].name, (*it)[1].str());
                for (int k = 0; k < 3; ++k) {
                    // Captures 2 to 4 are the lower corner and 5 to 7 the upper, because capture 1
                    // holds the bone's name.
                    EXPECT_NEAR(f->hitBoxes[i].min[k], std::stof((*it)[2 + k]), 0.051);
                    EXPECT_NEAR(f->hitBoxes[i].max[k], std::stof((*it)[5 + k]), 0.051);
                }
            }
            EXPECT_EQ(i, f->hitBoxes.size());
        }
        const std::string& sl = l.lines.at("sequences");
        i = 0;
        for (std::sregex_iterator it(sl.begin(), sl.end(), seq), end; it != end; ++it, ++i) {
            ASSERT_LT(i, f->sequences.size());
            EXPECT_EQ(f->sequences[i].label, (*it)[2].str());
            EXPECT_EQ(f->sequences[i].frameCount, std::stoi((*it)[3]));
            EXPECT_FLOAT_EQ(f->sequences[i].fps, std::stof((*it)[4]));
        }
        EXPECT_EQ(i, f->sequences.size());
        const std::string& tl = l.lines.at("textures");
        i = 0;
        for (std::sregex_iterator it(tl.begin(), tl.end(), tex), end; it != end; ++it, ++i) {
            const studioTexture_t& t = f->ownTextures.textures.at(i);
            EXPECT_EQ(t.name, (*it)[1].str());
            EXPECT_EQ(t.width, std::stoi((*it)[2]));
            EXPECT_EQ(t.height, std::stoi((*it)[3]));
            EXPECT_EQ(t.flags, std::stoi((*it)[4]));
        }
        // Rebuilds the listing's own notation so that the whole table is compared as text: two
        // families of two references read "[[0, 1], [1, 0]]". The table is stored family by
        // family, with skinRefs entries in each.
        std::string families = "[";
        for (int fam = 0; fam < f->ownTextures.skinFamilies; ++fam) {
            families += fam ? ", [" : "[";
            for (int r = 0; r < f->ownTextures.skinRefs; ++r)
                families += (r ? ", " : "") + std::to_string(f->ownTextures.skins[size_t(fam * f->ownTextures.skinRefs + r)]);
            families += "]";
        }
        EXPECT_EQ("skin families: " + families + "]", l.lines.at("skin families"));
        ASSERT_TRUE(std::regex_search(l.lines.at("bodypart"), m, part));
        // Only the first submodel of the first body part is compared with the listing.
        const studioSubmodel_t& sm = f->bodyParts.at(0).submodels.at(0);
        EXPECT_EQ(sm.vertices.size(), std::stoul(m[1]));
        EXPECT_EQ(sm.normals.size(), std::stoul(m[2]));
        EXPECT_EQ(sm.meshes.size(), std::stoul(m[3]));
        int triangles = 0;
        for (const studioMesh_t& mesh : sm.meshes) triangles += triangleCount(mesh);
        EXPECT_EQ(triangles, std::stoi(m[4]));

        if (l.lines.count("attachments")) {
            const std::string& al = l.lines.at("attachments");
            // The match points into the searched string, so that string has to stay alive while
            // the captures are read below.
            ASSERT_TRUE(std::regex_search(al, m, att));
            const studioAttachment_t& a = f->attachments.at(0);
            EXPECT_EQ(f->bones[size_t(a.bone)].name, m[2].str());
            Model_MDL model;
            model.attachFiles(f, false);
            // The model position exists only after the skeleton is built, as it is the bone's
            // transform applied to the local origin.
            model.buildBoneTransforms();
            float at[3];
            ASSERT_TRUE(model.getAttachmentOrigin(at, false));
            for (int k = 0; k < 3; ++k) {
                // Captures 3 to 5 are the point in the bone's space and 6 to 8 the same point in
                // model space.
                EXPECT_NEAR(a.origin[k], std::stof(m[3 + k]), 0.006);
                EXPECT_NEAR(at[k], std::stof(m[6 + k]), 0.006);
            }
        }
    }
}

TEST(StudioListing, EveryModelLoadsItsTexturesIntoGlAndDraws) {
    glTestContext gl(64, 64);
    REQUIRE_GL(gl);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-40, 40, -40, 40, -1000, 1000);  // every model reaches into this square seen from above
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    std::vector<float> depth(64 * 64);
    for (const listedModel& l : readListing()) {
        SCOPED_TRACE(l.path);
        Model_MDL model;
        ASSERT_NO_THROW(model.load(l.path.c_str(), false));
        ASSERT_TRUE(model.loaded());
        EXPECT_EQ(model.textureHeader, &model.file()->ownTextures);
        // GL confirms a texture name only once it has been bound, so this also catches names that
        // were merely reserved.
        for (const studioTexture_t& t : model.textureHeader->textures) EXPECT_TRUE(glIsTexture(t.index));
        // Bodies and held weapons are drawn as players; flags, bases and first-person weapons are placed.
        bool player = l.path.find("/tenues/") != std::string::npos || l.path.find("/ext/") != std::string::npos;
        {
            int drawn = 0;
            for (int side = 0; side < 2; ++side) {  // from above and from the side: a gun may point at the eye
                glLoadIdentity();
                if (side) glRotatef(-90, 1, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                player ? model.drawPlayer(2) : model.draw();
                glReadPixels(0, 0, 64, 64, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
                // Depth is cleared to 1, so a smaller value marks a drawn pixel. Unlike colour,
                // this also finds parts with a black texture.
                for (float d : depth) drawn += d < 1.0f;
            }
            EXPECT_GT(drawn, 10) << (player ? "player draw" : "placed draw");
        }
    }
}

TEST(StudioCompanions, ModelWithoutTexturesTakesThemFromItsTextureFile) {
    fixtureModel fx = simpleFixture();
    // Copied before the textures are removed below, so the companion file still has them.
    fixtureModel texturesOnly = fx;
    // A width that sets this texture apart, so that the check further down shows which file it
    // came from.
    texturesOnly.textures[0].width = 4;
    texturesOnly.textures[0].pixels.assign(8, 0);
    fx.textures.clear();
    // With no textures of its own, the model makes the reader look for the companion file.
    fx.skinRefs = fx.skinFamilies = 0;
    fx.skins.clear();
    memoryFiles m;
    m.files["dir/x.mdl"] = fx.build();
    m.files["dir/xT.mdl"] = texturesOnly.buildTextureFile();
    std::shared_ptr<studioFile_t> f = readStudioFiles("dir/x.mdl", m.reader());
    EXPECT_EQ(m.asked, (std::vector<std::string>{"dir/x.mdl", "dir/xT.mdl"}));
    ASSERT_EQ(f->fileTextures.textures.size(), 1u);
    EXPECT_EQ(f->fileTextures.textures[0].width, 4);
    Model_MDL model;
    model.attachFiles(f, false);
    // The header points into the file object, so the textures live as long as that object does.
    EXPECT_EQ(model.textureHeader, &f->fileTextures);

    // A model with its own textures never asks for a texture file.
    memoryFiles own;
    own.files["y.mdl"] = simpleFixture().build();
    readStudioFiles("y.mdl", own.reader());
    EXPECT_EQ(own.asked, std::vector<std::string>{"y.mdl"});

    // A missing texture file refuses the model.
    m.files.erase("dir/xT.mdl");
    EXPECT_THROW(readStudioFiles("dir/x.mdl", m.reader()), basic_exception);
}

TEST(StudioCompanions, TextureFileLoadsFromDiskUnderGl) {
    glTestContext gl(64, 64);
    REQUIRE_GL(gl);
    tempDir dir;
    fixtureModel fx = simpleFixture();
    // Has to be built before the textures are cleared, as it is made from the same fixture.
    std::string textures = fx.buildTextureFile();
    fx.textures.clear();
    fx.skinRefs = fx.skinFamilies = 0;
    fx.skins.clear();
    ASSERT_TRUE(writeBytes(dir.file("body.mdl"), fx.build()));
    ASSERT_TRUE(writeBytes(dir.file("bodyT.mdl"), textures));
    Model_MDL model;
    model.load(dir.file("body.mdl").c_str(), false);
    ASSERT_EQ(model.textureHeader->textures.size(), 1u);
    EXPECT_TRUE(glIsTexture(model.textureHeader->textures[0].index));
}

TEST(StudioCompanions, ThreeGroupsReadGroupFilesOneAndTwoAndPoseFromThem) {
    fixtureModel fx = simpleFixture();
    // Group 0 lies in the model file itself, so three groups need only two further files.
    fx.groupCount = 3;
    for (int g = 1; g <= 2; ++g) {
        fixtureSequence s = fx.sequences[0];
        s.label = "group" + std::to_string(g);
        s.group = g;
        // Replaces the X channel of bone 1 with one run that holds 100 · g over all 4 frames, so
        // the pose reveals which group file was read.
        s.channels[1][0] = encodeRuns({{{int16_t(100 * g)}, 4}});
        fx.sequences.push_back(s);
    }
    std::vector<std::string> groups;
    tempDir dir;
    // Returns the model's bytes and fills the list with the other groups' files, group 1 at index
    // 0.
    std::string model = fx.build(&groups);
    ASSERT_EQ(groups.size(), 2u);
    memoryFiles m;
    m.files["p.mdl"] = model;
    m.files["p01.mdl"] = groups[0];
    m.files["p02.mdl"] = groups[1];
    Model_MDL md;
    md.attachFiles(readStudioFiles("p.mdl", m.reader()), false);
    EXPECT_EQ(m.asked, (std::vector<std::string>{"p.mdl", "p01.mdl", "p02.mdl"}));
    // Group 0 has no file of its own, so its slot stays null and must not be followed.
    EXPECT_EQ(md.groupFiles[0], nullptr);
    for (int g = 1; g <= 2; ++g) {
        md.currentSequence = md.setSequence(("group" + std::to_string(g)).c_str(), 0);
        md.currentFrame = 1;
        md.buildBoneTransforms();
        // The arm's base of 5 plus the run's value: 105 for group 1 and 205 for group 2.
        EXPECT_FLOAT_EQ(md.boneTransforms[1][0][3], 5 + 100 * g) << "group " << g;
    }
    // The same files from disk, through the group path built from the model path.
    ASSERT_TRUE(writeBytes(dir.file("p.mdl"), model));
    ASSERT_TRUE(writeBytes(dir.file("p01.mdl"), groups[0]));
    ASSERT_TRUE(writeBytes(dir.file("p02.mdl"), groups[1]));
    EXPECT_NO_THROW(readModelFiles(dir.file("p.mdl")));
    m.files.erase("p02.mdl");
    // One missing group is enough to refuse the model, even though the others can be read.
    EXPECT_THROW(readStudioFiles("p.mdl", m.reader()), basic_exception);
}

TEST(StudioCompanions, PathsReplaceTheLastFourCharacters) {
    EXPECT_EQ(studioTexturePath("data/model/a.mdl"), "data/model/aT.mdl");
    EXPECT_EQ(studioGroupPath("data/model/a.mdl", 1), "data/model/a01.mdl");
    // The number has two digits and 31 is the highest, since 33 groups are refused and group 0
    // needs no file.
    EXPECT_EQ(studioGroupPath("P.mdl", 31), "P31.mdl");
}

// Mutations of a valid file, each refused with a message naming what is wrong.
TEST(StudioRefusal, MutatedFilesAreRefusedWithAMessage) {
    const std::string good = simpleFixture().build();
    // The unchanged file has to be accepted first; otherwise the refusals below would prove
    // nothing about the mutations.
    ASSERT_EQ(refusal(good), "");
    // Gives the file offset stored at a header position, so the mutations find each table wherever
    // the fixture placed it.
    auto table = [&](size_t header) { return size_t(get32(good, header)); };
    struct mutation {
        const char* name;
        std::function<void(std::string&)> apply;
        const char* message;
    };
    const std::vector<mutation> cases = {
        {"too many bones", [](std::string& b) { put32(b, 140, 129); }, "129 bones"},
        {"no bone", [](std::string& b) { put32(b, 140, 0); }, "0 bones"},
        {"bone table past the end", [](std::string& b) { put32(b, 144, int(b.size()) - 100); }, "bone table"},
        {"negative table offset", [](std::string& b) { put32(b, 160, -4); }, "hit-box table"},
        {"parent after child", [&](std::string& b) { put32(b, table(144) + 32, 1); }, "parent 1"},
        // The parent walk would never end on it.
        {"bone its own parent", [&](std::string& b) { put32(b, table(144) + 112 + 32, 1); }, "bone 1 has parent 1"},
        {"parent out of range", [&](std::string& b) { put32(b, table(144) + 112 + 32, 7); }, "parent 7"},
        {"bone names a controller", [&](std::string& b) { put32(b, table(144) + 40, 0); }, "controller 0"},
        {"too many hit boxes", [](std::string& b) { put32(b, 156, 31); }, "31 hit boxes"},
        {"hit box on a missing bone", [&](std::string& b) { put32(b, table(160), 2); }, "hit box 0 on bone 2"},
        {"too many groups", [](std::string& b) { put32(b, 172, 33); }, "33 sequence groups"},
        {"no sequence", [](std::string& b) { put32(b, 164, 0); }, "0 sequences"},
        {"sequence in a missing group", [&](std::string& b) { put32(b, table(168) + 156, 1); }, "group 1"},
        {"sequence without frames", [&](std::string& b) { put32(b, table(168) + 56, 0); }, "0 frames"},
        {"more frames than the runs cover", [&](std::string& b) { put32(b, table(168) + 56, 60000); }, "animation run"},
        {"animation past the end", [&](std::string& b) { put32(b, table(168) + 124, int(b.size())); }, "animation record"},
        {"texture pixels past the end", [&](std::string& b) { put32(b, table(184) + 68, 1 << 20); }, "pixels or palette"},
        {"texture without pixels", [&](std::string& b) { put32(b, table(184) + 72, 0); }, "no pixels"},
        {"skin names a missing texture", [&](std::string& b) { put16(b, table(200), 3); }, "skin entry 0"},
        {"mesh skin reference out of range", [&](std::string& b) {
             // Follows the stored offsets from body part to submodel to its first mesh, then sets
             // the skin reference to 1, where only 0 exists.
             size_t sm = size_t(get32(b, table(208) + 72));
             put32(b, size_t(get32(b, sm + 76)) + 8, 1);
         }, "skin reference 1"},
        {"too many vertices", [&](std::string& b) { put32(b, size_t(get32(b, table(208) + 72)) + 80, 2049); }, "2049 vertices"},
        {"triangle command names a missing vertex", [&](std::string& b) {
             size_t sm = size_t(get32(b, table(208) + 72));
             // The first short of the commands is the run's count, so 2 bytes on is the vertex
             // index of its first entry.
             put16(b, size_t(get32(b, size_t(get32(b, sm + 76)) + 4)) + 2, 9);
         }, "triangle command"},
        {"triangle commands without terminator", [&](std::string& b) {
             size_t sm = size_t(get32(b, table(208) + 72));
             // Moves the commands to the file's last byte, where not even one short fits.
             put32(b, size_t(get32(b, sm + 76)) + 4, int(b.size()) - 1);
         }, "past the end"},
        {"vertex on a missing bone", [&](std::string& b) {
             size_t sm = size_t(get32(b, table(208) + 72));
             // Here the table has one byte per vertex, so a single byte is written instead of a
             // 32-bit value.
             b[size_t(get32(b, sm + 84))] = 5;
         }, "on bone 5"},
        {"attachment on a missing bone", [&](std::string& b) { put32(b, table(216) + 36, 2); }, "attachment 0"},
        {"truncated header", [](std::string& b) { b.resize(100); }, "shorter than the header"},
    };
    for (const mutation& c : cases) {
        // Each case starts from the intact bytes, so its refusal comes from its own mutation
        // alone.
        std::string bytes = good;
        c.apply(bytes);
        std::string message = refusal(bytes);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": \"" << message << "\"";
        // The message has to start with the file's path, so that a user can tell which model was
        // refused.
        EXPECT_EQ(message.rfind("m.mdl: ", 0), 0u) << c.name;
    }
}

TEST(StudioRefusal, EveryTruncationAndByteFlipIsRefusedOrReadSafely) {
    const std::string good = simpleFixture().build();
    // Includes the empty file and the one that lacks only its last byte; no shorter length may be
    // accepted.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_NE(refusal(good.substr(0, n)), "") << "length " << n;
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bytes = good;
        // Flips a byte's top bit. In the highest byte of a stored integer this changes the sign,
        // which yields negative counts and offsets.
        bytes[i] = char(bytes[i] ^ 0x80);
        memoryFiles m;
        m.files["m.mdl"] = bytes;
        try {
            Model_MDL model;
            model.attachFiles(readStudioFiles("m.mdl", m.reader()), true);
            // Half a frame past the last of the 4 frames, which makes the pose code deal with a
            // next frame that does not exist.
            model.frameA = 3.5f;
            // Type 0 builds the skeleton without drawing, so the test needs no GL context. Either
            // outcome is accepted as long as nothing crashes.
            model.drawPlayer(0);
            model.traceHitBoxes({-50, 0, 0}, {1, 0, 0});
        } catch (const basic_exception&) {
        }
    }
}

TEST(StudioRefusal, RefusedLoadLeavesTheModelEmpty) {
    tempDir dir;
    std::string bytes = simpleFixture().build();
    // Byte 140 holds the bone count, and 500 is above the limit.
    put32(bytes, 140, 500);
    ASSERT_TRUE(writeBytes(dir.file("bad.mdl"), bytes));
    Model_MDL model;
    EXPECT_THROW(model.load(dir.file("bad.mdl").c_str(), false), basic_exception);
    EXPECT_THROW(model.load(dir.file("missing.mdl").c_str(), false), basic_exception);
    EXPECT_FALSE(model.loaded());
    // With no file attached, each of these calls has to return without reading a table or touching
    // GL, as there is no context here.
    model.advanceFrame(1, 0);
    model.draw();
    model.drawPlayer(2);
    EXPECT_TRUE(model.traceHitBoxes({0, 0, 0}, {1, 0, 0}).empty());
    EXPECT_EQ(model.setSequence("idle", 0), 0);
    EXPECT_EQ(model.sequenceFrameCount(0), 0);
}

TEST(StudioModel, CopiesShareFilesAndKeepTheirOwnState) {
    Model_MDL loaded;
    loaded.attachFiles(readModelFiles("data/model/flag.mdl"), false);
    Model_MDL copy = loaded;
    copy.origin[0] = 50;
    copy.frameA = 7;
    copy.sequenceB = 3;
    EXPECT_EQ(copy.file(), loaded.file());
    // The header points into the shared file, so the copied pointer remains valid for both models.
    EXPECT_EQ(copy.textureHeader, loaded.textureHeader);
    // The copy was changed, and the original still has its starting values, so the pose state is
    // held by value.
    EXPECT_EQ(loaded.origin[0], 0);
    EXPECT_EQ(loaded.frameA, 0);
    EXPECT_EQ(loaded.sequenceB, 0);
}

TEST(StudioModel, ConstructorDefaults) {
    Model_MDL m;
    EXPECT_EQ(m.lambert, 1.5f);
    // Names start at 1 because GL keeps 0 for its default texture.
    EXPECT_EQ(m.nextTextureName, 1u);
    EXPECT_TRUE(m.rightHanded);
    EXPECT_EQ(m.shootFrameCount, 0);
    // A zero hand matrix turns the light vector to zero, which is why placed models are lit evenly
    // until one is set.
    EXPECT_EQ(m.handMatrix[0][0], 0);
    EXPECT_FALSE(m.loaded());
}

TEST(StudioTexture, OutputSizesArePowersOfTwoUpTo256) {
    struct row {
        int w, h, outW, outH;
    };
    // Each side is rounded up to a power of two and then held at 256: 200 gives 256, 17 gives 32,
    // and 300 gives 256 instead of 512. An exact power such as 64 is kept.
    for (row r : {row{1, 1, 1, 1}, row{200, 100, 256, 128}, row{300, 64, 256, 64}, row{512, 64, 256, 64},
                  row{3, 17, 4, 32}}) {
        int w, h;
        studioTextureSize(r.w, r.h, w, h);
        EXPECT_EQ(w, r.outW) << r.w << "x" << r.h;
        EXPECT_EQ(h, r.outH) << r.w << "x" << r.h;
    }
}

TEST(StudioTexture, ResamplingAveragesFourPaletteColours) {
    // 512 x 2 source: column c has palette index c % 256; output texel i averages columns 2i and 2i + 1.
    std::vector<unsigned char> palette(768);
    // Red equals the palette index, so an output value tells which columns were read. Green and
    // blue are constant and must come through unchanged; four times 255 is 1020, so the sum needs
    // more than a byte.
    for (int i = 0; i < 256; ++i) palette[3 * i] = (unsigned char)i, palette[3 * i + 1] = 7, palette[3 * i + 2] = 255;
    std::vector<unsigned char> pixels(512 * 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 512; ++c) pixels[size_t(r * 512 + c)] = (unsigned char)(c % 256);
    std::vector<unsigned char> out(256 * 2 * 4);
    resampleStudioTexture(pixels.data(), palette.data(), 512, 2, out.data(), 256, 2);
    for (int i : {0, 1, 100, 127, 128, 255}) {
        int c1 = (2 * i) % 256, c2 = (2 * i + 1) % 256;
        // Both rows are equal, so each column counts twice. For i 100 the columns are 200 and 201:
        // (400 + 402) >> 2 = 200, rounded down. For i 128 the indices wrap to 0 and 1, which gives
        // 0.
        EXPECT_EQ(out[size_t(4 * i)], (2 * c1 + 2 * c2) >> 2) << i;
        EXPECT_EQ(out[size_t(4 * i + 1)], 7);
        EXPECT_EQ(out[size_t(4 * i + 2)], 255);
        EXPECT_EQ(out[size_t(4 * i + 3)], 255);
    }
    // A 1 x 1 texture keeps its one colour.
    unsigned char one = 9, rgba[4];
    // All four samples have to fall on the only texel; a step to a next column or row would read
    // past the single byte.
    resampleStudioTexture(&one, palette.data(), 1, 1, rgba, 1, 1);
    EXPECT_EQ(rgba[0], 9);
    EXPECT_EQ(rgba[3], 255);
}
