// command_keys.h - the outfit rules of the command keys.
#pragma once

#include <vector>

struct outfitStep_t {
    int outfit = 0;
    bool special = false;  // one of the account's special outfits
};

// The next outfit: TERRO players step through 7..13, GIGN players through 0..6; past the last, the
// special outfits the account owns (numbers below 30, in order), then back to the first of the side.
outfitStep_t nextOutfit(int outfit, bool terro, const std::vector<int>& owned);

// Outfit numbers from 7 up are worn by TERRO (the special outfits too, when no player says otherwise).
bool outfitIsTerro(int outfit);
