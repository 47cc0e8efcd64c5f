// testbed_fixture.h - bv_testbed loaded once per test suite into a World, under a GL context.
#pragma once

#include <gtest/gtest.h>

#include "gl_test_context.h"
#include "map/gl_state.h"
#include "map/map_loading.h"
#include "map/world.h"

// Creates the GL context and then one World before a suite's first test, and frees them in reverse
// order after its last. The tests share that map, so a change made by one is seen by the next.
class OnTestbed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl = new glTestContext;
        // The failed context is kept because SetUp quotes its error when it skips.
        if (!gl->ok())
            return;
        applyFixedGlState();
        map = new World;
        loadWorldMap(*map, "bv_testbed", 0);
    }
    static void TearDownTestSuite()
    {
        delete map;
        map = nullptr;
        delete gl;
        gl = nullptr;
    }
    void SetUp() override
    {
        if (!map)
            GTEST_SKIP() << "no GL context: " << gl->error();
    }
    static inline glTestContext* gl = nullptr;
    static inline World* map = nullptr;
};
