// command_keys.cpp - Engine::handleCommandKeys: the keys of every frame, in the menus and in the game,
// that are not movement or weapons: next outfit, team change, the chat-server display, the scoreboard,
// the music switch and the next track; then the text entry on the screens that type.
#include "core/command_keys.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/music_player.h"
#include "core/outfits.h"
#include "core/player_controls.h"
#include "core/teams.h"
#include "graphics/chat_box.h"
#include "graphics/particles.h"
#include "graphics/score_board.h"
#include "network/downloader.h"

namespace {
// Acts on the command keys pressed in a frame, one function per key. Both outfit keys take
// playersLock first and the account's lock inside it; keep that order, since taking them the other
// way round elsewhere could deadlock. They store the new outfit in the account and then dress the
// local player if there is one, so they also work without a player. The music keys get their track
// through currentTrackEntry, which brings the index into range.
constexpr int OUTFIT_LIMIT = 30;  // outfit numbers are 0..29
constexpr int FIRST_TERRO_OUTFIT = 7;
}  // namespace

// With 20 and 25 owned, a GIGN player at 6 tries 7, which is not below the bound, so the search
// finds 20; the next press gives 25, and the one after finds nothing up to 29 and falls back to 0.
outfitStep_t nextOutfit(int outfit, bool terro, const std::vector<int>& owned) {
    const int bound = terro ? 14 : FIRST_TERRO_OUTFIT, fallback = terro ? FIRST_TERRO_OUTFIT : 0;
    outfitStep_t r;
    int o = outfit + 1;
    if (o >= 0 && o < bound) {
        r.outfit = o;
        return r;
    }
    // Only the special outfits the account owns follow; the search stops at the last outfit number.
    for (o = std::max(o, 0); !owned.empty() && o < OUTFIT_LIMIT; ++o)
        if (std::find(owned.begin(), owned.end(), o) != owned.end()) {
            r.outfit = o;
            r.special = true;
            return r;
        }
    r.outfit = fallback;
    return r;
}

bool outfitIsTerro(int outfit) { return outfit >= FIRST_TERRO_OUTFIT; }

namespace {

// A null box drops the line, so callers need not test for one.
void say(Cchat* box, const char* text, int colour = CCHAT_WHITE) {
    if (box) box->addLine(text, colour);
}

void sayOutfit(Engine& e, int outfit) { say(e.mainChatBox, outfit >= OUTFIT_LIMIT ? "inconnu" : outfitName(outfit)); }

// The local player, if any, wears the outfit with a puff of debris (under playersLock).
void wearOutfit(Engine& e, Aplayer* me, int outfit) {
    if (!me || e.playerCount.load() <= 0) return;
    me->setOutfit(outfit, e.outfitModels);
    if (e.particles) e.particles->add(new pSystemBoom_t, me->position, vec3_t());
}

void nextOutfitKey(Engine& e) {
    if (e.operatorMode || !e.account) return;
    playersSection_t outfitChange(e.playersLock);
    Aplayer* me = e.localPlayer();
    account_t& a = *e.account;
    int outfit;
    {
        std::lock_guard<criticalSection_t> accountFields(a.lock);
        // The player's team decides when there is a player, because a special outfit's number
        // alone would count as TERRO even on a GIGN player.
        const bool terro = me ? me->team != TEAM_GIGN : outfitIsTerro(a.outfit);
        const outfitStep_t step = nextOutfit(a.outfit, terro, a.outfits);
        // The local copy lets the outfit be announced and worn after the account's lock is
        // released.
        a.outfit = outfit = step.outfit;
        a.specialOutfit = step.special ? 1 : 0;
    }
    sayOutfit(e, outfit);
    wearOutfit(e, me, outfit);
}

// Swaps sides by picking an outfit of the other one; wearing it then sets the player's team
// through setOutfit. A living player is killed for the change, a dead one is only dressed.
void teamChangeKey(Engine& e) {
    if (!e.account) return;
    playersSection_t teamChange(e.playersLock);
    Aplayer* me = e.localPlayer();
    account_t& a = *e.account;
    int outfit;
    {
        std::lock_guard<criticalSection_t> accountFields(a.lock);
        outfit = a.outfit;
        // Tested before the outfit number, since special outfits lie above 7 and would otherwise
        // be taken for ordinary TERRO ones.
        if (a.specialOutfit) {
            // A special outfit is worn on either side: only the side changes.
            if (me) me->team = me->team == TEAM_GIGN ? TEAM_TERRO : TEAM_GIGN;
        } else if (outfitIsTerro(a.outfit)) {
            say(e.mainChatBox, "Changement d'\xe9quipe : vous \xeates maintenant un membre du gign", CCHAT_PINK);
            outfit = e.isOutfitAllowed(e.config.outfitGign) ? e.config.outfitGign : 0;
        } else {
            say(e.mainChatBox, "Changement d'\xe9quipe : vous \xeates maintenant un terroriste", CCHAT_PINK);
            // The setting counts from the side's first outfit: 2 means outfit 9. If that one is
            // not allowed, 7 is worn.
            outfit = e.isOutfitAllowed(e.config.outfitTerro + 7) ? e.config.outfitTerro + 7 : FIRST_TERRO_OUTFIT;
        }
        a.outfit = outfit;
    }
    sayOutfit(e, outfit);
    if (!me || e.playerCount.load() <= 0) return;
    wearOutfit(e, me, outfit);  // a special outfit keeps the side just chosen
    if (!me->dead) e.killLocalPlayerForTeamChange();
}

// Returns null for an empty list. An index outside the list is reset to 0 here, so nextTrackKey
// can step from it once this call has succeeded. The result points into trackList and is not a
// copy.
const mediaEntry_t* currentTrackEntry(Engine& e) {
    if (e.trackList.count <= 0) return nullptr;
    const int count = std::min(e.trackList.count, int(MEDIA_LIST_MAX));
    if (e.currentTrack < 0 || e.currentTrack >= count) e.currentTrack = 0;
    return &e.trackList.entries[e.currentTrack];
}

void musicKey(Engine& e) {
    if (e.screenState.load() == SCREEN_HOME || e.lanMode || e.config.debug || !e.musicPlayer) return;
    const mediaEntry_t* track = currentTrackEntry(e);
    if (!track) return;
    char line[160];
    const char* name = e.account ? e.account->trackName : track->name;
    if (e.config.musicOn) {
        e.musicPlayer->stop();
        std::snprintf(line, sizeof line, "%s OFF", name);
    } else {
        e.musicPlayer->play(track->name);
        std::snprintf(line, sizeof line, "%s ON", name);
    }
    say(e.mainChatBox, line);
    // Flipped only now, because the branch above reads the old value to choose between stopping
    // and playing; the save then stores the new one.
    e.config.musicOn = !e.config.musicOn;
    e.config.save();
    say(e.mainChatBox, "Config sauvegardee");
}

// Steps to the next track and wraps: with 3 tracks, index 2 goes to 0. It does nothing while
// downloadState is not 0, so the paths and host of a pending download are not overwritten.
void nextTrackKey(Engine& e) {
    if (e.lanMode || e.config.debug || e.downloadState != 0 || !currentTrackEntry(e)) return;
    const int count = std::min(e.trackList.count, int(MEDIA_LIST_MAX));
    e.currentTrack = e.currentTrack + 1 >= count ? 0 : e.currentTrack + 1;
    const mediaEntry_t& track = e.trackList.entries[e.currentTrack];
    // A track already on disk is announced, and played if music is on; otherwise its download is
    // requested.
    if (mp3FileExists(track.name)) {
        char line[300];
        std::snprintf(line, sizeof line, "%s %s", track.name, track.info);
        say(e.mainChatBox, line);
        if (e.musicPlayer) {
            e.musicPlayer->stop();
            if (e.config.musicOn) e.musicPlayer->play(track.name);
        }
    } else {
        std::snprintf(e.downloadRemotePath, sizeof e.downloadRemotePath, "brennavolt/mp3/%s.mp3", track.name);
        std::snprintf(e.downloadLocalPath, sizeof e.downloadLocalPath, "data/mp3/%s.mp3", track.name);
        setLockedText(e.sessionLock, e.downloadHost, track.host);
        e.downloadState = 1;
        e.downloadKind = 1;
    }
    // Called in both cases, whether the file was there or has only been requested.
    e.webClient.set_mp3(track.id, e.account);
}

}  // namespace

void Engine::handleCommandKeys() {
    if (bindingPressed(CONTROL_NEXT_OUTFIT)) nextOutfitKey(*this);
    if (bindingPressed(CONTROL_TEAM_CHANGE)) teamChangeKey(*this);
    if (bindingPressed(CONTROL_CHAT_DISPLAY)) {
        chatShown = !chatShown;
        say(mainChatBox, chatShown ? "RuvoVoro Active" : "RuvoVoro Desactive");
    }
    if (bindingPressed(CONTROL_SCOREBOARD) && scoreBoard) scoreBoard->keyPressed();
    if (bindingPressed(CONTROL_MUSIC)) musicKey(*this);
    if (bindingPressed(CONTROL_NEXT_TRACK)) nextTrackKey(*this);
    // Read once, after the keys have acted, so that all the comparisons below see the same screen.
    const int s = screenState.load();
    if (s == 444 || s == 555 || s == 151 || s == 110 || s == 990 || chatInputOpen) handleTextEntry(frameTime);
}
