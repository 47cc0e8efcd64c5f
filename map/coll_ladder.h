// coll_ladder.h - relations between whole-number boxes (the form of the BSP's leaf bounds), for ladders.
#pragma once

#include <cstdint>

// Relation codes, per axis and for whole boxes.
constexpr int BOXES_DISJOINT = 0;   // touching ends count as overlapping
constexpr int BOXES_EQUAL = 1;
constexpr int BOX_A_IN_B = 2;
constexpr int BOX_B_IN_A = 4;
constexpr int BOXES_OVERLAP = 8;

// One axis; the caller has already excluded B lying entirely above A.
int classifyRanges(float aLow, float aHigh, float bLow, float bHigh);

// Two boxes A and B (in this argument order): 0 when disjoint on some axis, the common code when every
// axis agrees, otherwise 8.
int classifyShortBoxes(const int16_t bMins[3], const int16_t aMaxs[3], const int16_t aMins[3], const int16_t bMaxs[3]);
