// data_tree.cpp - scanDataTree: the maps of a data tree and the sky names they use.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/data_files.h"
#include "core/exceptions.h"
#include "map/bsp_file.h"
#include "platform/paths.h"

// Lists the .bsp maps of a data tree, sorted, then parses each one to collect the distinct
// "skyname" values of its first entity, sorted too. A map whose reading throws basic_exception
// stays in the map list but adds no sky; its path and the reason go to errors when the caller gave
// a vector.
dataTreeFacts_t scanDataTree(const std::string& dataDir, std::vector<std::string>* errors) {
    namespace fs = std::filesystem;
    dataTreeFacts_t facts;
    std::error_code ec;
    // A folder that cannot be opened is reported through ec rather than thrown, and the result
    // then has no maps.
    fs::directory_iterator it(underDataDir(dataDir, DATA_MAP_FOLDER), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".bsp") continue;
        std::string name = p.stem().string();
        if (dataPath(DATA_MAP_BSP, name).empty()) continue;  // not a plain name
        facts.maps.push_back(name);
    }
    // Directory order is unspecified, so sorting here also fixes the order of the error lines.
    std::sort(facts.maps.begin(), facts.maps.end());
    for (const std::string& map : facts.maps) {
        std::string bytes;
        std::string path = underDataDir(dataDir, dataPath(DATA_MAP_BSP, map));
        try {
            if (!readWholeFile(path, bytes)) throw basic_exception("cannot be read");
            bsp_file_t bsp(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            std::string sky = bsp.entities.empty() ? "" : getEntityValue(bsp.entities[0], "skyname");
            if (skyFacePath(sky, 0).empty()) throw basic_exception("sky name is not a plain file name");
            if (std::find(facts.skies.begin(), facts.skies.end(), sky) == facts.skies.end())
                facts.skies.push_back(sky);
        } catch (const basic_exception& e) {
            if (errors) errors->push_back(path + ": " + e.what());
        }
    }
    std::sort(facts.skies.begin(), facts.skies.end());
    return facts;
}
