// coll_world.h - the player's box moving through the loaded map and the other players: the calls the frame
// makes each frame (collide, push out) and the controls' room test before standing up.
#pragma once

#include <span>

#include "core/math3d.h"
#include "map/coll_move.h"

class World;
struct mapFace_t;

// The face's points, read from vertexArray; empty for fewer than three vertices or a range the array does
// not hold.
polygon_t faceToPolygon(const mapFace_t& face);

// Moves the box (BOX_STANDING or BOX_CROUCHING; anything else counts as standing) from start toward
// target through the map hulls of the target's grid cell and the hulls of the listed players, sliding
// along what it hits (up to three sweeps). target receives the corrected position. The flags are cleared,
// then set by the first two sweeps. Allocates nothing once its pool is warm.
bool collideWithBoxes(bool& hitCeiling, bool& stepped, World& world, int boxIndex, bool& onGround,
                      std::span<const playerBox_t> players, const vec3_t& start, vec3_t& target);

// Whether the point lies inside a standing hull of a map face of its cell or of a listed player.
bool inBoxes(World& world, std::span<const playerBox_t> players, const vec3_t& point);

// The point pushed out of the map-face hulls of its cell (the standing box once per call, the crouching
// box up to ten times); written to out, which is returned.
vec3_t& getOutCollBox(World& world, vec3_t& out, int boxIndex, const vec3_t& point);
