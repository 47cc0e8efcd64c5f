// startup.cpp - WinMain: diagnostics to cerr.txt, libraries, the Engine and its window, the loop,
// and shut-down in an order in which no other thread can reach what is being freed.
#include "core/startup.h"

#include <fstream>
#include <iostream>

#include "core/engine.h"
#include "core/exceptions.h"
#include "core/frame_limiter.h"
#include "platform/clock.h"
#include "platform/com_error.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/quit_signals.h"
#include "platform/sdl_libraries.h"

namespace {
// The game's session application and the session's transport, handed to the Engine.
constexpr guid_t applicationGuid{0x02AE835D, 0x9179, 0x485F, {0x83, 0x43, 0x90, 0x1D, 0x32, 0x7C, 0xE7, 0x94}};
constexpr guid_t serviceProviderGuid{0xEBFE7BA0, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};

// The outside objects of the session and of the music; null until their layers land.
void* sessionPeerObject = nullptr;
void* musicDecoderObject = nullptr;

// Everything from the Engine's construction to its destruction. Returns the exit status.
int runEngine() {
    int status = 0;
    Engine* made = nullptr;
    try {
        made = new Engine;
        int64_t constructed = nowMs();  // the frame limiter counts from here
        made->applicationGuid = applicationGuid;
        made->serviceProviderGuid = serviceProviderGuid;
        made->dplayPeer = sessionPeerObject;
        made->filterGraph = musicDecoderObject;
        engine = made;
        // The session's message handler and the network card's address come with the
        // session and account code (dplayHandler, readMacAddress).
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
            made->chatSocket = 0;
            // With config.debug, mainChatBox gets "Mode debug RuvoVoro OFF" in CCHAT_WHITE;
            // otherwise mainChatBox and feedChatBox are emptied (with the text box code).
            runMessageLoop(*made);
            std::cerr << "frames: " << made->framesRun << " in " << (nowMs() - constructed) << " ms" << std::endl;
        }
    } catch (const comError_t& e) {
        std::cerr << COM_ERROR_CAPTION << ": " << e.boxText() << std::endl;
        showComError(e);
    }
    // The session peer is closed first (with the session code), so that no session callback
    // runs while the Engine goes; Engine::shutdown then waits for the other threads.
    if (made) {
        made->shutdown();
        delete made;
        engine = nullptr;
    }
    return status;
}
}  // namespace

int createComObjects() {
    // The session peer and the music decoder are made here by their layers as they land;
    // a failure returns non-zero and the game is skipped.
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
    std::streambuf* previousCerr = std::cerr.rdbuf(cerrFile.rdbuf());

    installQuitSignalHandlers();
    startSdlLibraries();
    startBitmapFonts();
    playerContextLock = new criticalSection_t;

    int status = 0;
    if (createComObjects() == 0) status = runEngine();

    sessionPeerObject = nullptr;
    musicDecoderObject = nullptr;
    delete playerContextLock;
    playerContextLock = nullptr;

    stopSdlLibraries();
    std::cerr.flush();
    std::cerr.rdbuf(previousCerr);
    cerrFile.close();
    return status;
}
