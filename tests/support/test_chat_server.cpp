// test_chat_server.cpp - the stand-in chat server: one thread accepts and reads every client.
#include "test_chat_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "loopback_port.h"

// Accepts chat clients on a loopback port and cuts what they send into NUL-ended messages. One
// thread does the accepting, the reading and, during the run, the closing of sockets, while test
// threads send, shut down or wait from outside. The mutex guards the client list, the partial
// texts, the received messages and the connection count, and the condition variable wakes the
// waits when a message or a client arrives.
testChatServer_t::testChatServer_t() {
    listenFd = listenOnLoopback(listenPort);
    if (listenFd >= 0) server = std::thread([this] { serve(); });
}

testChatServer_t::~testChatServer_t() {
    stopping = true;
    // The thread polls and closes these sockets itself, so it has to end before they are closed
    // here.
    if (server.joinable()) server.join();
    for (int fd : clients) ::close(fd);
    if (listenFd >= 0) ::close(listenFd);
}

std::vector<std::string> testChatServer_t::messages() const {
    std::lock_guard<std::mutex> hold(m);
    return received;
}

void testChatServer_t::clearMessages() {
    std::lock_guard<std::mutex> hold(m);
    received.clear();
}

bool testChatServer_t::waitForMessages(size_t n, int deadlineMs) const {
    std::unique_lock<std::mutex> hold(m);
    return changed.wait_for(hold, std::chrono::milliseconds(deadlineMs), [&] { return received.size() >= n; });
}

bool testChatServer_t::waitForClients(size_t n, int deadlineMs) const {
    std::unique_lock<std::mutex> hold(m);
    // accepted counts connections over the whole life and does not fall when a client leaves.
    return changed.wait_for(hold, std::chrono::milliseconds(deadlineMs), [&] { return accepted >= n; });
}

void testChatServer_t::sendRaw(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(m);
    for (int fd : clients) {
        size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += size_t(n);
        }
    }
}

// Shut down only: the serving thread, which may be reading them, sees the end and closes them.
void testChatServer_t::closeClients() {
    std::lock_guard<std::mutex> hold(m);
    for (int fd : clients) ::shutdown(fd, SHUT_RDWR);
}

void testChatServer_t::serve() {
    while (!stopping) {
        // Slot 0 is the listener and the clients follow. The list is a copy, so the lock is not
        // held during poll, and a new client joins in the next round.
        std::vector<pollfd> polled{{listenFd, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> hold(m);
            for (int fd : clients) polled.push_back({fd, POLLIN, 0});
        }
        if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
        if (polled[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> hold(m);
                clients.push_back(fd);
                pending.emplace_back();
                ++accepted;
                changed.notify_all();
            }
        }
        for (size_t i = 1; i < polled.size(); ++i) {
            if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[8192];
            const ssize_t n = ::recv(polled[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            std::lock_guard<std::mutex> hold(m);
            // Found by descriptor, as earlier removals in this round shift the positions; clients
            // and pending are always changed at the same slot.
            size_t slot = 0;
            while (slot < clients.size() && clients[slot] != polled[i].fd) ++slot;
            if (slot == clients.size()) continue;  // closed meanwhile
            if (n <= 0) {
                ::close(clients[slot]);
                clients.erase(clients.begin() + long(slot));
                pending.erase(pending.begin() + long(slot));
                continue;
            }
            // A text may span several reads and one read may hold several: "ab", NUL, "c" stores
            // one message and leaves "c" pending.
            for (ssize_t k = 0; k < n; ++k) {
                if (buffer[k] != '\0') {
                    pending[slot] += buffer[k];
                    continue;
                }
                received.push_back(pending[slot]);
                pending[slot].clear();
            }
            changed.notify_all();
        }
    }
}
