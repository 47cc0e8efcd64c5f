// test_chat_server.h - a stand-in for the chat server on 127.0.0.1, on a port of its own choosing.
// It speaks the wire the game's client must speak: XML texts each followed by one NUL byte, in
// both directions. It records what each client sends, and sends, to every client connected,
// what a test gives it; it may also close every client's connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class testChatServer_t {
public:
    testChatServer_t();
    ~testChatServer_t();
    testChatServer_t(const testChatServer_t&) = delete;
    testChatServer_t& operator=(const testChatServer_t&) = delete;

    int port() const { return listenPort; }
    std::string host() const { return "127.0.0.1:" + std::to_string(listenPort); }

    // The messages received so far, NUL removed, in arrival order.
    std::vector<std::string> messages() const;
    void clearMessages();
    // Waits until n messages arrived (or the deadline passed): true when they did.
    bool waitForMessages(size_t n, int deadlineMs = 30000) const;
    // Waits until n clients have connected in all.
    bool waitForClients(size_t n, int deadlineMs = 30000) const;

    // Sends raw bytes to every connected client (a message is its text and a NUL).
    void sendRaw(const std::string& bytes);
    void sendMessage(const std::string& xml) { sendRaw(xml + std::string(1, '\0')); }
    // Closes every client's connection from the server's side.
    void closeClients();

private:
    void serve();
    int listenFd = -1;
    int listenPort = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex m;
    mutable std::condition_variable changed;
    std::vector<int> clients;
    std::vector<std::string> pending;  // per client, the bytes of a message not yet ended
    std::vector<std::string> received;
    size_t accepted = 0;
    std::thread server;
};
