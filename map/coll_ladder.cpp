// coll_ladder.cpp - whole-number box relations and the ladder test of the World.
#include "map/coll_ladder.h"

#include "map/world.h"

// Compares boxes axis by axis and uses the result to tell whether a player is at a ladder.
// touchesLadder builds a whole-number box around the position and one for each ladder model,
// classifyShortBoxes gets a code per axis through classifyRanges and merges the three, and the
// first result other than disjoint ends the search.
int classifyRanges(float aLow, float aHigh, float bLow, float bHigh)
{
    if (bHigh < aLow)
        return BOXES_DISJOINT;
    if (aLow == bLow && bHigh == aHigh)
        return BOXES_EQUAL;
    // Equal ranges would pass this test and the next one too, so equality has to be ruled out
    // first.
    if (aLow >= bLow && bHigh >= aHigh)
        return BOX_A_IN_B;
    if (aLow <= bLow && bHigh <= aHigh)
        return BOX_B_IN_A;
    return BOXES_OVERLAP;
}

int classifyShortBoxes(const int16_t bMins[3], const int16_t aMaxs[3], const int16_t aMins[3], const int16_t bMaxs[3])
{
    int codes[3];
    for (int axis = 0; axis < 3; ++axis)
        codes[axis] = bMins[axis] > aMaxs[axis] ? BOXES_DISJOINT
                                                : classifyRanges(aMins[axis], aMaxs[axis], bMins[axis], bMaxs[axis]);
    if (codes[0] == BOXES_DISJOINT && codes[1] == BOXES_DISJOINT && codes[2] == BOXES_DISJOINT)
        return BOXES_DISJOINT;
    // Each code is a single bit, so the result is non-zero only when all three axes agree. Codes
    // 1, 2 and 2 give 0 and end as BOXES_OVERLAP, although A lies within B.
    const int common = codes[0] & codes[1] & codes[2];
    if (common != 0)
        return common;
    return codes[0] != 0 && codes[1] != 0 && codes[2] != 0 ? BOXES_OVERLAP : BOXES_DISJOINT;
}

bool World::touchesLadder(float x, float y, float z) const
{
    if (ladderModels.empty() || !bsp)
        return false;
    const float position[3] = {x, y, z};
    int16_t playerMins[3], playerMaxs[3];
    for (int axis = 0; axis < 3; ++axis) {
        playerMins[axis] = truncateToShort(position[axis] - 30);
        playerMaxs[axis] = truncateToShort(position[axis] + 30);
    }
    for (int model : ladderModels) {
        // The model number comes from the map's entity text: one the file does not hold is no ladder.
        if (model < 0 || size_t(model) >= bsp->models.size())
            continue;
        const bspModel_t& m = bsp->models[size_t(model)];
        int16_t ladderMins[3], ladderMaxs[3];
        for (int axis = 0; axis < 3; ++axis) {
            ladderMins[axis] = truncateToShort(m.mins[axis] + m.origin[axis]);
            ladderMaxs[axis] = truncateToShort(m.maxs[axis] + m.origin[axis]);
        }
        // The player is box A and the ladder box B. At x = 100 the player spans 70 to 130, so a
        // ladder starting at 130 still counts as touched on that axis.
        if (classifyShortBoxes(ladderMins, playerMaxs, playerMins, ladderMaxs) != BOXES_DISJOINT)
            return true;
    }
    return false;
}
