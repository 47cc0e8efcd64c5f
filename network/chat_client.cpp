// chat_client.cpp - the chat server's connection and its receive thread.
#include "network/chat_client.h"

#include <sys/socket.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "core/engine.h"
#include "network/chat_messages.h"
#include "platform/tcp_socket.h"

// Opens the chat connection, runs its receive loop and tears it down. Connecting first closes any
// earlier connection, then resolves, connects and starts a thread that feeds received bytes
// through a chatFrameReader_t to onChatServerText. Closing wakes that thread and joins it before
// the socket goes.
int connectChatServer(int* socketSlot, const char* host, int port) {
    if (!engine) return 5;
    return connectChatServer(*engine, socketSlot, host, port);
}

int connectChatServer(Engine& e, int* socketSlot, const char* host, int port) {
    e.closeChatConnection();  // one connection at a time, its thread joined
    *socketSlot = SOCKET_NONE;
    std::string name;
    int chatPort = port;
    socketAddress_t address;
    if (!host || !splitHostPort(host, port, name, chatPort) || !resolveHost(name, chatPort, address)) return 2;
    *socketSlot = openTcpSocket(address);
    if (*socketSlot == SOCKET_NONE) return 3;
    if (!connectWithin(*socketSlot, address, CHAT_CONNECT_TIMEOUT_MS)) return 4;
    try {
        e.chatThread = std::thread(chatReceiveThread, std::ref(e), socketSlot);
    } catch (const std::system_error& x) {
        std::cerr << "chat: the receive thread could not start: " << x.what() << std::endl;
        return 5;
    }
    return 0;
}

void chatReceiveThread(Engine& e, const int* socketSlot) {
    // Copied once, so later changes to the slot do not affect the loop; the slot must stay valid
    // until this read.
    const int fd = *socketSlot;
    chatFrameReader_t reader;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the server closed, or shut-down shut the socket down
        reader.feed(buffer, size_t(n), [&e](const std::string& text) { onChatServerText(e, text); });
    }
}

// The order matters: closing before the join could let the descriptor's number be reused while the
// thread still reads from it. The caller must not hold playersLock, which the thread may be
// waiting for, nor be that thread.
void Engine::closeChatConnection() {
    shutdownSocket(chatSocket);  // wakes the receive thread
    if (chatThread.joinable()) chatThread.join();
    closeSocket(chatSocket);
    chatOutgoing.clear();
}
