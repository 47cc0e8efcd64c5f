// map_package.h - installing a downloaded map package: a ZIP archive (a self-extracting package
// reads as one) from which only the map's own three files are taken. Nothing in the package is
// ever run, and no entry is written under a name of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class zipReader_t;

// The files a package may give, in this order.
enum { MAP_FILE_BSP = 0, MAP_FILE_WAD = 1, MAP_FILE_BMP = 2, MAP_FILE_KINDS = 3 };
extern const char* const mapFileExtensions[MAP_FILE_KINDS];  // ".bsp", ".wad", ".bmp"

// The most an entry of each kind may hold, unpacked.
struct mapPackageLimits_t {
    uint64_t bytes[MAP_FILE_KINDS] = {uint64_t(64) << 20, uint64_t(64) << 20, uint64_t(4) << 20};
};

// The kind of file an entry gives for the map: its last folder component is exactly
// "<map>.bsp", "<map>.wad" or "<map>.bmp", at any folder depth, and its name is relative and
// never steps up ("..") nor names a drive; -1 for every other entry.
int mapPackageEntryKind(const std::string& entryName, const std::string& mapName);

// What a package holds for the map: the first usable entry of each kind, read whole.
struct mapPackage_t {
    bool found[MAP_FILE_KINDS] = {};
    std::string bytes[MAP_FILE_KINDS];
    std::vector<std::string> skipped;  // the names of the entries left out, with the reason
    bool any() const { return found[0] || found[1] || found[2]; }
};
void readMapPackage(zipReader_t& zip, const std::string& mapName, mapPackage_t& out,
                    const mapPackageLimits_t& limits = mapPackageLimits_t());

// The whole installation of the package file for the map into mapFolder:
// the archive is read, its map files are written into a fresh temporary folder inside
// mapFolder, each file checked against its digest when one is given (32 hexadecimal digits,
// index MAP_FILE_BSP and MAP_FILE_WAD; an empty digest is not checked), then confirm is asked
// and, when it agrees, the files are moved to "<mapFolder>/<map><ext>". The temporary folder is
// removed on every path. False, with the reason in why and nothing installed, when the package
// is not a readable archive, holds none of the three files, fails a digest, cannot be unpacked,
// or is declined.
struct mapInstall_t {
    std::string packagePath;
    std::string mapName;
    std::string mapFolder = "data/map";
    std::string digests[2];
    std::function<bool(const std::string& question)> confirm;
    mapPackageLimits_t limits;
};
bool installMapPackage(const mapInstall_t& install, std::string& why);
