// trace_ray.h - rayHit_t, the answer of a trace or a sphere sweep, and traceRecord_t, the state of one query.
#pragma once

#include <cstdint>

#include "core/math3d.h"

// What a shot trace or a sphere sweep met.
struct rayHit_t {
    vec3_t point;
    vec3_t normal;
    uint8_t hit = 0;     // a face was hit
    uint8_t hitSky = 0;  // the face hit has the texture "sky"
    float distance = 0;
};

// The diagonal of the largest map cube (8192 * sqrt(3)): nothing farther is recorded by a trace.
constexpr float TRACE_REACH = 14188.96f;

// The state of one trace, slide step or sweep, kept on the caller's stack.
struct traceRecord_t {
    vec3_t start;      // segment start or sphere centre
    vec3_t move;       // the segment, or the sphere's motion
    vec3_t direction;  // move as a unit vector (zero for no motion)
    vec3_t hitNormal;  // oriented normal of the nearest face found
    float length = 0;  // |move|
    uint8_t hitSky = 0;
    uint8_t found = 0;       // a face has been recorded
    float nearest = -1;      // TRACE_REACH for the traces, -1 for the slide and the sweep
    vec3_t hitPoint;         // contact point of the nearest face
};

// A record for the motion from start by move, with nothing found yet.
traceRecord_t makeTraceRecord(const vec3_t& start, const vec3_t& move, float nearest);
