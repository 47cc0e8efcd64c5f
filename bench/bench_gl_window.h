// bench_gl_window.h - the benchmarks draw into the tests' hidden GL window (needs a display).
#pragma once

#include <cstdio>
#include <cstdlib>

#include "gl_test_context.h"
#include "graphics/font_files.h"

// A hidden window with a current context; a benchmark without one cannot run, so it exits.
struct benchGlWindow_t {
    glTestContext context;
    benchGlWindow_t(int width, int height) : context(width, height) {
        if (!context.ok()) {
            std::fprintf(stderr, "no GL context: %s\n", context.error().c_str());
            std::exit(1);
        }
    }
};
