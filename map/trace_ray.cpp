// trace_ray.cpp - the starting state of a trace, slide step or sweep.
#include "map/trace_ray.h"

traceRecord_t makeTraceRecord(const vec3_t& start, const vec3_t& move, float nearest) {
    traceRecord_t record;
    record.start = start;
    record.move = move;
    record.length = vec3Length(move);
    record.direction = move;
    vec3Normalize(record.direction);  // a zero move keeps a zero direction
    record.nearest = nearest;
    return record;
}
