// world.cpp - the World's life: construction, unloading the map and the texture lookup.
#include "map/world.h"

World world;

World::World() {
    buildPlayerShape(0, 0);
    buildPlayerShape(0, 1);
    buildPlayerShape(1, 0);
    buildPlayerShape(1, 1);
}

World::~World() {
    unloadMap();
    releaseCollision();
    closeWadFiles(wadFiles);
    // The sky display list belongs to a context that may be gone at exit: it is not deleted here.
}

void World::unloadMap() {
    textureBuckets.clear();
    faces.clear();
    textures.clear();
    visibleFaceBits.reset();
    bsp.reset();
    for (auto& sky : skyTextures) sky.reset();
    visibleLeaves.clear();
    visibleFaceCount = 0;
}

int World::findTexture(const char* name) const {
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i]->name == name) return int(i);
    return -1;
}

