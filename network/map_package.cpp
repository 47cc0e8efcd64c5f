// map_package.cpp - choosing the map's files in a package and installing them.
#include "network/map_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/data_files.h"
#include "network/file_digest.h"
#include "platform/zip_reader.h"

// Picks a map's files out of a ZIP package and puts them into the map folder in stages.
// installMapPackage opens the archive and hands it to readMapPackage, which walks the entries and
// lets mapPackageEntryKind decide by name what each one is. The resulting kind number then indexes
// the extension, the size cap, the unpacked bytes and the staged path alike. Accepted bytes go to
// a temporary folder, where the digests are checked and the player is asked, and only then are
// they renamed to their final names.
const char* const mapFileExtensions[MAP_FILE_KINDS] = {".bsp", ".wad", ".bmp"};

int mapPackageEntryKind(const std::string& entryName, const std::string& mapName) {
    if (entryName.empty() || mapName.empty()) return -1;
    if (entryName[0] == '/' || entryName[0] == '\\') return -1;                                   // absolute
    if (entryName.size() >= 2 && entryName[1] == ':' && std::isalpha((unsigned char)entryName[0])) return -1;  // drive
    std::string last;
    size_t start = 0;
    for (;;) {
        const size_t end = entryName.find_first_of("/\\", start);
        // Each folder component passes through last, so ".." is refused at any depth, and after
        // the loop last holds the file name: "maps/dust.bsp" gives "maps", then "dust.bsp".
        // Backslash separates as slash does, so "a\..\b" is caught too.
        last = entryName.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (last == "..") return -1;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (int kind = 0; kind < MAP_FILE_KINDS; ++kind)
        if (last == mapName + mapFileExtensions[kind]) return kind;
    return -1;
}

void readMapPackage(zipReader_t& zip, const std::string& mapName, mapPackage_t& out,
                    const mapPackageLimits_t& limits) {
    out = mapPackage_t();
    for (bool more = zip.first(); more; more = zip.next()) {
        if (zip.folder()) continue;
        const int kind = mapPackageEntryKind(zip.name(), mapName);
        const char* reason = nullptr;
        // The order of the tests matters: a kind already found is refused before read() is
        // reached, so a second copy cannot replace the first one's bytes. The cap is tested on
        // size() before unpacking and is given to read() as well.
        if (kind < 0) reason = "not one of the map's files";
        else if (out.found[kind]) reason = "a second copy";
        else if (zip.encrypted()) reason = "encrypted";
        else if (zip.size() > limits.bytes[kind]) reason = "larger than the cap";
        else if (!zip.read(limits.bytes[kind], out.bytes[kind])) reason = "damaged or larger than the cap";
        if (reason) {
            out.skipped.push_back(zip.name() + ": " + reason);
            continue;
        }
        // Set only after a successful read, so a damaged or oversized copy leaves the kind open
        // for a later entry.
        out.found[kind] = true;
    }
}

namespace {
bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && written;
}

bool sameDigest(const char* a, const std::string& b) {
    // A digest of any other length never matches, and the test keeps the loop within b. Letter
    // case is ignored below.
    if (b.size() != 32) return false;
    for (size_t i = 0; i < 32; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// The temporary folder and what was written into it, removed when it goes.
struct stagingFolder_t {
    std::string path;
    std::vector<std::string> files;
    ~stagingFolder_t() {
        // Files go before the folder because rmdir removes only an empty one. After an
        // installation the staged names no longer exist, so these removals find nothing and the
        // folder still goes.
        for (const std::string& f : files) std::remove(f.c_str());
        if (!path.empty()) ::rmdir(path.c_str());
    }
};
}  // namespace

bool installMapPackage(const mapInstall_t& install, std::string& why) {
    const std::string& map = install.mapName;
    if (dataPath(DATA_MAP_BSP, map).empty()) {
        why = "the map's name is not a plain file name";
        return false;
    }
    zipReader_t zip;
    if (!zip.openFile(install.packagePath)) {
        why = install.packagePath + " is not a readable ZIP archive";
        return false;
    }
    mapPackage_t package;
    readMapPackage(zip, map, package, install.limits);
    if (!package.any()) {
        why = install.packagePath + " holds none of " + map + ".bsp, " + map + ".wad, " + map + ".bmp";
        return false;
    }
    stagingFolder_t staging;
    std::string pattern = install.mapFolder + "/.install-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, which is why the path is taken from pattern
    // afterwards. staging.path stays empty until this succeeds, so the destructor has no folder to
    // remove on failure.
    if (!::mkdtemp(pattern.data())) {
        why = "no temporary folder could be made in " + install.mapFolder;
        return false;
    }
    staging.path = pattern;
    std::string staged[MAP_FILE_KINDS];
    for (int kind = 0; kind < MAP_FILE_KINDS; ++kind) {
        if (!package.found[kind]) continue;
        staged[kind] = staging.path + "/" + map + mapFileExtensions[kind];
        // Listed before the write, so that a partly written file is removed too.
        staging.files.push_back(staged[kind]);
        if (!writeFile(staged[kind], package.bytes[kind])) {
            why = "could not write " + staged[kind];
            return false;
        }
        package.bytes[kind].clear();
    }
    // Only these two kinds have a digest slot. The digest is taken from the staged file, so it
    // covers what was written to disk and not just what was unpacked in memory.
    for (int kind : {MAP_FILE_BSP, MAP_FILE_WAD}) {
        const std::string& digest = install.digests[kind];
        if (!package.found[kind] || digest.empty()) continue;
        char actual[33] = {};
        if (!md5File(actual, staged[kind].c_str()) || !sameDigest(actual, digest)) {
            why = map + mapFileExtensions[kind] + " does not match the map list's digest";
            return false;
        }
    }
    const std::string question = "Installer la map " + map + " du fichier " + install.packagePath + " ?";
    // A missing confirm counts as a refusal. No final name has been touched yet.
    if (!install.confirm || !install.confirm(question)) {
        why = "the player declined the installation";
        return false;
    }
    for (int kind = 0; kind < MAP_FILE_KINDS; ++kind) {
        if (!package.found[kind]) continue;
        const std::string target = install.mapFolder + "/" + map + mapFileExtensions[kind];
        if (std::rename(staged[kind].c_str(), target.c_str()) != 0) {
            why = "could not move " + staged[kind] + " to " + target;
            return false;
        }
    }
    return true;
}
