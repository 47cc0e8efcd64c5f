// map_package_test.cpp - map packages: which entries are the map's files, and packages fetched
// from the stand-in download host and installed (or not) into data/map.
#include <filesystem>
#include <set>

#include "download_fixture.h"
#include "map/map_loading.h"
#include "map/world.h"
#include "network/file_digest.h"
#include "network/map_package.h"
#include "platform/zip_reader.h"
#include "zip_builder.h"

namespace {
// Checks which archive entries count as a map's files, then downloads whole packages and looks at
// what reaches data/map. The first tests call mapPackageEntryKind and readMapPackage directly on
// names and in-memory archives. The MapDownload tests list the map with its digests, serve a
// package, run the downloader to idle and compare both the states passed and the files on disk.
// The real bsp and wad come from the source tree, so the installed map can also be loaded.
std::string sourceMapFile(const char* name) { return fileBytes(std::string(BV_SOURCE_DIR) + "/data/map/" + name); }

std::string digestOf(const std::string& bytes) {
    // A writable array, because mkstemp replaces the X's in place with the name it created.
    char path[] = "/tmp/bv_digest_XXXXXX";
    const int fd = ::mkstemp(path);
    ::close(fd);
    writeBytes(path, bytes);
    // 32 hex digits and the terminating zero.
    char digest[33] = {};
    md5File(digest, path);
    std::remove(path);
    return digest;
}

// Every path under the folder, relative to it.
std::set<std::string> treeOf(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        out.insert(std::filesystem::relative(entry.path(), folder).string());
    return out;
}

// Put in front of an archive it tests that the reader finds the zip behind other bytes; served
// alone it is a package with no archive.
const std::string packageStub = "MZ" + noiseBytes(4096, 9);  // the installer program before the archive
}  // namespace

// The folder part may use either slash and "./", but a ".." anywhere, a leading slash or a drive
// letter gives -1, even when the last part is a right name. That last part must match exactly,
// case included: "maps/bv_arena/bv_arena.bsp" counts, "bv_arena.BSP" does not.
TEST(MapPackageEntries, OnlyTheMapsOwnThreeNamesAtAnyDepth) {
    const struct {
        const char* name;
        int kind;
    } rows[] = {
        {"bv_arena.bsp", MAP_FILE_BSP},
        {"bv_arena.wad", MAP_FILE_WAD},
        {"bv_arena.bmp", MAP_FILE_BMP},
        {"maps/bv_arena/bv_arena.bsp", MAP_FILE_BSP},
        {"data\\map\\bv_arena.wad", MAP_FILE_WAD},
        {"./bv_arena.bmp", MAP_FILE_BMP},
        {"../bv_arena.bsp", -1},
        {"maps/../../bv_arena.bsp", -1},
        {"maps\\..\\bv_arena.wad", -1},
        {"/tmp/bv_arena.bsp", -1},
        {"\\bv_arena.bsp", -1},
        {"C:\\jeux\\bv_arena.bsp", -1},
        {"c:bv_arena.bsp", -1},
        {"setup.exe", -1},
        {"bv_arena.exe", -1},
        {"bv_arena.bsp.exe", -1},
        {"BV_ARENA.BSP", -1},
        {"bv_arena.BSP", -1},
        {"xbv_arena.bsp", -1},
        {"bv_arena.bsp/", -1},
        {"bv_ctf.bsp", -1},
        {"", -1},
    };
    for (const auto& r : rows) EXPECT_EQ(mapPackageEntryKind(r.name, "bv_arena"), r.kind) << r.name;
}

TEST(MapPackageEntries, FirstUsableEntryOfEachKindIsTakenUnderItsCap) {
    const std::string bytes = zipBytes({
        {"notes.txt", "a lire"},
        {"big/bv_arena.bmp", std::string(3000, 'x')},
        {"bv_arena.bmp", "petit"},
        {"a/bv_arena.bsp", "premier"},
        {"b/bv_arena.bsp", "second"},
    });
    zipReader_t zip;
    ASSERT_TRUE(zip.openMemory(bytes));
    mapPackageLimits_t limits;
    // Between the two thumbnails in size: 3000 bytes are over it, the 5 of "petit" are under. The
    // oversized one comes first, so it must not use up the thumbnail's place.
    limits.bytes[MAP_FILE_BMP] = 1000;
    mapPackage_t package;
    readMapPackage(zip, "bv_arena", package, limits);
    EXPECT_TRUE(package.found[MAP_FILE_BSP]);
    EXPECT_FALSE(package.found[MAP_FILE_WAD]);
    EXPECT_EQ(package.bytes[MAP_FILE_BSP], "premier");
    EXPECT_EQ(package.bytes[MAP_FILE_BMP], "petit");
    // notes.txt, the 3000-byte thumbnail and the second bsp.
    EXPECT_EQ(package.skipped.size(), 3u);
    zipReader_t notZip;
    EXPECT_FALSE(notZip.openMemory(noiseBytes(5000, 5)));
}

class MapDownload : public DownloadTest {
protected:
    // Read while the fixture is constructed, before SetUp changes the working folder.
    const std::string bsp = sourceMapFile("bv_arena.bsp");
    const std::string wad = sourceMapFile("bv_arena.wad");
    // Noise will do for the thumbnail, as the tests only compare its bytes.
    const std::string bmp = noiseBytes(2000, 6);

    // Digests cover the bsp and the wad only; the thumbnail has none. The entry's name must be the
    // one that fetch downloads.
    void listMap(const std::string& bspDigest, const std::string& wadDigest) {
        mediaEntry_t& m = e->mapList.entries[0];
        std::snprintf(m.name, sizeof m.name, "bv_arena");
        std::snprintf(m.bspMd5, sizeof m.bspMd5, "%s", bspDigest.c_str());
        std::snprintf(m.wadMd5, sizeof m.wadMd5, "%s", wadDigest.c_str());
        e->mapList.count = 1;
    }
    std::vector<int> fetch(const std::string& package) {
        http.serve("brennavolt/map150/bv_arena.exe", package);
        startMap("bv_arena");
        return runDownload();
    }
};

TEST_F(MapDownload, PackageWithTheThreeFilesInstallsThemAndTheMapLoads) {
    // Without this, a missing source file would put the marker text into the package, and the
    // comparisons below would still match.
    ASSERT_NE(bsp, "<missing>");
    listMap(digestOf(bsp), digestOf(wad));
    const auto states =
        fetch(zipBytes({{"bv_arena/bv_arena.bsp", bsp}, {"bv_arena/bv_arena.wad", wad}, {"bv_arena.bmp", bmp}}));
    EXPECT_EQ(states, (std::vector<int>{DL_CONNECT, DL_RECEIVE, DL_FINISH, DL_IDLE}));
    EXPECT_EQ(fileBytes("data/map/bv_arena.bsp"), bsp);
    EXPECT_EQ(fileBytes("data/map/bv_arena.wad"), wad);
    EXPECT_EQ(fileBytes("data/map/bv_arena.bmp"), bmp);
    EXPECT_EQ(treeOf("data/map"), (std::set<std::string>{"bv_arena.bsp", "bv_arena.wad", "bv_arena.bmp"}));

    // The joiner then loads the map from data/map.
    glTestContext gl;
    // The files are checked before this, so that part does not depend on a GL context.
    REQUIRE_GL(gl);
    EXPECT_NO_THROW(loadWorldMap(world, "bv_arena", 5));
    EXPECT_FALSE(world.faces.empty());
    // Unloaded here while the context is still alive; gl goes at the end of the test, but world is
    // global.
    world.unloadMap();
}

TEST_F(MapDownload, HostileEntriesAreSkippedAndOnlyTheThreeExactNamesInstalled) {
    // A file left in these shared folders by something else must not count as written by this
    // test.
    const bool outsideBefore = fileExists("/tmp/bv_arena.wad") || fileExists(dir.path() + "/../bv_arena.bsp");
    listMap("", "");  // a map list without digests: nothing to compare
    // Differs from the real files, so the content checks below also show that no refused entry was
    // installed under a right name.
    const std::string evil = "MZ" + noiseBytes(500, 7);
    const auto states = fetch(zipBytes(
        {
            {"../bv_arena.bsp", evil},
            {"/tmp/bv_arena.wad", evil},
            {"C:\\jeux\\bv_arena.bsp", evil},
            {"maps\\..\\..\\bv_arena.wad", evil},
            {"setup.exe", evil},
            {"autorun.inf", "open=setup.exe"},
            {"big/bv_arena.bmp", std::string(5u << 20, 'x')},  // over the thumbnail's cap
            {"maps/bv_arena.bsp", bsp},
            {"bv_arena.wad", wad},
            {"thumbs/bv_arena.bmp", bmp},
        },
        packageStub));
    EXPECT_EQ(states.back(), DL_IDLE);
    // The last state alone proves little: a failed download also ends in DL_IDLE, after DL_ERROR.
    EXPECT_EQ(std::count(states.begin(), states.end(), DL_ERROR), 0);
    EXPECT_EQ(fileBytes("data/map/bv_arena.bsp"), bsp);
    EXPECT_EQ(fileBytes("data/map/bv_arena.wad"), wad);
    EXPECT_EQ(fileBytes("data/map/bv_arena.bmp"), bmp);
    // Nothing else was written, here or outside.
    EXPECT_EQ(treeOf("."), (std::set<std::string>{"data", "data/map", "data/mp3", "data/map/bv_arena.bsp",
                                                 "data/map/bv_arena.wad", "data/map/bv_arena.bmp", "bv_arena.exe"}));
    if (!outsideBefore) {
        EXPECT_FALSE(fileExists("/tmp/bv_arena.wad"));
        EXPECT_FALSE(fileExists(dir.path() + "/../bv_arena.bsp"));
    }
}

// Each row is refused for a different reason, after the transfer itself has succeeded, which is
// why DL_FINISH comes before DL_ERROR. In the second row the bsp matches its digest and only the
// wad differs, yet neither is installed: a package goes in whole or not at all.
TEST_F(MapDownload, RefusedPackagesInstallNothingAndEndInTheErrorState) {
    const std::string good = zipBytes({{"bv_arena.bsp", bsp}, {"bv_arena.wad", wad}});
    const struct {
        const char* what;
        std::string package;
        // What the message box replies. In the first row the archive and digests are good, so only
        // this answer stops the install.
        int answer;
        bool digests;
    } rows[] = {
        {"declined", good, IDNO, true},
        {"a digest that differs", zipBytes({{"bv_arena.bsp", bsp}, {"bv_arena.wad", wad + "x"}}), IDYES, true},
        {"not an archive", packageStub, IDYES, false},
        {"none of the three", zipBytes({{"lisezmoi.txt", "rien"}, {"bv_ctf.bsp", bsp}}), IDYES, false},
    };
    for (const auto& r : rows) {
        // Always the digests of the good files, so the wad with an added "x" cannot match.
        listMap(r.digests ? digestOf(bsp) : "", r.digests ? digestOf(wad) : "");
        setMessageBoxAnswer(r.answer);
        const auto states = fetch(r.package);
        EXPECT_EQ(states, (std::vector<int>{DL_CONNECT, DL_RECEIVE, DL_FINISH, DL_ERROR, DL_IDLE})) << r.what;
        // data/map is not emptied between rows, so a file installed by one row would fail the
        // later ones too.
        EXPECT_TRUE(treeOf("data/map").empty()) << r.what;
    }
}
