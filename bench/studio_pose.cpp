// studio_pose.cpp - benchmark: posing 32 players (body and held weapon) in one frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/studio_model.h"

namespace {

// Times the posing of 32 bodies and their held weapons, with models attached straight from disk
// and no GL window opened. Each body is advanced in both animation slots and drawn with mode 0,
// then its handMatrix goes to the weapon of the same index, which is drawn last. That order gives
// the weapon the matrix of the current frame and not of the one before.
Model_MDL loadWithoutTextures(const char* path, bool twist) {
    Model_MDL m;
    std::string p = std::string(BV_SOURCE_DIR) + "/" + path;
    m.attachFiles(readStudioFiles(p, readStudioFileFromDisk), twist);
    return m;
}

}  // namespace

static void BM_PoseThirtyTwoPlayers(benchmark::State& state) {
    Model_MDL body = loadWithoutTextures("data/model/tenues/equipe1/gipn.mdl", true);
    Model_MDL weapon = loadWithoutTextures("data/weapons/ext/p_AK-47.mdl", false);
    weapon.useHandMatrix = 1;
    std::vector<Model_MDL> bodies(32, body), weapons(32, weapon);
    for (int i = 0; i < 32; ++i) {
        // Even indices crouch-run and odd ones run, so both leg sequences are measured.
        bodies[size_t(i)].setSequence(i % 2 ? "run" : "crouchrun", 0);
        bodies[size_t(i)].setSequence("ref_aim_rifle", 1);
        bodies[size_t(i)].crouching = i % 2 == 0;
        bodies[size_t(i)].angles[1] = float(i * 11);
    }
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) {
            Model_MDL& b = bodies[size_t(i)];
            Model_MDL& w = weapons[size_t(i)];
            b.advanceFrame(0.016f, 0);
            b.advanceFrame(0.016f, 1);
            b.drawPlayer(0);
            std::copy(&b.handMatrix[0][0], &b.handMatrix[0][0] + 12, &w.handMatrix[0][0]);
            w.drawPlayer(0);
        }
        benchmark::DoNotOptimize(bodies[0].boneTransforms[5][0][3]);
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_PoseThirtyTwoPlayers);
