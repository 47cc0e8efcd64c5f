// chat_client.h - the chat server's connection: connecting, the receive thread, what each
// received message changes, and the three senders. The wire is in network/chat_messages.h.
//
// Threads: the main thread connects, sends and closes; the receive thread (Engine::chatThread)
// is the socket's only reader and applies each message under playersLock. Sends never wait:
// a message the socket does not take whole waits in Engine::chatOutgoing for the next send.
#pragma once

#include <string>

class Engine;

constexpr int CHAT_DEFAULT_PORT = 3159;
constexpr int CHAT_CONNECT_TIMEOUT_MS = 5000;
constexpr size_t CHAT_OUTGOING_MAX = 65536;  // a message that does not fit behind these is dropped

// Connects to host ("name" or "name:port"; port when the host names none) and starts the receive
// thread of the global engine. 0 on success; 2 when the name does not resolve, 3 when no socket
// can be made, 4 when the connection fails, 5 when the thread cannot start (or there is no
// engine). A socket made stays in the slot after a failure, so that the menus do not try again.
int connectChatServer(int* socketSlot, const char* host, int port);
int connectChatServer(Engine& e, int* socketSlot, const char* host, int port);

// The receive loop on the socket in the slot (read once at the start); ends when the server
// closes the connection or shut-down shuts the socket down. Nothing restarts it.
void chatReceiveThread(Engine& e, const int* socketSlot);

// One received message: ignored when empty, filtered, then applied.
void onChatServerText(Engine& e, const std::string& text);
// Applies one filtered message, under playersLock.
void handleChatServerMessage(Engine& e, const std::string& text);

// The senders of the global engine; each returns 1. The two chat senders send nothing without an
// account record or account name, with an empty text, or without a socket; the status also
// nothing in LAN mode.
int sendChatLine(const char* text);
int sendPrivateChatLine(const char* text);
int sendChatStatus();
int sendChatLine(Engine& e, const char* text, bool privateCopy);
int sendChatStatus(Engine& e);
