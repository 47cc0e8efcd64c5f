// outfits.h - the 30 outfits a player can wear: model file, spine twist, display name and team.
#pragma once

constexpr int OUTFIT_COUNT = 30;
constexpr int OUTFIT_KEEPS_TEAM = -1;  // the special outfits leave the wearer's team as it was

struct outfitEntry_t {
    const char* file;  // under data/model/tenues/
    bool spineTwist;
    const char* name;
    int team;  // TEAM_GIGN, TEAM_TERRO or OUTFIT_KEEPS_TEAM
};

// Entry of outfit 0..29; any other number gives outfit 0's entry.
const outfitEntry_t& outfitEntry(int outfit);
// Display name of the outfit; outside 0..29 "Agent X".
const char* outfitName(int outfit);
// The outfit an announced number selects: taken as an unsigned byte, 30 or more becomes 0.
int checkedOutfit(int outfit);
