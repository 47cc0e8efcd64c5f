// map_loading.cpp - the route that loads a named map into the World.
#include "map/map_loading.h"

#include <cstring>
#include <string>

#include "core/exceptions.h"
#include "map/world.h"

// Builds both paths of a map from its bare name and opens the archive first, so that wadFiles is
// filled by the time loadMap runs.
bool isPlainMapName(const char* name) {
    return name && name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strchr(name, ':') == nullptr && std::strstr(name, "..") == nullptr;
}

void loadWorldMap(World& w, const char* name, int gamma) {
    // Checked before any path is made, so a refused name leaves the world untouched.
    if (!isPlainMapName(name)) throw basic_exception("map name refused: not a plain file name");
    const std::string base = std::string("data/map/") + name;
    openWadFile((base + ".wad").c_str(), w.wadFiles);
    w.loadMap((base + ".bsp").c_str(), gamma);
}
