// look_at.h - the view matrix of an eye looking at a point, as the fixed-function look-at builds it.
#pragma once

#include "core/math3d.h"

// Rows side, up and back (-forward) of the eye, then the eye moved to the origin. A target at the
// eye or straight along up gives zero rows, never a non-finite value.
mat4_t lookAtMatrix(const vec3_t& eye, const vec3_t& target, const vec3_t& up);
