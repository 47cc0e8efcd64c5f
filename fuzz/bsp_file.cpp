// bsp_file.cpp - libFuzzer target: BSP bytes through the reader, the entity parser and the visibility rows.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/config.h"
#include "core/exceptions.h"
#include "map/bsp_file.h"
#include "map/world.h"

// Texture uploads read the configured colour depth (and linking it here keeps the
// configuration in the program whatever the order of the libraries).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    globalConfig.colorBits = 32;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* w = new World;  // one World for every input: its constructor runs once
    try {
        w->bsp = std::make_unique<bsp_file_t>(data, size);
        w->buildVisibleLeaves();
        // The leaf search walks the checked node tree.
        for (const bspVertex_t& v : w->bsp->vertexes) (void)w->leafAt(vec3_t(v.x, v.y, v.z));
        for (const bspEntity_t& e : w->bsp->entities) (void)getEntityValue(e, "classname");
    } catch (const basic_exception&) {
    }
    w->bsp.reset();
    w->visibleLeaves.clear();
    return 0;
}
