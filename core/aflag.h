// aflag.h - AFlag: a capture-the-flag flag or base, with its model and its three sounds.
#pragma once

#include "core/engine_seams.h"
#include "core/math3d.h"
#include "graphics/studio_model.h"

class AFlag {
public:
    int carrier = 0;      // id of the carrying player, 0 = none
    vec3_t position;      // where it is drawn
    vec3_t home;          // its place on the map
    int team = 0;         // TEAM_GIGN or TEAM_TERRO
    int sequence = 0;
    double animSpeed = 1.0;  // time step in seconds of the next animation call
    float spin = 0;          // turn about the vertical axis, degrees
    Model_MDL model;
    snSound returnSound, takeSound, scoreSound;

    AFlag() = default;
    virtual ~AFlag() = default;
};
