// engine_seams.cpp - the least bodies of the calls the frame and Engine::init make into code that
// lands later; each stub goes when its own code arrives. They keep the frame running: nothing is
// drawn, sent or played.
#include <GL/gl.h>

#include <functional>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/engine_seams.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/game_seams.h"
#include "core/player_seams.h"
#include "map/coll_move.h"
#include "map/world.h"


// --- Network senders ---------------------------------------------------------------------------
int sendChatStatus() { return 1; }

// --- Downloader --------------------------------------------------------------------------------
void Engine::downloadStep() {}
void Engine::drawDownloadProgress() {}


// --- The session, the receivers and the damage code (network and game rules) ------------------

// --- The chat server (chat-server code) ---------------------------------------------------------------
int connectChatServer(int*, const char*, int) { return 4; }
int sendChatLine(const char*) { return 1; }
int sendPrivateChatLine(const char*) { return 1; }
