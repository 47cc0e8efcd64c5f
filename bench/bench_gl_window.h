// bench_gl_window.h - the benchmarks draw into the tests' hidden GL window (needs a display).
#pragma once

#include "../tests/support/gl_test_context.cpp"  // NOLINT: one window helper for tests and benches
#include "../tests/graphics/font_files.h"
