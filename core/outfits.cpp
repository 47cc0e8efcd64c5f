// outfits.cpp - the outfit table and its checked look-ups.
#include "core/outfits.h"

#include "core/teams.h"

namespace {
// Keeps the outfits in one constant table, from which the entry and name look-ups read. An
// outfit's number is its row, so the order carries meaning: rows 0 to 6 belong to TEAM_GIGN, 7 to
// 13 to TEAM_TERRO, and 14 to 29 keep the wearer's team. Moving a row changes what an existing
// number selects.
const outfitEntry_t outfitTable[OUTFIT_COUNT] = {
    {"equipe1/agtx.mdl", false, "Agent X", TEAM_GIGN},
    {"equipe1/assassin.mdl", false, "Assassin", TEAM_GIGN},
    {"equipe1/bundeswehr.mdl", true, "Bundeswehr", TEAM_GIGN},
    {"equipe1/forest.mdl", false, "Forest", TEAM_GIGN},
    {"equipe1/gipn.mdl", true, "Agent GIPN", TEAM_GIGN},
    {"equipe1/mossad.mdl", true, "mossad", TEAM_GIGN},
    {"equipe1/sgtjones.mdl", false, "Sergent Jones", TEAM_GIGN},
    {"equipe2/anarchiste.mdl", true, "Anarchiste", TEAM_TERRO},
    {"equipe2/garde_chien.mdl", false, "Garde Chien", TEAM_TERRO},
    {"equipe2/genesis.mdl", true, "Genesis", TEAM_TERRO},
    {"equipe2/guerillera.mdl", true, "Guerillera", TEAM_TERRO},
    {"equipe2/guerillero.mdl", true, "Guerillero", TEAM_TERRO},
    {"equipe2/kaillera.mdl", false, "Kaillera", TEAM_TERRO},
    {"equipe2/wolfgang.mdl", false, "WolfGang", TEAM_TERRO},
    {"special/ratman.mdl", false, "Tricheur", OUTFIT_KEEPS_TEAM},
    {"special/operateur.mdl", true, "Operateur", OUTFIT_KEEPS_TEAM},
    {"special/splintercell.mdl", true, "SplinterCell", OUTFIT_KEEPS_TEAM},
    {"special/scream.mdl", true, "Scream", OUTFIT_KEEPS_TEAM},
    {"special/papa_noel.mdl", true, "Pere Noel", OUTFIT_KEEPS_TEAM},
    {"special/neo.mdl", true, "Neo", OUTFIT_KEEPS_TEAM},
    {"special/halo.mdl", true, "Halo", OUTFIT_KEEPS_TEAM},
    {"special/gundam.mdl", true, "Big Boss", OUTFIT_KEEPS_TEAM},
    {"special/teal_c.mdl", false, "Teal'C", OUTFIT_KEEPS_TEAM},
    {"special/staff.mdl", true, "Staff Member", OUTFIT_KEEPS_TEAM},
    {"special/exo.mdl", true, "Exo", OUTFIT_KEEPS_TEAM},
    {"special/slipknot.mdl", true, "Slipknot", OUTFIT_KEEPS_TEAM},
    {"special/mafieux.mdl", true, "Mafieux", OUTFIT_KEEPS_TEAM},
    {"special/sarah.mdl", true, "Sarah", OUTFIT_KEEPS_TEAM},
    {"special/gopnik.mdl", true, "Gopnik", OUTFIT_KEEPS_TEAM},
    {"special/jason.mdl", true, "Jason", OUTFIT_KEEPS_TEAM},
};
}  // namespace

const outfitEntry_t& outfitEntry(int outfit) {
    // Both bounds are tested because the number is signed. The reference points into the constant
    // table, so it stays valid for the whole run and needs no null check.
    return outfitTable[outfit >= 0 && outfit < OUTFIT_COUNT ? outfit : 0];
}

const char* outfitName(int outfit) { return outfitEntry(outfit).name; }

int checkedOutfit(int outfit) {
    // The cast keeps the low eight bits, so -1 becomes 255 and then 0, while 257 becomes 1.
    // outfitEntry does not wrap: it gives row 0 for 257.
    const int byte = static_cast<unsigned char>(outfit);
    return byte < OUTFIT_COUNT ? byte : 0;
}
