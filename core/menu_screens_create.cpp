// menu_screens_create.cpp - creating a game: the map list, the create-game options, the map check,
// download and load, hosting the session, and the hosted game's screen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <iostream>
#include <mutex>

#include "core/aplayer.h"
#include "core/data_files.h"
#include "core/menu_rules.h"
#include "core/frame_limiter.h"
#include "core/menu_screen.h"
#include "graphics/map_box.h"
#include "graphics/news_ticker.h"
#include "graphics/option_bouton.h"
#include "map/phys_env.h"
#include "map/world.h"
#include "network/game_session.h"
#include "platform/session/session_peer.h"
#include "network/downloader.h"

bool mapWadOpens(const char* name);

namespace {

// The selected map's entry, or null when the list is empty or shorter than the selection.
const mediaEntry_t* selectedEntry(Engine& e) {
    // The count is limited to the array, as the service fills it in. An empty list gives null even
    // for selection 0, so callers must test the result. The pointer leads into mapList itself and
    // means another map after the next fetch.
    const int count = std::min(e.mapList.count, int(std::size(e.mapList.entries)));
    return e.selectedMap >= 0 && e.selectedMap < count ? &e.mapList.entries[e.selectedMap] : nullptr;
}

// Sets at most one flag. Free-for-all has none of its own: it is all four false, which modeOfFlags
// has to read back as that mode.
void setModeFlags(Engine& e, gameMode_t mode) {
    e.modeCtf = mode == MODE_CTF;
    e.modeDuel = mode == MODE_DUEL;
    e.modeSniper = mode == MODE_SNIPER;
    e.modeTeam = mode == MODE_TEAM;
}

}  // namespace

void Engine::screenFetchMapList() {
    if (account) {
        // Offline is switched on for this one request, then put back to what the debug setting
        // asks for, so later requests in LAN mode aren't affected.
        if (lanMode) webClient.offline = true;  // the local map files
        webClient.get_map(account, &mapList);
        webClient.offline = config.debug;
    }
    // An index kept from an earlier list could lie beyond the end of the new one.
    selectedMap = 0;
    auto* box = static_cast<MapBox*>(menuButton(*this, mapBox));
    // With an empty list the options still open, without a map in the box; screenTakeMap then
    // refuses the launch.
    const mediaEntry_t* first = selectedEntry(*this);
    if (first && box) {
        box->setMapList(&mapList);
        if (!config.debug && newsTicker)
            newsTicker->setText(formatText("----------------- MERCI AU MAPPEUR %s POUR SA MAP %s -----------------",
                                           first->info, first->name)
                                    .c_str());
        if (!dataPath(DATA_MAP_THUMBNAIL, first->name).empty()) loadThumbnail(first->name);
    }
    screenState = 151;
    inputFocus = boxGameRules;
}

void Engine::screenCreateOptions() {
    setPanelText(*this, pnlMaxPlayers, maxPlayersText(maxPlayers).c_str());
    if (enterHeld(*this) || menuClicked(*this, btnLaunchGame) || menuClicked(*this, btnMapPicture)) {
        setPanelText(*this, pnlInfo, formatText("R\xe8gles :*%s", boxText(*this, boxGameRules)).c_str());
        screenState = 50;
    }
    // The box owns the selection and it is copied on each pass, even the one that has just set
    // state 50, so screenTakeMap gets the map that was showing at the launch.
    if (auto* box = static_cast<MapBox*>(menuButton(*this, mapBox))) selectedMap = box->selected;
    if (const mediaEntry_t* entry = selectedEntry(*this))
        loadThumbnail(dataPath(DATA_MAP_THUMBNAIL, entry->name).empty() ? "" : entry->name);
    // Tested after the launch, so going back wins if both happen in the same frame.
    if (menuClicked(*this, btnCreateBack)) {
        screenState = lanMode ? 990 : 1;
        leaveSession();  // what 990 or the list's fetch initialized
        return;
    }
    // From 8, a click on more gives 10 and another stays there. From 2, a click on less gives 0,
    // which means no limit.
    if (menuClicked(*this, btnPlayersMore)) maxPlayers = stepMaxPlayers(maxPlayers, +2);
    if (menuClicked(*this, btnPlayersLess)) maxPlayers = stepMaxPlayers(maxPlayers, -2);
    // A click on whichever mode picture is showing moves the cycle one step: from sniper, nextMode
    // gives duel and modeDuel alone is set. The break keeps it to one step per frame.
    for (int picture : {btnModeCtf, btnModeDuel, btnModeFfa, btnModeSniper, btnModeTeam})
        if (menuClicked(*this, picture)) {
            setModeFlags(*this, nextMode(modeOfFlags(modeCtf, modeDuel, modeSniper, modeTeam)));
            break;
        }
    // A game is private simply by having a password typed; hostSession is later given the same
    // box.
    privateGame = boxText(*this, boxGamePassword)[0] != '\0';
}

void Engine::screenTakeMap() {
    const mediaEntry_t* entry = selectedEntry(*this);
    if (!entry || dataPath(DATA_MAP_WAD, entry->name).empty()) {
        // Nothing to launch: back to the options, saying why.
        menuSay(*this, "Aucune map disponible");
        screenState = 151;
        return;
    }
    printAt(0, 1, 1, 1, clientWidth / 4.0f + 4, clientHeight * 3 / 4.0f - 18, "CHARGEMENT MAP ...");
    // Both texts are shared with other threads, hence the lock in setLockedText. In LAN mode the
    // list came from local files, so the download host is taken from the settings instead of the
    // entry.
    setLockedText(sessionLock, mapName, entry->name);
    setLockedText(sessionLock, downloadHost, lanMode ? config.webHost : entry->host);
    screenState = 2051;
}

void Engine::screenMapPresent() {
    // A map already on disk goes straight to the load in 2052; otherwise 2053 queues the download
    // first. A tournament game enters here directly from the game list, with mapName already set.
    if (mapWadOpens(mapName)) {
        setPanelText(*this, pnlStatus, "Chargement de la map ...");
        screenState = 2052;
    } else {
        setPanelText(*this, pnlStatus, "T\xe9l\xe9" "chargement de la map ...");
        screenState = 2053;
    }
}

void Engine::screenHostDownload() {
    // There is one set of download fields for music and maps alike. Writing the map's request
    // while another download runs would change its paths under it, so this waits for state 0.
    if (downloadState != 0) return;
    requestMapDownload(*this);
    screenState = 2052;
    setPanelText(*this, pnlStatus, "Connexion serveur");
}

void Engine::screenHostMap() {
    // Also holds the screen while the map queued by screenHostDownload arrives; checking earlier
    // would digest an incomplete file.
    if (downloadState != 0) return;
    const std::string wad = dataPath(DATA_MAP_WAD, mapName), bsp = dataPath(DATA_MAP_BSP, mapName);
    // Sized like mapDigest because mapFileDigest takes no size and relies on the caller for room.
    char bspDigest[sizeof mapDigest];
    mapFileDigest(mapDigest, wad);
    mapFileDigest(bspDigest, bsp);
    const mediaEntry_t* entry = selectedEntry(*this);
    // The list's digests are the selected map's: a tournament's map may be another one.
    const bool listed = entry && std::strcmp(entry->name, mapName) == 0;
    // The check is for online games whose entry carries a digest; LAN, debug and entries without
    // one skip it. A missing file has the digest "", which can't equal the non-empty one listed,
    // so it fails here.
    if (!lanMode && !config.debug && listed && entry->wadMd5[0] != '\0') {
        // A digest that could not be computed is a mismatch too.
        if (std::strcmp(mapDigest, entry->wadMd5) != 0 || std::strcmp(bspDigest, entry->bspMd5) != 0) {
            menuSay(*this, formatText("ERREUR MAP %s INVALIDE", mapName).c_str());
            screenState = 151;
            inputFocus = boxGameRules;
            return;
        }
    }
    bool hosted = false;
    if (mapWadOpens(mapName)) {
        if (loadMapReported(mapName)) {
            // The vehicles are asked for once the map is loaded. The list may hold null entries,
            // and the others need their texture and world set before the session is opened.
            if (!lanMode && account) webClient.get_objet(mapName, &parkedVehicles, account);
            for (CPhysEnv* v : parkedVehicles)
                if (v) {
                    v->setTexture(vehicleTexture);
                    v->world = &world;
                }
            setPanelText(*this, pnlStatus, formatText("Create session ... MAP %s", mapName).c_str());
            hosted = !sessionFailed(hostSession(*this, boxText(*this, boxGamePassword)));
        } else {
            menuSay(*this, "probl\xe8me lecture du fichier map ");
        }
    }
    // One exit for a file that doesn't open, a failed load and a refused session. In the last case
    // the map is already in memory, so it has to be unloaded before the options come back.
    if (!hosted) {
        world.unloadMap();
        screenState = 151;
        inputFocus = boxGameRules;
    }
}

void Engine::screenHostedGame() {
    if (input_box* chat = menuBox(*this, boxLobbyChat)) chat->focusShown = false;
    setPanelText(*this, pnlStatus,
                 formatText("MAP : %s*attente joueurs ...*joueurs : %i", mapName, playerCount.load()).c_str());
    if (menuClicked(*this, btnHostBack)) {
        screenState = lanMode ? 990 : 1;
        // The deaths are read while the local player is still there, before the session is left.
        // The lock's scope ends before the web request, so other threads aren't held up by it.
        if (!lanMode && accountId(*this) != 0) {
            int deaths = 0;
            {
                playersSection_t section(playersLock);
                if (Aplayer* me = localPlayer()) deaths = me->deaths;
            }
            webClient.quitter_server(deaths, localFrags, account, participationId);
        }
        // This list owns the vehicles. They are freed before the map is unloaded because each
        // keeps a pointer to the world.
        for (CPhysEnv*& v : parkedVehicles) delete v;
        parkedVehicles.clear();
        leaveSession();
        clearBoxText(*this, boxGamePassword);
        clearBoxText(*this, boxJoinPassword);
        world.unloadMap();
        // Only the host takes the game off the server's list, after the session has been left; a
        // player who joined just reports leaving.
        if (!lanMode && accountId(*this) != 0) webClient.delete_server(serverKey, account);
        return;
    }
    if (enterHeld(*this) || menuClicked(*this, btnHostStart)) {
        drawPanelRect(clientWidth / 4.0f, clientHeight / 4.0f + 147, clientWidth * 3 / 4.0f, clientHeight / 4.0f + 167);
        startPlaying();
    }
}
