// startup.cpp - WinMain: diagnostics to cerr.txt, libraries, the Engine and its window, the loop,
// and shut-down in an order in which no other thread can reach what is being freed.
#include "core/startup.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <iostream>

#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "core/line_log.h"
#include "graphics/chat_box.h"
#include "platform/clock.h"
#include "platform/com_error.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/quit_signals.h"
#include "platform/sdl_libraries.h"
#include "platform/session/session_peer.h"
#include "network/game_message_senders.h"
#include "network/game_session.h"
#include "network/file_digest.h"

namespace {
// The game's session application, handed to the Engine with the session's transport.
const sessionGuid_t applicationGuid{0x02AE835D, 0x9179, 0x485F, {0x83, 0x43, 0x90, 0x1D, 0x32, 0x7C, 0xE7, 0x94}};

// The outside objects: the session peer, and the music decoder once the music code lands.
sessionPeer_t* sessionPeerObject = nullptr;
void* musicDecoderObject = nullptr;

// The main text box says when the debug setting is on; otherwise both boxes start empty.
// (The boxes are made by Engine::init; until it makes them there is nothing to say it in.)
void showDebugNotice(Engine& e) {
    if (e.config.debug) {
        if (e.mainChatBox) e.mainChatBox->addLine("Mode debug RuvoVoro OFF", CCHAT_WHITE);
        return;
    }
    if (e.mainChatBox) e.mainChatBox->clear();
    if (e.feedChatBox) e.feedChatBox->clear();
}

// Everything from the Engine's construction to its destruction. Returns the exit status.
int runEngine() {
    int status = 0;
    Engine* made = nullptr;
    try {
        made = new Engine;
        int64_t constructed = nowMs();  // the frame limiter counts from here
        made->applicationGuid = applicationGuid;
        made->serviceProviderGuid = sessionSpUdp;
        made->dplayPeer = sessionPeerObject;
        made->filterGraph = musicDecoderObject;
        engine = made;
        made->dplayHandler = handleDplayMessage;
        static std::unique_ptr<sessionGameSender_t> sender;
        if (sessionPeerObject) {
            sender = std::make_unique<sessionGameSender_t>(*sessionPeerObject);
            made->netSender = sender.get();
        }
        readMacAddress(made->macAddress);
        if (resolvePath("data/config.ini").empty()) made->config.save();

        try {
            made->create(globalConfig.width, globalConfig.height, globalConfig.colorBits,
                         globalConfig.displayFrequency, globalConfig.fullscreen);
        } catch (const basic_exception& e) {
            std::cerr << "window: " << e.what() << std::endl;
            messageBox("BRENNAVOLT", e.what(), MB_OK);
            status = 1;
        }
        if (status == 0) {
            made->chatSocket = SOCKET_NONE;
            showDebugNotice(*made);
            runMessageLoop(*made);
            std::cerr << "frames: " << made->framesRun << " in " << (nowMs() - constructed) << " ms" << std::endl;
        }
    } catch (const comError_t& e) {
        std::cerr << COM_ERROR_CAPTION << ": " << e.boxText() << std::endl;
        showComError(e);
    } catch (const std::exception& e) {
        // A file the program cannot do without (a font) did not load: say which, and end.
        std::cerr << "start-up: " << e.what() << std::endl;
        messageBox("BRENNAVOLT", e.what(), MB_OK);
    }
    // The session peer is closed first, so that no session callback runs while the Engine
    // goes; Engine::shutdown then waits for the other threads.
    if (sessionPeerObject) sessionPeerObject->Close(0);
    if (made) {
        made->shutdown();
        delete made;
        engine = nullptr;
    }
    return status;
}
}  // namespace

int createComObjects() {
    // The music decoder is made here too once the music code lands; a failure returns
    // non-zero and the game is skipped.
    sessionPeerObject = new (std::nothrow) sessionPeer_t;
    if (!sessionPeerObject) return 1;
    // Tests that run several programs on one machine give them a session port of their own.
    if (const char* port = std::getenv("BV_SESSION_PORT")) {
        const long value = std::strtol(port, nullptr, 10);
        if (value > 0 && value < 65536) {
            sessionTuning_t tuning;
            tuning.defaultPort = uint16_t(value);
            sessionPeerObject->setTuning(tuning);
        }
    }
    return 0;
}

void runMessageLoop(Engine& e) {
    while (e.screenState.load() != SCREEN_QUIT) {
        if (quitSignalled()) {
            e.screenState.store(SCREEN_QUIT);
            continue;
        }
        if (!e.dispatchNextMessage()) e.frame();
    }
}

int WinMain() {
    std::ofstream cerrFile("cerr.txt", std::ios::out | std::ios::trunc);
    // The session's dispatch thread writes to the log too (the text boxes' lines).
    lineLog_t cerrLines(cerrFile.rdbuf());
    std::streambuf* previousCerr = std::cerr.rdbuf(&cerrLines);

    installQuitSignalHandlers();
    startSdlLibraries();
    startBitmapFonts();
    playerContextLock = new criticalSection_t;

    int status = 0;
    if (createComObjects() == 0) status = runEngine();

    musicDecoderObject = nullptr;
    delete sessionPeerObject;  // already closed
    sessionPeerObject = nullptr;
    delete playerContextLock;
    playerContextLock = nullptr;

    stopSdlLibraries();
    std::cerr.flush();
    std::cerr.rdbuf(previousCerr);
    cerrLines.finish();
    cerrFile.close();
    return status;
}
