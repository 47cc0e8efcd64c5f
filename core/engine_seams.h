// engine_seams.h - stand-ins for the objects and senders the frame calls before their own code
// exists: each keeps only what the frame and Engine::init touch. When an object's own header
// lands, its declaration here goes and its stubs in engine_seams.cpp go with it.
#pragma once

#include <atomic>
#include <vector>

#include "core/math3d.h"

class Aplayer;
class sessionPeer_t;
class font_t;
class CPhysEnv;


// The frame's call of the chat-status sender (stub: nothing is sent).
int sendChatStatus();

// The chat server's client (stubs: no connection; the senders return 1).
int connectChatServer(int* socketSlot, const char* host, int port);
int sendChatLine(const char* text);
int sendPrivateChatLine(const char* text);
