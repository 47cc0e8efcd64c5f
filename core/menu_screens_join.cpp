// menu_screens_join.cpp - joining a game: the LAN screen, the online game list, the session search, the
// connection, the map check, download and load, and the joined game's screen.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <mutex>

#include "core/aplayer.h"
#include "core/data_files.h"
#include "core/menu_rules.h"
#include "core/frame_limiter.h"
#include "core/menu_screen.h"
#include "core/teams.h"
#include "graphics/map_box.h"
#include "map/phys_env.h"
#include "map/world.h"
#include "network/game_session.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/session/session_peer.h"
#include "network/downloader.h"

namespace {

// Whether a file under data/ opens for reading ("" never does).
bool dataFileOpens(const std::string& path) {
    // dataPath gives an empty path for a name it refuses, so such a name counts as a file that
    // doesn't open.
    if (path.empty()) return false;
    FILE* f = openFile(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The map name of the session, written by the dispatch thread when the connect completes.
std::string sessionMapName(Engine& e) {
    std::lock_guard<criticalSection_t> hold(e.sessionLock);
    // The copy is made under the lock and can then be used freely. strnlen keeps the read inside
    // the array even if the name fills it without a terminator.
    return std::string(e.mapName, strnlen(e.mapName, sizeof e.mapName));
}

}  // namespace

bool mapWadOpens(const char* name) { return dataFileOpens(dataPath(DATA_MAP_WAD, name)); }

void Engine::screenLan() {
    const bool join = menuClicked(*this, btnLanJoin);
    // Joining and creating share the first steps, the name and the session's initialization, and
    // part ways after that. The name is set in memory only; nothing is saved here.
    if (join || menuClicked(*this, btnLanCreate)) {
        inputFocus = 0;
        if (account) {
            std::lock_guard<criticalSection_t> hold(account->lock);
            copyText(account->name, boxText(*this, boxLanName));
        }
        if (!initializeSession()) return;  // stays on 990
        if (!join) {
            screenState = 150;
            setupServiceProvider(*this);
            menuSay(*this, "cr\xe9" "ation partie");
            return;
        }
        menuSay(*this, "rejoindre un serveur");
        screenState = 110;
        setupServiceProvider(*this);
        std::string host;
        uint16_t port = 0;
        // "myhost:2300" gives the host "myhost" and port 2300. An empty box leaves host empty and
        // port 0, so neither component is added and the search covers the local network. 0 can
        // stand for no port because the accepted range starts at 1.
        bool addressRead = parseServerAddress(boxText(*this, boxServerAddress), host, port);
        if (auto* address = static_cast<sessionAddress_t*>(hostAddress)) {
            *address = sessionAddress_t();
            // The address object is reused from search to search and is reset just above, so a
            // host or port from an earlier attempt doesn't linger. The service provider has to be
            // set again after that.
            address->SetSP(serviceProviderGuid);
            if (addressRead && !host.empty())
                addressRead = !sessionFailed(address->AddComponent(SESSION_KEY_HOSTNAME, host));
            if (addressRead && port != 0) address->AddComponent(SESSION_KEY_PORT, uint32_t(port));
        }
        inputFocus = boxGamePassword;
        // A bad address stops the test before any search is started. Both failures undo
        // initializeSession and return to 990, so the next attempt begins afresh.
        if (!addressRead || sessionFailed(SessionsDlgEnumHosts(*this))) {
            menuSay(*this, "SessionsDlgEnumHosts error");
            leaveSession();
            screenState = 990;
        }
        return;
    }
    if (menuClicked(*this, btnBack)) {
        screenState = SCREEN_HOME;
        lanMode = false;
    }
}

void Engine::screenFetchGameList() {
    if (!account) return;
    // Outside a tournament the key and round are 0, as the lobby left them. Anything but 0 in
    // return is a failure and leads back to 2000, before a session has been initialized.
    if (webClient.get_server(gameServers, account, tournamentKey, tournamentRound, &gameServerCount) != 0) {
        screenState = 2000;
        return;
    }
    // The game list indexes the array up to this count, so a number from the service must not go
    // below 0 or past the array's end.
    gameServerCount = std::clamp(gameServerCount, 0, int(std::size(gameServers)));
    // From here on a session is open, and the ways out of the list to 1, 10 or quit each have to
    // call leaveSession.
    if (!initializeSession()) {
        screenState = 2000;
        return;
    }
    setupServiceProvider(*this);
    serverListOffset = 0;
    screenState = 2;
}

void Engine::screenGameList() {
    inputFocus = boxLobbyChat;  // typing on the list goes to the lobby chat
    lobbyChat();
    if (menuClicked(*this, btnRefresh)) {
        menuSay(*this, "Rafraichisssement de la liste", CCHAT_PINK);
        leaveSession();  // the list's fetch initializes the session again
        screenState = 1;
        return;
    }
    if (menuClicked(*this, btnListBack)) {
        leaveSession();
        screenState = config.debug ? SCREEN_QUIT : 10;
        return;
    }
    if (menuClicked(*this, btnCreate)) {
        setPanelText(*this, pnlStatus, "Chargement de la map ...");
        // The conversion to size_t turns a negative index into a huge one, so the single
        // comparison covers both ends. A tournament fixes the map, so its game skips the map list
        // and options and goes straight to 2051; a name that dataPath refuses leaves the player on
        // the list.
        const bool tournamentGame = tournamentRound != 0 && size_t(tournamentIndex) < tournaments.size();
        if (tournamentGame && dataPath(DATA_MAP_WAD, tournaments[size_t(tournamentIndex)].map).empty()) {
            menuSay(*this, "probl\xe8me lecture du fichier map ");
        } else if (tournamentGame) {
            setLockedText(sessionLock, mapName, tournaments[size_t(tournamentIndex)].map);
            setLockedText(sessionLock, downloadHost, config.webHost);
            screenState = 2051;
        } else {
            screenState = 150;
        }
    }
    // Scrolling down stops when five games are left from the top row: with 12 games the offset
    // ends at 7, since 7 + 5 is no longer below 12.
    if (menuClicked(*this, btnListDown) && serverListOffset + 5 < gameServerCount) ++serverListOffset;
    if (menuClicked(*this, btnListUp) && serverListOffset > 0) --serverListOffset;

    const float w = float(clientWidth), h = float(clientHeight);
    for (int r = 1; r <= 11; ++r) {
        // Rows count from 1 and entries from 0: with an offset of 3, row 1 shows entry 3. The list
        // ends at the last game or after 11 rows, whichever comes first.
        const int entry = r + serverListOffset - 1;
        if (entry >= gameServerCount) break;
        const gameServer_t& game = gameServers[entry];
        // Rows are measured from the bottom of the window and mouseY from the top, so the pointer
        // is flipped first. At a height of 720, row 1 spans 428 to 448, and a mouseY of 280
        // becomes 440, inside it. Neighbouring rows share an edge, and the strict comparisons give
        // that edge to neither.
        const float bottom = 0.65f * h - (r + 1) * h / 36, top = 0.65f * h - r * h / 36;
        const float pointerY = h - float(mouseY);
        const bool under = w / 4 < mouseX && mouseX < 0.85f * w && pointerY > bottom && pointerY < top;
        printAt(2, 0, 1, 0, 0.15f * w, 0.65f * h - 25 * h / 1000 - r * h / 36,
                formatText("%s%s - %s", under ? " " : "", game.comment, game.name).c_str());
        if (!under) continue;
        setPanelText(*this, pnlRules, formatText("R\xe8gles : %s", game.desc).c_str());
        loadThumbnail(dataPath(DATA_MAP_THUMBNAIL, game.map).empty() ? "" : game.map);
        // Hovering is enough to show a game's rules and picture; the rest of the loop, which joins
        // it, needs the button down.
        if (!mouseLeft) continue;
        if (auto* address = static_cast<sessionAddress_t*>(hostAddress)) {
            *address = sessionAddress_t();
            address->SetSP(serviceProviderGuid);
            // The address is limited by strnlen, as it may fill its field without a terminator. No
            // port is added here, unlike in the LAN screen.
            address->AddComponent(SESSION_KEY_HOSTNAME, std::string(game.ip, strnlen(game.ip, sizeof game.ip)));
        }
        screenState = 110;
        inputFocus = boxGamePassword;
        if (sessionFailed(SessionsDlgEnumHosts(*this))) menuSay(*this, "SessionsDlgEnumHosts error");
        clearBoxText(*this, boxGamePassword);
        clearBoxText(*this, boxJoinPassword);
        copyText(mapDigest, game.md5);
        serverKey = game.serverId;
        setPanelText(*this, pnlInfo, formatText("R\xe8gles de la partie :*%s", game.desc).c_str());
        setPanelText(*this, pnlStatus, "List of Sessions");
        // One press joins one game, and the state has already changed, so the remaining rows
        // aren't drawn.
        break;
    }
}

void Engine::screenSessionSearch() {
    lobbyChat();
    if (mouseX > clientWidth / 4 && menuClicked(*this, btnSearchBack)) {
        screenState = lanMode ? 990 : 1;
        // The running search is cancelled before the session it belongs to is left.
        if (dplayPeer) dplayPeer->CancelAsyncOperation(0, SESSION_CANCEL_ENUM);
        leaveSession();
        return;
    }
    // Old sessions are dropped first so that the poll works on those still current. The poll can
    // also change screenState, which is why it is looked at again below.
    expireSessions(*this, mediaTime());
    pollSessionList(*this);
    // A refused join goes back to the LAN screen, whose next join initializes again, or to the game
    // list, whose session stays for its next row.
    const int next = screenState.load();
    if (next == 990) leaveSession();
    if (next == 2 && dplayPeer) dplayPeer->CancelAsyncOperation(0, SESSION_CANCEL_ENUM);
    // Typing goes to the password box for a private game and to the chat otherwise.
    inputFocus = privateGame ? boxJoinPassword : boxLobbyChat;
    setPanelText(*this, pnlSearching,
                 "Recherche de session*Veuillez patienter...**Un lien jaune devrait appara\xeetre*Si rien n'apparait, "
                 "consultez le wiki");
}

// This screen shows progress and offers a way back; nothing in it moves on to the map check. The
// map name is read through sessionMapName because the dispatch thread writes it when the
// connection completes.
void Engine::screenConnecting() {
    setPanelText(*this, pnlStatus,
                 formatText("ouverture de session*MAP %s  %i joueurs ", sessionMapName(*this).c_str(), playerCount.load())
                     .c_str());
    const float w = float(clientWidth), h = float(clientHeight);
    printAt(0, 1, 1, 1, w / 4 + 4, h / 4 + 50, "RETOUR");
    // The return line is tested by hand instead of through a button. In a window of 800 by 720,
    // the pointer must be between 200 and 600 across and between 480 and 510 down from the top.
    if (w / 4 < mouseX && mouseX < 3 * w / 4 && 3 * h / 4 - 60 < mouseY && mouseY < 3 * h / 4 - 30) {
        drawPanelRect(w / 4, h / 4 + 47, 3 * w / 4, h / 4 + 67);
        if (mouseLeft) {
            if (dplayPeer) dplayPeer->CancelAsyncOperation(0, SESSION_CANCEL_ENUM);
            leaveSession();
            screenState = lanMode ? 990 : 1;
        }
    }
}

void Engine::screenConnected() {
    const std::string name = sessionMapName(*this);
    if (mapWadOpens(name.c_str()) || dataPath(DATA_MAP_WAD, name).empty()) {
        // A name that fails the data tree's rule is refused by the load.
        setPanelText(*this, pnlStatus, "CHARGEMENT MAP ...");
        screenState = 264;
    } else {
        setPanelText(*this, pnlStatus, "TELECHARGEMENT MAP ...");
        screenState = 2264;
    }
}

void Engine::screenClientDownload() {
    // Waits for any earlier download, such as the music track, since the request below overwrites
    // the shared paths.
    if (downloadState != 0) return;
    requestMapDownload(*this);
    printAt(0, 1, 1, 1, clientWidth / 4.0f + 4, clientHeight * 3 / 4.0f - 18, "Connexion serveur");
    screenState = 264;
}

void Engine::screenClientLoad() {
    // Holds the load until the map's download, if one was queued, has ended. A map already on disk
    // passes at once when nothing else is downloading.
    if (downloadState != 0) return;
    setPanelText(*this, pnlStatus, "CHARGEMENT EFFECTUE...");
    const std::string wad = dataPath(DATA_MAP_WAD, mapName);
    // Replaces the digest copied from the game list with that of the local file, or with "" if it
    // can't be read.
    mapFileDigest(mapDigest, wad);
    bool loaded = false;
    if (mapWadOpens(mapName)) loaded = loadMapReported(mapName);
    if (!loaded) {
        // The joined game's screen leaves at once, with its clean-up.
        leaveRequested = true;
        menuSay(*this, "probl\xe8me lecture du fichier map ");
        screenState = 64;
        return;
    }
    thirdPersonView = false;
    bool becameTerro = false;
    {
        // The list is counted and the outfit changed under one hold, so players can't come or go
        // in between. The count includes the local player: 1 terro against 3 gign leads to a
        // switch, 2 against 2 doesn't, and neither does a lone player.
        playersSection_t section(playersLock);
        if (autoBalance && !players.empty()) {
            int terro = 0, gign = 0;
            for (Aplayer* p : players) (p->team == TEAM_TERRO ? terro : gign)++;
            Aplayer* me = localPlayer();
            if (terro < gign && players.size() > 1 && me && account) {
                account->outfit = config.outfitTerro + 7;
                me->setOutfit(account->outfit, outfitModels);
                becameTerro = true;
            }
        }
    }
    // The flag carries the result out of the locked part, so the chat line is added after the lock
    // is released.
    if (becameTerro)
        menuSay(*this, "Changement d'\xe9quipe automatique : vous \xeates maintenant un terroriste", CCHAT_PINK);
    // Comes after the balancing, so the player respawns with the outfit already settled.
    respawnPlayer(localIndex);
    screenState = 64;
}

void Engine::screenJoinedGame() {
    // There are two ways in: the player's click, or leaveRequested, which a failed map load sets
    // so that this one clean-up serves both.
    if (menuClicked(*this, btnJoinBack) || leaveRequested) {
        screenState = lanMode ? 990 : 1;
        connecting = false;
        if (!lanMode && accountId(*this) != 0 && !config.debug) {
            int deaths = 0;
            {
                // The deaths have to be read before leaveSession, while the local player can still
                // be found, and the request is sent once the lock is free.
                playersSection_t section(playersLock);
                if (Aplayer* me = localPlayer()) deaths = me->deaths;
            }
            webClient.quitter_server(deaths, localFrags, account, participationId);
        }
        leaveSession();
        // The vehicles are deleted and the list emptied before the map is unloaded; without
        // clear() the next game would start with null entries left from this one.
        for (CPhysEnv*& v : parkedVehicles) delete v;
        parkedVehicles.clear();
        world.unloadMap();
        menuSay(*this, "map cleanup");
        clearBoxText(*this, boxGamePassword);
        clearBoxText(*this, boxJoinPassword);
        // Left set, this would throw the player out of the next joined game on its first frame.
        leaveRequested = false;
        return;
    }
    if (menuClicked(*this, btnJoinStart)) startPlaying();
    setPanelText(*this, pnlStatus, formatText("Map Serveur: %s*Joueurs :%d", mapName, playerCount.load()).c_str());
}
