// menu_screens_account.cpp - from the home screen to the lobby: identification, the login form, account
// creation, the music track after identification, the lobby and the log-out confirmation.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "core/data_files.h"
#include "core/menu_rules.h"
#include "core/frame_limiter.h"
#include "core/menu_screen.h"
#include "graphics/news_ticker.h"
#include "network/chat_client.h"
#include "network/downloader.h"

namespace {

// One line for a login result other than success.
const char* loginFailureText(int result, char* buffer, size_t size) {
    // The fixed results return literals, but an unlisted one is formatted into the caller's
    // buffer, so the returned pointer lasts only as long as that buffer. A result of 7, for
    // instance, gives the text ending in 7.
    switch (result) {
    case 2: return "Cliquez sur LOGIN pour vous connecter";
    case 3: return "Erreur Fichiers modifi\xe9s";
    case 4: return "Erreur inconnue";
    case 25: return "Echec de la connexion avec le serveur (v\xe9rifiez l'adresse dans bvconfig)";
    case 26: return "Erreur de connexion ou de script";
    default: std::snprintf(buffer, size, "Erreur inconnue n\xb0%d", result); return buffer;
    }
}

}  // namespace

// Only the quit test returns at once. The others run in turn and the last one that holds sets the
// state: with Enter down and the login button clicked in one frame, 444 replaces 11.
void Engine::screenHome() {
    if (menuClicked(*this, btnBack)) {
        screenState = SCREEN_QUIT;
        return;
    }
    if (enterHeld(*this) || menuClicked(*this, btnInternet)) screenState = 11;
    if (menuClicked(*this, btnLogin)) {
        screenState = 444;
        inputFocus = boxLoginName;
        setPanelText(*this, pnlInfo, "Vous \xeates d\xe9j\xe0 inscrit identifiez-vous");
    }
    if (menuClicked(*this, btnLan)) {
        inputFocus = boxLanName;
        setPanelText(*this, pnlInfo, "Jeu reseau TCP IP");
        // The later screens read this flag to choose between 990 and 1 when they go back and to
        // leave out calls to the web service. It stays set until the LAN screen's back button
        // clears it.
        lanMode = true;
        screenState = 990;
    }
}

// Meant to be run repeatedly while the login is under way: one pass starts it, the next ones
// return early, and the pass that finds state 2 takes the result. Without a stored id there is
// nothing to log in with, so the form comes up instead.
void Engine::screenIdentification() {
    if (!account) return;
    account->load();
    if (accountId(*this) == 0) {
        screenState = 444;
        inputFocus = boxLoginName;
        setPanelText(*this, pnlInfo,
                     formatText("Vous \xeates d\xe9j\xe0 inscrit*Saisissez votre pseudo*et votre mot de passe.*Sinon allez "
                                "vous inscrire sur*%s",
                                webClient.baseUrl)
                         .c_str());
        return;
    }
    // The login thread gets the address of loginResult, a member of the engine, so the result can
    // be written after this call has returned.
    if (webClient.loginState == 0) {
        webClient.startLoginInfo(&loginResult, account, config.chatHost, macAddress);
        return;
    }
    if (webClient.loginState != 2) return;  // the login thread runs
    // The finished login is consumed here. Left at 2, the state would make the next visit take the
    // old result instead of starting a new login.
    webClient.loginState = 0;
    // The debug setting's fixed account is as good as a login (it never asks the chat server).
    const bool offlineLogin = config.debug && loginResult == LOGIN_OFFLINE;
    if (loginResult != LOGIN_OK && !offlineLogin) {
        screenState = SCREEN_HOME;
        char buffer[64];
        menuSay(*this, loginFailureText(loginResult, buffer, sizeof buffer));
        return;
    }
    if (hud) {
        hud->gradePulse = 0;
        hud->gradeIcon = account->gradeId;
    }
    menuSay(*this, "Identifiants Corrects");
    {
        // The account's texts and operator flag are published by the login thread, so they are
        // read under its lock, all in one hold to get a consistent set.
        std::lock_guard<criticalSection_t> hold(account->lock);
        isOperatorAccount = account->isOp != 0;
        setPanelText(*this, pnlInfo, account->panel);
        setPanelText(*this, pnlStats, account->stats);
        if (newsTicker) newsTicker->setText(account->banner);
    }
    // The state moves on before the chat is tried: a chat server that can't be reached costs two
    // messages, not the login. A socket that is already open is kept, so identifying again doesn't
    // open a second one.
    screenState = 2000;
    if (offlineLogin || config.chatHost[0] == '\0' || chatSocket != SOCKET_NONE) return;
    if (connectChatServer(&chatSocket, config.chatHost, config.chatPort) == 0) {
        menuSay(*this, formatText("Connexion au serveur RuvoVoro %s Ok", config.chatHost).c_str());
    } else {
        menuSay(*this, "Connexion au serveur RuvoVoro impossible");
        menuSay(*this, config.chatHost);
    }
}

void Engine::screenIdentify() {
    if (menuClicked(*this, btnBack)) {
        screenState = SCREEN_HOME;
        setPanelText(*this, pnlInfo, "Choisissez un mode de connexion");
        return;
    }
    // Nothing is checked here. The boxes keep their text, and screenIdentifyCheck reads it from
    // them.
    if (enterHeld(*this) || menuClicked(*this, btnConfirm)) {
        screenState = 445;
        inputFocus = boxLoginName;
    }
}

// An id of 0 is the web service's answer for an unknown name or password, and it leads back to the
// form. A missing account object takes the same way, since the id would have nowhere to go.
void Engine::screenIdentifyCheck() {
    const int id = webClient.get_id(boxText(*this, boxLoginName), boxText(*this, boxLoginPassword));
    if (id == 0 || !account) {
        menuSay(*this, "Compte joueur inconnu");
        screenState = 444;
        return;
    }
    {
        // The id and its password change under one hold, so no other holder of the lock sees the
        // new id with the old password. The scope ends before save(), which must come before state
        // 10: screenIdentification starts with load() and rejects an id of 0.
        std::lock_guard<criticalSection_t> hold(account->lock);
        account->id = id;
        copyText(account->password, boxText(*this, boxLoginPassword));
    }
    account->save();
    screenState = 10;
}

void Engine::screenAccount() {
    if (menuClicked(*this, btnBack)) {
        screenState = SCREEN_HOME;
        return;
    }
    if (enterHeld(*this) || menuClicked(*this, btnCreateAccount)) {
        inputFocus = boxNewName;
        screenState = 556;
    }
}

void Engine::screenAccountCheck() {
    const char* pseudo = boxText(*this, boxNewName);
    const char* password = boxText(*this, boxNewPassword);
    const char* email = boxText(*this, boxNewEmail);
    // The errors are bits, so several messages can come from one attempt. An empty pseudo with the
    // password "abcd" and a good e-mail gives 1 + 2 = 3, hence the first two messages.
    const unsigned errors = accountFormErrors(pseudo, password, email);
    if (errors == 0 && account) {
        std::lock_guard<criticalSection_t> hold(account->lock);
        copyText(account->name, pseudo);
        copyText(account->password, password);
        copyText(account->email, email);  // the box takes 40 characters, the field holds 29
        screenState = 8;
        return;
    }
    if (errors & FORM_PSEUDO_SHORT) menuSay(*this, "Pseudo trop petit");
    if (errors & FORM_PASSWORD_SHORT) menuSay(*this, "Mot de passe trop petit");
    if (errors & FORM_EMAIL_BAD) menuSay(*this, "Email incorrect");
    inputFocus = boxNewName;
    screenState = 555;
}

void Engine::screenAccountCreation() {
    if (mouseLeft || !account) return;  // the release of the confirming click comes first
    bool unnamed = false;
    {
        // The lock is held just for this look at the name. The flag carries the answer out, so the
        // message and the state change happen without it.
        std::lock_guard<criticalSection_t> hold(account->lock);
        unnamed = account->name[0] == '\0';
    }
    if (unnamed) {
        inputFocus = boxNewName;
        menuSay(*this, "Premi\xe8re connexion. CREATION DU COMPTE JOUEUR.");
        screenState = 555;
        return;
    }
    // Starts empty so that menuSay below has a valid string even if the service writes no reason.
    char message[200] = {};
    char password[sizeof account->password], name[sizeof account->name], email[sizeof account->email];
    {
        // The request works on local copies, sized like the account's fields, so that the lock
        // isn't held while the web service answers and accountId() elsewhere isn't kept waiting.
        std::lock_guard<criticalSection_t> hold(account->lock);
        copyText(password, account->password), copyText(name, account->name), copyText(email, account->email);
    }
    const int id = webClient.nouveaujoueur(password, message, name, email);
    {
        std::lock_guard<criticalSection_t> hold(account->lock);
        // The id is stored even when it is 0, which accountId() reports as no account. Only a real
        // id is saved; a refusal shows the service's message and reopens the form.
        account->id = id;
        copyText(account->password, password);  // the service may give the password it keeps
    }
    if (id != 0) {
        account->save();
        screenState = 10;
        return;
    }
    menuSay(*this, message);
    screenState = 555;
}

void Engine::screenAfterIdentification() {
    // Set first because the music is optional: whichever return below is taken, the lobby comes
    // next.
    screenState = 0;
    if (config.debug || !account || !musicPlayer) return;
    webClient.get_mp3(account, &trackList);
    // The count comes from the service, so it is limited to the size of the array before it is
    // used as a bound.
    const int count = std::min(trackList.count, int(std::size(trackList.entries)));
    if (count <= 0) return;  // no track list: no music
    currentTrack = 0;
    // The account's chosen track is looked up by id. Without a match track 0 stays current, and
    // among duplicates the last one wins.
    for (int i = 0; i < count; ++i)
        if (trackList.entries[i].id == account->trackId) currentTrack = i;
    const mediaEntry_t& track = trackList.entries[currentTrack];
    if (dataPath(DATA_MUSIC, track.name).empty()) return;  // a name that would leave data/mp3
    if (mp3FileExists(track.name)) {
        menuSay(*this, formatText("%s %s", track.name, track.info).c_str());
        musicPlayer->stop();
        if (config.musicOn) musicPlayer->play(track.name);
        return;
    }
    // The track isn't on disk, so it is handed to the download thread. The paths, host and kind
    // are filled in before downloadState leaves 0, because the thread must not start on half of
    // them.
    std::snprintf(downloadRemotePath, sizeof downloadRemotePath, "brennavolt/mp3/%s.mp3", track.name);
    std::snprintf(downloadLocalPath, sizeof downloadLocalPath, "data/mp3/%s.mp3", track.name);
    setLockedText(sessionLock, downloadHost, track.host);
    downloadKind = 1;
    downloadState = 1;
    setPanelText(*this, pnlStatus, formatText("T\xe9l\xe9" "chargement %s", account->trackName).c_str());
}

void Engine::screenLobby() {
    // Cleared on each pass through the lobby, so that a tournament visited earlier doesn't turn
    // the game list's create button into a tournament launch: that one tests tournamentRound.
    tournamentKey = tournamentIndex = tournamentRound = 0;
    if (config.debug) {
        screenState = 9;
        return;
    }
    if (menuClicked(*this, btnOperatorOn)) operatorMode = true;
    if (menuClicked(*this, btnOperatorOff)) operatorMode = false;
    if (menuClicked(*this, btnLogout)) {
        screenState = 2565;
        setPanelText(*this, pnlInfo, "D\xe9" "connexion ?");
    }
    if (menuClicked(*this, btnQuit)) {
        screenState = SCREEN_QUIT;
        return;
    }
    // Until the account is validated, neither Enter nor the play button does anything.
    if (accountValidated(*this) && (enterHeld(*this) || menuClicked(*this, btnPlay))) screenState = 9;
    if (menuClicked(*this, btnTournaments)) screenState = 350;
}

void Engine::screenLobbyToList() {
    if (accountId(*this) != 0) {
        printAt(0, 0, 0.5f, 1, clientWidth / 4.0f + 4, clientHeight * 3 / 4.0f - 18, "Connexion");
        screenState = 1;
    } else {
        screenState = 4;
    }
}

void Engine::screenLogout() {
    if (menuClicked(*this, btnConfirm)) {
        // The saved file goes as well as the id in memory, since identification loads the account
        // again before it tests the id.
        std::remove(dataPath(DATA_PLAYER_FILE).c_str());
        menuSay(*this, "D\xe9" "connect\xe9");
        setPanelText(*this, pnlInfo, "Choisissez un mode de connexion");
        if (account) {
            std::lock_guard<criticalSection_t> hold(account->lock);
            account->id = 0;
        }
        screenState = SCREEN_HOME;
        return;
    }
    if (menuClicked(*this, btnQuit)) screenState = 0;  // back to the lobby
}
