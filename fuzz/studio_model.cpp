// studio_model.cpp - fuzz target: reading an MDL file (its companions are the same bytes) and posing it.
#include <cstddef>
#include <cstdint>

#include "core/exceptions.h"
#include "graphics/studio_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<studioFile_t> files;
    try {
        files = readStudioFiles("fuzz.mdl", [&](const std::string&, std::vector<unsigned char>& out) {
            out.assign(data, data + size);
            return true;
        });
    } catch (const basic_exception&) {
        return 0;
    }
    static Model_MDL model;  // large: keep it off the stack
    model.attachFiles(files, (size & 1) != 0);
    int sequences = model.sequenceCount();
    for (int s = 0; s < sequences && s < 8; ++s) {
        model.currentSequence = s;
        model.currentFrame = float(s) * 0.75f;
        model.buildBoneTransforms();
        model.sequenceA = s;
        model.sequenceB = sequences - 1 - s;
        model.advanceFrame(0.37f, 0);
        model.advanceFrame(0.37f, 1);
        model.crouching = (s & 1) != 0;
        model.drawPlayer(0);
    }
    model.sequenceA = 1000;  // as a peer may send it
    model.drawPlayer(0);
    model.computeLightVectors();
    model.traceHitBoxes({-100, 0, 10}, {1, 0, 0});
    float point[3];
    model.getAttachmentOrigin(point, true);
    model.setShootSpeed(3);
    model.setReloadSpeed(2);
    return 0;
}
