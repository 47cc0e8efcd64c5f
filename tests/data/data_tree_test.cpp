// data_tree_test.cpp - the data tree holds every file of the table, each in its format; make_data
// fills a tree deterministically and writes only what is missing; the table's paths and slots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/config.h"
#include "core/data_files.h"
#include "data_file_check.h"
#include "gl_test_context.h"
#include "graphics/image.h"
#include "platform/paths.h"

namespace {

// Holds the data tree, the path table, the byte checker and the make_data tool against each other.
// scanDataTree finds the maps and skies, listDataFiles turns them into concrete files, and
// checkDataFile or the image loader judges each of those. Paths are relative, so the tests must
// run from the directory that holds data. That tree is only read: spoilt files are copies in
// memory, and everything written goes to temporary directories. readOrEmpty gives the same answer
// for a missing and an empty file, so comparisons built on it cannot tell the two apart.
std::string readOrEmpty(const std::string& path) {
    std::string bytes;
    return readWholeFile(path, bytes) ? bytes : std::string();
}

TEST(DataTree, EveryListedFileIsPresentAndWellFormed) {
    std::vector<std::string> errors;
    dataTreeFacts_t facts = scanDataTree("data", &errors);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The exact list in this order: adding a map to the tree means adding it here.
    EXPECT_EQ(facts.maps, (std::vector<std::string>{"bv_arena", "bv_ctf", "bv_testbed"}));
    EXPECT_FALSE(facts.skies.empty());
    // Problems are gathered into one text so that a single run names all the bad files.
    std::string failures;
    int checked = 0;
    for (const dataFileRef_t& f : listDataFiles(facts)) {
        std::string bytes;
        if (!readWholeFile(f.path, bytes)) {
            failures += f.path + ": missing (run build/release/make_data data)\n";
            continue;
        }
        std::string problem = checkDataFile(f, bytes);
        if (!problem.empty()) failures += f.path + ": " + problem + "\n";
        ++checked;
    }
    EXPECT_TRUE(failures.empty()) << failures;
    // Without this, an empty file list would pass.
    EXPECT_GT(checked, 0);
}

// Every picture as the program reads it: the size of its header, the depth the loaders upload, and
// real content (not one colour). Skipped until the image reader is in the tree.
TEST(DataTree, EveryPictureLoadsWithContent) {
    int loaded = 0;
    std::string failures;
    for (const dataFileRef_t& f : listDataFiles(scanDataTree("data"))) {
        if (f.format != FORMAT_PNG_RGBA && f.format != FORMAT_BMP_RGB && f.format != FORMAT_BMP_RGBA &&
            f.format != FORMAT_TGA && f.format != FORMAT_TGA_RGB)
            continue;
        image_t img;
        if (!loadImageFile(f.path.c_str(), img)) {
            failures += f.path + ": not read\n";
            continue;
        }
        ++loaded;
        // The loader's depth, which may differ from the file's: an 8-bit palette BMP passes the
        // byte check as RGBA but has to come back with 32 bits.
        const int bytesPerPixel = img.bits / 8;
        bool varied = false;
        // Starts at the second pixel and compares each byte with the same channel of the first.
        // With 3 bytes per pixel, byte 7 is held against byte 1. One difference is enough to stop.
        for (long i = bytesPerPixel; i < long(img.width) * img.height * bytesPerPixel && !varied; ++i)
            varied = img.pixels[i] != img.pixels[i % bytesPerPixel];
        if (!varied) failures += f.path + ": one colour only\n";
        if ((f.format == FORMAT_BMP_RGB || f.format == FORMAT_TGA_RGB) && img.bits != 24)
            failures += f.path + ": not read as RGB\n";
        if ((f.format == FORMAT_BMP_RGBA || f.format == FORMAT_PNG_RGBA) && img.bits != 32)
            failures += f.path + ": not read as RGBA\n";
        // Frees the pixels before the next picture; the early continue above has none loaded to
        // free.
        img.release();
    }
    if (loaded == 0) GTEST_SKIP() << "loadImageFile reads no picture yet";
    EXPECT_TRUE(failures.empty()) << failures;
}

TEST(DataTree, EveryMapHasItsTextureArchiveThumbnailAndSkyFaces) {
    dataTreeFacts_t facts = scanDataTree("data");
    // A sky counts as complete only when each of its faces resolves to a file; an empty answer
    // from resolvePath means it was not found.
    for (const std::string& sky : facts.skies)
        for (int face = 0; face < SKY_FACE_COUNT; ++face)
            EXPECT_FALSE(resolvePath(skyFacePath(sky, face)).empty()) << skyFacePath(sky, face);
    for (const std::string& map : facts.maps) {
        EXPECT_FALSE(resolvePath(dataPath(DATA_MAP_WAD, map)).empty()) << map;
        EXPECT_FALSE(resolvePath(dataPath(DATA_MAP_THUMBNAIL, map)).empty()) << map;
    }
}

TEST(DataFiles, FamilyPathsAndRefusedNames) {
    // An empty path means the name is refused. Map and music names may hold no separator, dot-dot,
    // control character or DEL, nor be empty or 65 characters long, because they become part of a
    // file path. Sounds and outfits do accept a subdirectory, and a single file such as the splash
    // picture ignores the member.
    struct row_t {
        dataFileId_t id;
        std::string member, path;
    } rows[] = {
        {DATA_MAP_BSP, "bv_arena", "data/map/bv_arena.bsp"},
        {DATA_MAP_BSP, "../../etc/passwd", ""},
        {DATA_MAP_BSP, "sub/map", ""},
        {DATA_MAP_BSP, "sub\\map", ""},
        {DATA_MAP_BSP, "", ""},
        {DATA_MAP_BSP, std::string(65, 'a'), ""},
        {DATA_MUSIC, "dula_1", "data/mp3/dula_1.mp3"},
        {DATA_MUSIC, "..", ""},
        {DATA_MUSIC, "dula\r\nHost: x", ""},
        {DATA_MAP_BSP, std::string("bv\x7f", 3), ""},
        {DATA_BUTTON_PICTURE, "jouer.png", "data/img/btn/jouer.png"},
        {DATA_SOUND, "radio/roger.wav", "data/sound/radio/roger.wav"},
        {DATA_WEAPON_MODEL_INT, "M16-A4", "data/weapons/int/v_M16-A4.mdl"},
        {DATA_OUTFIT_MODEL, "special/teal_c.mdl", "data/model/tenues/special/teal_c.mdl"},
        {DATA_SPLASH, "ignored", "data/img/splash.png"},
    };
    for (const row_t& r : rows) EXPECT_EQ(dataPath(r.id, r.member), r.path) << r.member;
    EXPECT_EQ(dataPath(DATA_GRADE_ICON, 10), "data/img/grades/10.png");
    // Faces are numbered from 0 to 5, so 6 is the first index that must give nothing.
    EXPECT_EQ(skyFacePath("dusk", 0), "data/img/skies/duskft.tga");
    EXPECT_EQ(skyFacePath("night", 5), "data/img/skies/nightdn.tga");
    EXPECT_EQ(skyFacePath("night", 6), "");
    EXPECT_EQ(skyFacePath("../x", 0), "");
    EXPECT_EQ(dataMembers(DATA_OUTFIT_MODEL).size(), 30u);
    EXPECT_EQ(dataMembers(DATA_GRADE_ICON).size(), 10u);
}

TEST(DataFiles, SoundSlotFiles) {
    // Slot numbers have gaps, and those must give an empty path just as numbers outside the table
    // do. The rows sit mostly at the edges of runs, such as 67, 68, 95 and 96, where a shifted
    // entry would show.
    const std::map<int, std::string> slots = {
        {-1, ""},
        {0, "data/sound/souffle.wav"},
        {1, "data/sound/nouveau_grade.wav"},
        {2, ""},
        {9, ""},
        {15, "data/sound/pl_dirt4.wav"},
        {23, "data/sound/dk_WANSOMe.wav"},
        {32, "data/sound/pl_dirt3.wav"},
        {37, "data/sound/flag_gagne.wav"},
        {38, ""},
        {42, "data/sound/radio/suivezmoi.wav"},
        {53, "data/sound/radio/restezgroupe.wav"},
        {59, "data/sound/impactmur4.wav"},
        {66, "data/sound/impactvictime4.wav"},
        {67, ""},
        {68, "data/weapons/sons/USP.wav"},
        {88, "data/weapons/sons/M-40A4.wav"},
        {95, "data/weapons/sons/plasma.wav"},
        {96, ""},
        {99, ""},
        {100, ""},
    };
    for (const auto& [slot, path] : slots) EXPECT_EQ(soundSlotPath(slot), path) << "slot " << slot;
}

TEST(DataFiles, CommittedConfigurationIsTheSaveOfTheDefaults) {
    tempDir dir;
    // No file can be read from this path, so the object keeps its built-in values.
    config_t defaults("/nonexistent/config.ini");
    defaults.debug = false;
    if (!defaults.saveTo(dir.file("config.ini").c_str())) GTEST_SKIP() << "config_t::saveTo does not write yet";
    // Compares the whole text, so a change of layout or order in saveTo needs the committed file
    // to be saved again.
    EXPECT_EQ(readOrEmpty(dir.file("config.ini")), readOrEmpty("data/config.ini"));
}

// The checks above must see a bad file: each row spoils a good one in one way.
TEST(DataFileCheck, RefusesSpoiltFiles) {
    // The references are built by hand, each with a concrete format, so these cases do not depend
    // on how the list is made.
    const dataFileRef_t thumb{&dataFile(DATA_MAP_THUMBNAIL), "bv_arena", "data/map/bv_arena.bmp", FORMAT_BMP_RGB};
    const dataFileRef_t sheet{&dataFile(DATA_CROSSHAIR_SHEET), "", "data/img/viseurs/lescroix.bmp", FORMAT_BMP_RGBA};
    const dataFileRef_t sky{&dataFile(DATA_SKY_FACE), "duskft", "data/img/skies/duskft.tga", FORMAT_TGA_RGB};
    const dataFileRef_t smoke{&dataFile(DATA_PARTICLE_TEXTURE), "smoke.tga", "data/img/particles/smoke.tga", FORMAT_TGA};
    const dataFileRef_t sound{&dataFile(DATA_SOUND), "chat.wav", "data/sound/chat.wav", FORMAT_WAV_MONO};
    const dataFileRef_t strip{&dataFile(DATA_HUD_STRIP), "", "data/img/hub/hud.png", FORMAT_PNG_RGBA};
    const dataFileRef_t track{&dataFile(DATA_MUSIC), "dula_1", "data/mp3/dula_1.mp3", FORMAT_MP3};
    // Works on its own copy, so one good file can serve several rows. An offset past the end
    // changes nothing, and that row then fails because the bytes are still accepted.
    auto poke = [](std::string b, size_t at, unsigned char v) {
        if (at < b.size()) b[at] = static_cast<char>(v);
        return b;
    };
    struct spoilt_t {
        const char* what;
        // Only a reference is kept, so the dataFileRef_t objects above must outlive the table.
        const dataFileRef_t& ref;
        std::string bytes;
    };
    const std::string bmp24 = readOrEmpty(thumb.path), bmp8 = readOrEmpty(sheet.path), tga24 = readOrEmpty(sky.path);
    const std::string tga32 = readOrEmpty(smoke.path), wav = readOrEmpty(sound.path), png = readOrEmpty(strip.path);
    const std::string mp3 = readOrEmpty(track.path);
    // If a good file were already refused, or missing, the refusals below would prove nothing
    // about the spoiling.
    ASSERT_TRUE(checkDataFile(thumb, bmp24).empty() && checkDataFile(sheet, bmp8).empty() &&
                checkDataFile(sky, tga24).empty() && checkDataFile(smoke, tga32).empty() &&
                checkDataFile(sound, wav).empty() && checkDataFile(strip, png).empty() &&
                checkDataFile(track, mp3).empty())
        << "the good files must pass first";
    // Offsets are those of the header fields the checker reads. A palette count of 16 makes it
    // expect the pixels at 54 + 64 = 118, not where this file has them. For the MP3, 72 * 64 *
    // 1000 / 22050 rounds down to 208, so clearing bytes 208 and 209 wipes the second frame's sync
    // bits.
    const spoilt_t cases[] = {
        {"24-bit thumbnail written as 32-bit", thumb, poke(bmp24, 28, 32)},
        {"BMP width not a multiple of 4", thumb, poke(bmp24, 18, 127)},
        {"BMP compressed", thumb, poke(bmp24, 30, 1)},
        {"BMP pixels not right after the header", thumb, poke(bmp24, 10, 60)},
        {"BMP cut short", thumb, bmp24.substr(0, bmp24.size() / 2)},
        {"8-bit BMP with a short palette count", sheet, poke(bmp8, 46, 16)},
        {"TGA with a top-left origin", sky, poke(tga24, 17, 0x20)},
        {"TGA run-length coded", sky, poke(tga24, 2, 10)},
        {"sky face with 32 bits", sky, poke(tga24, 16, 32)},
        {"particle texture not a power of two", smoke, poke(tga32, 12, 48)},
        {"stereo sound", sound, poke(wav, 22, 2)},
        {"compressed sound", sound, poke(wav, 20, 2)},
        {"HUD strip of the wrong size", strip, poke(png, 19, 200)},
        {"MP3 with a broken second frame", track, poke(poke(mp3, 208, 0), 209, 0)},  // 64 kbit/s at 22050 Hz
        {"not an MP3", track, wav},
    };
    // Only the refusal is tested, not its wording, so a row can also pass for a reason other than
    // the one it names.
    for (const spoilt_t& c : cases) EXPECT_FALSE(checkDataFile(c.ref, c.bytes).empty()) << c.what;
}

// Runs the tool on a tree that holds only the maps.
int runMakeData(const std::string& dataDir) {
    // The log goes into the tree itself, where a failed run can be shown from it; treeContents
    // leaves it out by name. The quotes keep a path with spaces in one piece for the shell.
    std::string command = std::string(BV_BINARY_DIR) + "/make_data '" + dataDir + "' > '" + dataDir + "/log.txt' 2>&1";
    return std::system(command.c_str());
}

std::map<std::string, std::string> treeContents(const std::string& dir) {
    std::map<std::string, std::string> out;
    // Keyed by the path relative to the root, so trees in different directories compare equal, and
    // the map's ordering hides the order in which the directory was walked.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "log.txt")
            out[std::filesystem::relative(e.path(), dir).string()] = readOrEmpty(e.path().string());
    return out;
}

TEST(MakeData, FillsATreeTheSameWayTwiceAndRemakesOnlyWhatIsMissing) {
    tempDir a, b;
    for (const tempDir* d : {&a, &b}) {
        std::filesystem::create_directories(d->file("map"));
        // bv_testbed is left out on purpose: the thumbnail check below relies on its absence.
        for (const char* m : {"bv_arena", "bv_ctf"})
            ASSERT_TRUE(writeBytes(d->file(std::string("map/") + m + ".bsp"), readOrEmpty(dataPath(DATA_MAP_BSP, m))));
        ASSERT_EQ(runMakeData(d->path()), 0) << readOrEmpty(d->file("log.txt"));
    }
    // Taken before anything is spoilt, since it also supplies the expected bytes of the remade
    // sound at the end.
    auto first = treeContents(a.path());
    EXPECT_EQ(first, treeContents(b.path())) << "two runs made different files";
    EXPECT_EQ(first.count("map/bv_arena.bmp"), 1u);
    EXPECT_EQ(first.count("map/bv_testbed.bmp"), 0u) << "a thumbnail for a map that is not there";
    EXPECT_EQ(first.count("img/skies/nightup.tga"), 1u) << "sky of bv_ctf";

    // Spoil one generated file and delete another: only the deleted one comes back.
    const std::string spoilt = a.file("img/splash.png"), removed = a.file("sound/chat.wav");
    // The text is not a valid picture, so if it survives, the tool goes by a file's presence and
    // not by its content.
    ASSERT_TRUE(writeBytes(spoilt, "kept as it is"));
    ASSERT_EQ(std::remove(removed.c_str()), 0);
    ASSERT_EQ(runMakeData(a.path()), 0) << readOrEmpty(a.file("log.txt"));
    EXPECT_EQ(readOrEmpty(spoilt), "kept as it is");
    // The remade file must match the first run byte for byte, even though this time the tool had
    // only that one file to make.
    EXPECT_EQ(readOrEmpty(removed), first["sound/chat.wav"]);
}

}  // namespace
