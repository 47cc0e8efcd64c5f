// spawns.h - a spawn point drawn from the map's lists.
#pragma once

#include "core/math3d.h"

class World;

// The free-for-all list when freeForAll is set and the map has one, else the GIGN or TERRO list;
// (0, 0, 0) when the list is empty. The entry is drawn from the C-library range.
void pickSpawnPoint(World& world, vec3_t& out, bool gign, bool freeForAll);
