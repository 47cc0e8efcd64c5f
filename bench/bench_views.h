// bench_views.h - the camera of each map that the drawing benchmarks share.
#pragma once

#include "map/map_test_helpers.h"

inline const mapView_t benchViews[] = {
    {"bv_arena", {-600, -300, 100}, {600, 300, 0}},
    {"bv_ctf", {-850, 0, 100}, {1000, 0, 100}},
    {"bv_testbed", {500, 900, 100}, {0, 900, 60}},
};
