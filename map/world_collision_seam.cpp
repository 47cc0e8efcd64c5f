// world_collision_seam.cpp - the collision steps of the map load, empty until the collision code lands.
#include "map/world.h"

void World::buildPlayerShape(int, int) {}
void World::buildFaceHulls() {}
void World::buildCollisionGrid() {}
void World::releaseCollision() {}
void releaseFaceHulls(mapFace_t&) {}
