// map_loading.h - loading a map by name: its WAD archive, its BSP file, then the gamma.
#pragma once

class World;

// Opens "data/map/<name>.wad" into the world's archives, loads "data/map/<name>.bsp" and
// applies the gamma level to its lightmaps. Throws basic_exception (a name that is not a
// plain file name, or a bad file), out_of_memory or the standard exception of an OpenGL
// upload; the world is then left without a map. Needs a current OpenGL context.
void loadWorldMap(World& world, const char* name, int gamma);

// Whether a map name can be used as a file name under data/map (no path, no "..").
bool isPlainMapName(const char* name);
