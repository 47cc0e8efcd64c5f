// player_join.cpp - a player's record made when it enters the session and removed when it leaves.
// Runs on the session's dispatch thread: nothing here poses a model or calls OpenGL.
#include "network/player_join.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "core/engine_flags.h"
#include "network/engine_web_service.h"
#include "core/player_array.h"
#include "core/player_lookup.h"
#include "graphics/chat_box.h"
#include "map/phys_env.h"

namespace {

// Adds a player's record to the engine when its id enters the session and takes it out when that
// id leaves. onCreatePlayer appends the record and fills it, then treats the local player and a
// remote one differently: the local one gets its own outfit, the local index and the online game
// registration, a remote one a fixed first look and pose. onDestroyPlayer finds the record by the
// same id and detaches it from the queues and the array before freeing it. The local index and the
// camera's target are put right last.
constexpr int OUTFIT_OPERATOR = 15;
constexpr int RELOAD_SOUND_SLOT = 10;
constexpr int DEATH_SOUND_SLOT = 11;
constexpr int JOIN_SOUND_SLOT = 19;
constexpr int LEAVE_SOUND_SLOT = 18;

void copyName(char (&to)[52], const char* from) {
    // A longer name is cut to 51 characters plus the NUL, and a null one becomes empty.
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

int localOutfit(Engine& e) {
    // Operator mode wins over a tournament, and a tournament counts only with both its key and its
    // round set. Only the last case also stores the outfit through setAccountOutfit, so this is
    // more than a query.
    if (e.operatorMode) return OUTFIT_OPERATOR;
    if (e.tournamentKey != 0 && e.tournamentRound != 0) return accountCamp(e);
    setAccountOutfit(e, e.config.outfitGign);
    return e.config.outfitGign;
}

// The remote record as it shows until its first state: outfit 0, GIGN, weapon 0, the reference pose.
void wearFirstOutfit(Engine& e, Aplayer& p) {
    p.outfit = 0;
    p.bodyModel = e.outfitModels[0];
    for (Model_MDL* m : {&p.bodyModel, &p.weaponModel, &p.viewModel}) m->frameA = m->frameB = 0;
    p.bodyModel.useHandMatrix = 0;
    p.team = 0;
}

void placeRemoteRecord(Aplayer& p) {
    p.angles[0] = 0;
    p.angles[1] = -43.0f;
    p.angles[2] = 0;
    p.velocity = vec3_t();
    p.bodyModel.headPitch = 49.2f;
    p.animStep = 1.0f;
    p.moveDirection = 1.0f;
    const int pose[4] = {15, 0, 24, 18};  // frame A, sequence A, frame B, sequence B
    std::memcpy(p.referencePose, pose, sizeof pose);
    advancePlayerAnimationState(p, 0.1f);
}

}  // namespace

bool onCreatePlayer(Engine& e, const char* name, uint32_t dpnid) {
    Aplayer* p = new (std::nothrow) Aplayer;
    if (!p) return false;
    // Taken before the array grows: with 3 players the new record gets index 3 and the array is
    // resized to 4.
    const int index = int(e.players.size());
    try {
        resizePlayers(e.players, index + 1, p);
    } catch (const std::bad_alloc&) {
        // The array did not take the record, so it is still owned here. Together with the nothrow
        // new above, running out of memory ends in false and not in an exception.
        delete p;
        return false;
    }
    const bool local = dpnid == e.localDpnid;
    p->dpnid = dpnid;
    p->outfit = p->weapon = p->pendingOutfit = p->pendingWeapon = 0;
    p->dead = true;
    p->reloading = false;
    std::snprintf(p->legsAnim, sizeof p->legsAnim, "idle1");
    std::snprintf(p->bodyAnim, sizeof p->bodyAnim, "aim");
    p->lastLegsAnim[0] = 0;
    std::snprintf(p->lastBodyAnim, sizeof p->lastBodyAnim, "jump");
    copyName(p->name, name);
    p->createVehicleAndParticles();
    p->inVehicle = false;

    if (local)
        p->setOutfit(localOutfit(e), e.outfitModels);
    else
        wearFirstOutfit(e, *p);
    const Model_MDL& weapon = p->selectWeapon(0, e.weaponModels);
    (void)weapon;
    p->fireSound = soundOfSlot(p->weaponModel.soundSlot);
    p->reloadSound = soundOfSlot(RELOAD_SOUND_SLOT);
    p->deathSound = soundOfSlot(DEATH_SOUND_SLOT);
    p->isLocal = local;
    if (local) {
        // Set before cycleWeapon, which is given no player and has to go by what the engine holds.
        e.localIndex = index;
        e.cycleWeapon(1);
    }
    if (p->physEnv) p->physEnv->setTexture(e.vehicleTexture);
    p->ready = true;

    if (e.mainChatBox) {
        char line[256];
        std::snprintf(line, sizeof line, "%s entre dans le jeu", p->name);
        e.mainChatBox->addLine(line, CCHAT_WHITE);
    }
    if (local) {
        e.localFrags = 0;
        e.leaveRequested = false;
        // The game is registered and joined online only outside debug and LAN mode. A host still
        // gets its screen state in either case.
        const bool online = !e.config.debug && !e.lanMode;
        if (e.isHost) {
            if (online) {
                registerHostedGame(e);
                joinRegisteredGame(e);  // the host takes part in its own game too
            }
            e.screenState = 51;
        } else if (online) {
            joinRegisteredGame(e);
        }
    } else {
        placeRemoteRecord(*p);
    }
    e.respawnPlayer(index);
    playSoundSlotAt(JOIN_SOUND_SLOT, vec3_t());
    // Comes after the respawn above, so in a duel the local player's kill is the last word on its
    // state.
    if (local && e.modeDuel) e.killLocalPlayer();
    return true;
}

bool onDestroyPlayer(Engine& e, const char* name, uint32_t dpnid) {
    const int index = indexOfPlayer(e, dpnid);
    if (index >= 0) {
        Aplayer* p = e.players[size_t(index)];
        const Aplayer* me = e.localPlayer();
        if (e.mainChatBox) {
            char line[256];
            // The name comes from the caller and not from the record, so its length is not bounded
            // here; snprintf cuts the line at 255 characters.
            std::snprintf(line, sizeof line, "%s quitte le jeu", name ? name : "");
            e.mainChatBox->addLine(line, me && me->team == p->team ? CCHAT_GREEN : CCHAT_RED);
        }
        playSoundSlotAt(LEAVE_SOUND_SLOT, vec3_t());
        // The queues are keyed by the record's address. They must go before the delete, or a later
        // record allocated at the same address would inherit them.
        e.remoteQueues.erase(p);
        removePlayerAt(e.players, index);
        delete p;
        // Records after the removed one move down by one: if the local player is at 3 and player 1
        // leaves, it is now at 2. A departure from a higher index changes nothing.
        if (index < e.localIndex) --e.localIndex;
        // Chosen once the record is gone, so that the camera never follows the player that left.
        if (e.followDpnid == dpnid) e.followDpnid = e.pickFollowTarget();
    }
    // Runs even when no record was found for the id.
    returnCarriedFlagHome(dpnid);
    return index >= 0;
}
