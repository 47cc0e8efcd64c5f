// menus.cpp - Engine::runMenus: one frame of the menu screens (the ticker, the button pass, the create
// screen's options, the current screen's handler) and what the screens share.
#include <GL/gl.h>

#include <iostream>
#include <string>
#include <vector>

#include "core/aplayer.h"
#include "core/data_files.h"
#include "core/frame_limiter.h"
#include "core/menu_rules.h"
#include "core/menu_screen.h"
#include "graphics/font.h"
#include "graphics/map_box.h"
#include "graphics/news_ticker.h"
#include "graphics/option_bouton.h"
#include "network/chat_client.h"
#include "network/game_message_senders.h"
#include "network/game_session.h"
#include "platform/paths.h"
#include "platform/session/session_peer.h"

namespace {

// The two framed boxes behind the weapon toggles of the create screen, in UI_SPAN units.
void drawCreateFrames(int w, int h) {
    // With texturing off, the quads and outlines take the plain colours set below.
    glDisable(GL_TEXTURE_2D);
    const float sx = w / float(UI_SPAN), sy = h / float(UI_SPAN);
    const float rows[2][2] = {{200, 340}, {341, 481}};
    for (const auto& box : rows) {
        // The rows count down from the top of the window while y grows upward here, hence the
        // subtraction from h. In a window UI_SPAN units high, the first box runs from h - 200 to h
        // - 340.
        const float x1 = 330 * sx, x2 = 750 * sx, y1 = h - box[0] * sy, y2 = h - box[1] * sy;
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        glBegin(GL_QUADS);
        glVertex2f(x1, y1), glVertex2f(x2, y1), glVertex2f(x2, y2), glVertex2f(x1, y2);
        glEnd();
        glColor4f(0, 1, 0, 1);
        glBegin(GL_LINE_LOOP);
        glVertex2f(x1, y1), glVertex2f(x2, y1), glVertex2f(x2, y2), glVertex2f(x1, y2);
        glEnd();
    }
    // The current colour is lasting GL state, and the green of the outline would tint what is
    // drawn next.
    glColor4f(1, 1, 1, 1);
}

}  // namespace

void Engine::runMenus() {
    const int w = clientWidth, h = clientHeight;
    pushOverlayProjection();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (newsTicker) newsTicker->draw(w, h, frameTime);
    // Read once, so the frames, the weapon toggles and the handler agree on one screen even if
    // another thread moves screenState meanwhile.
    const int screen = screenState.load();
    if (screen == 151) drawCreateFrames(w, h);
    // In sniper mode only toggles 0 to 3 and 20 to 23 stay: index 10 is shown for a duel but
    // hidden for sniper.
    for (size_t i = 0; i < weaponToggles.size(); ++i)
        if (weaponToggles[i])
            weaponToggles[i]->shown = screen == 151 && (!modeSniper || i < 4 || (i >= 20 && i < 24));
    // Has to run before the handler: it resets the visible flags, and a handler may set them again
    // for the next frame's drawing. The create options are derived in between, so the handler sees
    // this frame's choices.
    setButtonVisibility();
    if (screen == 151) deriveCreateOptions();
    runScreen(screen);
    traceMenus();
    // Tested after the handler, since startPlaying clears menuMode and the game then takes over.
    if (menuMode) drawDownloadProgress();
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    popOverlayProjection();
}

// Runs every frame but writes a line only when a value differs from the remembered one, so the log
// holds changes and not frames.
void Engine::traceMenus() {
    const int now = screenState.load();
    if (menuMode && !tracedMenus) {
        std::cerr << "menus on" << std::endl;  // back from the game (Escape, a kick)
        tracedMenus = true;
    }
    if (now != tracedScreen) std::cerr << "screen " << now << std::endl;
    tracedScreen = now;
    const bouton* row = menuButton(*this, btnWaiting);
    // leaveSession empties tracedSession, so a session found again after leaving is reported
    // again.
    if (now == 110 && row && row->visible && tracedSession != row->label) {
        tracedSession = row->label;
        std::cerr << "session " << tracedSession << std::endl;
    }
    const text_panel* status = menuPanel(*this, pnlStatus);
    if (status && tracedStatus != status->text) {
        tracedStatus = status->text;
        std::cerr << "status " << tracedStatus << std::endl;
    }
}

// Draws each button with the flag left from the previous frame, then computes the flag for the
// next one. A change of screen or mode therefore reaches the drawn buttons one frame later.
void Engine::setButtonVisibility() {
    const int screen = screenState.load();
    menuView_t view;
    view.screen = screen;
    view.ctf = modeCtf, view.duel = modeDuel, view.sniper = modeSniper, view.team = modeTeam;
    view.validatedAccount = accountValidated(*this);
    view.operatorAccount = isOperatorAccount;
    view.operatorMode = operatorMode;
    view.tournamentIndex = tournamentIndex;
    view.tournamentCount = int(tournaments.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        bouton* b = buttons[i];
        if (!b) continue;
        // The map picture is left out of this drawing pass, yet its visible flag is still updated
        // below.
        if (b->visible && i != size_t(btnMapPicture)) b->draw(mouseX, mouseY, clientWidth, clientHeight, mouseLeft, config.debug, frameTime);
        b->visible = buttonShownOn(int(i), view);
        // Option boxes carry a second flag, shown, that has to agree with visible; the cast gives
        // null for the other buttons.
        if (auto* option = dynamic_cast<option_bouton*>(b)) option->shown = b->visible;
    }
    // The session rows after the first, shown again by the session search when it lists them.
    for (bouton* row : sessionRows) {
        row->draw(mouseX, mouseY, clientWidth, clientHeight, mouseLeft, config.debug, frameTime);
        row->visible = false;
    }
    // The fixed indices below are valid only once createMenuWidgets has filled the whole vector.
    if (screen != 151 || buttons.size() < size_t(MENU_BUTTON_COUNT)) return;
    // The options follow the mode picture that is shown now.
    const bool duelShown = buttons[btnModeDuel]->visible && modeDuel;
    const bool sniperShown = buttons[btnModeSniper]->visible && modeSniper;
    const bool ctfShown = buttons[btnModeCtf]->visible && modeCtf;
    auto* headshots = static_cast<option_bouton*>(buttons[optHeadshots]);
    headshots->shown = headshots->visible = duelShown || sniperShown;
    if (!headshots->shown) headshotOnly = false;
    auto* friendly = static_cast<option_bouton*>(buttons[optFriendly]);
    friendly->shown = friendly->visible = duelShown || sniperShown || ctfShown;
}

// The option boxes are the source of these settings. They are copied on every frame of screen 151,
// so a value assigned elsewhere lasts there only until the next frame.
void Engine::deriveCreateOptions() {
    if (buttons.size() < size_t(MENU_BUTTON_COUNT)) return;
    auto checked = [&](int i) { return static_cast<option_bouton*>(buttons[size_t(i)])->checked(); };
    const gameMode_t mode = modeOfFlags(modeCtf, modeDuel, modeSniper, modeTeam);
    thirdPersonAllowed = checked(optThirdPerson);
    // A tick counts only in a mode that offers the choice, so one left from a duel does not carry
    // over into a mode without it.
    headshotOnly = headshotChoiceShown(mode) && checked(optHeadshots);
    autoBalance = checked(optAutoBalance);
    damageMode = damageModeFor(mode, checked(optFriendly));
}

// Runs one handler per frame. A handler that writes screenState does not start the next screen at
// once, because the switch works on the value passed in; an unlisted number does nothing.
void Engine::runScreen(int screen) {
    chatInputOpen = screen == 2 || screen == 110;
    switch (screen) {
    case 1100: screenHome(); break;
    case 11:
        // Only sets the text and moves on, so the identification screen starts a frame after the
        // status has changed.
        setPanelText(*this, pnlStatus, "Brennavolt -chargement-");
        screenState = 10;
        break;
    case 10: screenIdentification(); break;
    case 444: screenIdentify(); break;
    case 445: screenIdentifyCheck(); break;
    case 555: screenAccount(); break;
    case 556: screenAccountCheck(); break;
    case 8: screenAccountCreation(); break;
    case 2000: screenAfterIdentification(); break;
    case 0: screenLobby(); break;
    case 9: screenLobbyToList(); break;
    case 2565: screenLogout(); break;
    case 1: screenFetchGameList(); break;
    case 2: screenGameList(); break;
    case 110: screenSessionSearch(); break;
    case 62: screenConnecting(); break;
    case 63: screenConnected(); break;
    case 2264: screenClientDownload(); break;
    case 264: screenClientLoad(); break;
    case 64: screenJoinedGame(); break;
    case 990: screenLan(); break;
    case 150: screenFetchMapList(); break;
    case 151: screenCreateOptions(); break;
    case 50: screenTakeMap(); break;
    case 2051: screenMapPresent(); break;
    case 2053: screenHostDownload(); break;
    case 2052: screenHostMap(); break;
    case 51: screenHostedGame(); break;
    case 350: screenFetchTournaments(); break;
    case 351: screenTournamentList(); break;
    case 352: screenFetchTeams(); break;
    case 353: screenTeams(); break;
    case 4:  // no account: only the way home
        if (menuClicked(*this, btnBack)) screenState = SCREEN_HOME;
        break;
    default: break;
    }
}

void Engine::startPlaying() {
    std::cerr << "menus off" << std::endl;
    // Lets traceMenus report the menus again when the player comes back from the game.
    tracedMenus = false;
    menuMode = false;
    if (newsTicker) newsTicker->state = TICKER_CLOSING;
    // Enter started the game as a level: the game's first frame must not see it as a new press.
    prevKeyDown[VK_RETURN] = keyDown[VK_RETURN];
    // The pointer is still where the menu's button was clicked: the game's first frame would turn the
    // view by its distance from the centre. The look starts from the centre.
    warpPointer(halfWidth, halfHeight);
    // Set by hand as well, so the next frame reads the centre even if no pointer event has been
    // handled by then.
    mouseX = halfWidth;
    mouseY = halfHeight;
}

bool Engine::initializeSession() {
    // A session left behind by a refused or failed join (the dispatch thread moved the screen) goes first.
    leaveSession();
    // A missing peer and a failed initialisation end the same way: the message is shown and the
    // caller gets false.
    if (!dplayPeer || sessionFailed(dplayPeer->Initialize(this, dplayHandler, 0))) {
        menuSay(*this, "dplay Initialize error");
        return false;
    }
    return true;
}

void Engine::leaveSession() {
    // Closed before sessionLock is taken, so a handler that needs the lock is not held up by this
    // thread during the close. The lock covers just the three fields below.
    if (dplayPeer) dplayPeer->Close(0);
    tracedSession.clear();
    std::lock_guard<criticalSection_t> hold(sessionLock);
    enumHandle = 0;
    enumPending = false;
    connecting = false;
}

void Engine::loadThumbnail(const char* name) {
    bouton* picture = menuButton(*this, btnMapPicture);
    if (!picture) return;
    const std::string file = std::string(name) + ".bmp";
    if (file == picture->imageName) return;
    const std::string path = dataPath(DATA_MAP_THUMBNAIL, name);
    // Opening the file is only a test that it can be read; the loader gets the name, or an empty
    // one if the test fails.
    FILE* f = path.empty() ? nullptr : openFile(path, "rb");
    if (f) std::fclose(f);
    picture->loadMapThumbnail(f ? file.c_str() : "");
    // Recorded for a missing file too, so asking for the same map again returns early instead of
    // searching the disk each time.
    copyText(picture->imageName, file.c_str());
    picture->hoverTime = 0;
}

void Engine::lobbyChat() {
    input_box* box = menuBox(*this, boxLobbyChat);
    if (!box) return;
    box->focusShown = true;
    box->visible = true;
    box->draw(clientWidth, clientHeight, mouseX, mouseY, mouseLeft, false, 100);
    if (box->text()[0] == '\0' || !enterHeld(*this)) return;
    // Without a chat-server socket the line goes nowhere: it stays in the box.
    if (chatSocket == SOCKET_NONE) return;
    // The ids are copied under playersLock and used after it is released, so no message is sent
    // while the lock is held.
    std::vector<int32_t> ids;
    {
        playersSection_t section(playersLock);
        for (Aplayer* p : players) ids.push_back(int32_t(p->dpnid));
    }
    if (netSender) runKickCommand(*netSender, box->text(), ids, isHost);
    // A kick command is also sent as a chat line. Clearing the box afterwards matters because
    // Enter is tested as held: on the next frame the empty text stops a second sending.
    sendChatLine(box->text());
    box->typed.setText("");
}

// A font that is not loaded prints nothing. Coordinates are cut to whole numbers, 466.7 to 466,
// and the colour returns to white for later drawing.
void Engine::printAt(int font, float r, float g, float b, float x, float y, const char* text) {
    if (!fonts[font]) return;
    glColor3f(r, g, b);
    fonts[font]->print(int(x), int(y), text);
    glColor4f(1, 1, 1, 1);
}
