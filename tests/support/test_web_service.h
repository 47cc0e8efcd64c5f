// test_web_service.h - a stand-in for the game's web service on 127.0.0.1, on a port of its
// own choosing: it unscrambles and records every query and answers the sixteen methods from a
// table that a test may change, or fails in a chosen way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class testWebService_t {
public:
    enum failure_t {
        ANSWER_TABLE,              // the method's answer from the table
        ANSWER_HTML_ERROR,         // an HTML error page, status 404
        ANSWER_EMPTY,              // status 200, no body
        ANSWER_SERVER_ERROR_XML,   // status 500 with the table's XML
        ANSWER_CLOSE,              // the connection is closed without an answer
        ANSWER_SLOW,               // the answer comes after slowMs
        ANSWER_ATTRIBUTE_MISSING,  // the method's answer with a required attribute left out
        ANSWER_OVERSIZED,          // 2 MiB of XML
    };

    struct query_t {
        std::string method;
        std::map<std::string, std::string> values;  // percent-decoded, Latin-1
        std::string text;                            // the unscrambled query text
    };

    explicit testWebService_t(uint32_t key = 0x3C7A91E5u);
    ~testWebService_t();
    testWebService_t(const testWebService_t&) = delete;
    testWebService_t& operator=(const testWebService_t&) = delete;

    // "127.0.0.1:<port>", for the client's web host.
    std::string host() const;
    int port() const { return listenPort; }

    void setAnswer(const std::string& method, const std::string& xmlBody);
    void setFailure(failure_t mode) { failure = mode; }
    int slowMs = 3000;

    std::vector<query_t> queries() const;
    void clearQueries();
    // Waits (up to the deadline) until at least n queries arrived.
    bool waitForQueries(size_t n, int deadlineMs = 30000) const;

    // The service's reading of a query: "1" + hexadecimal pairs unscrambled with the key, then
    // split at '&' and '=' and percent-decoded. False when the text is not of that form.
    static bool unscramble(const std::string& crypt, uint32_t key, std::string& query);
    static std::map<std::string, std::string> parseQuery(const std::string& query);

    // The table's answer of a method, and the same answer without its required attribute.
    static std::string tableAnswer(const std::string& method);
    static std::string answerWithoutAttribute(const std::string& method);

    // Accounts of the service's own, as the real service keeps them. Once one is added, get_id
    // answers the id of the account with that pseudo and password (0 for none), and info_joueur
    // answers an account's own pseudo, score and grade when LENUM and LEPASS name it (ERROR 1
    // otherwise), with the chat server set here as RUVOVORO (the table's when none is set).
    void addAccount(const std::string& pseudo, const std::string& password, int id);
    void setChatServer(const std::string& host);

    // A game list kept by the service. Once on: set_server, from a known account, registers a game
    // at the address its request came from and answers its new key; joinserver answers a new
    // participation for a game kept (0 for another key); delete_server from the game's host removes
    // it; get_server lists the games kept.
    void keepGames();
    struct game_t {
        int key = 0;
        int hostId = 0;
        std::string ip, hostName, map, md5, desc, version;
        std::map<int, int> participations;  // by account id, the participation joinserver answered
    };
    std::vector<game_t> games() const;

private:
    struct account_t {
        std::string pseudo, password;
        int id = 0;
    };
    void serve();
    void answer(int fd);
    std::string bodyFor(const std::string& method);
    // The answer from the accounts and the games kept, when they hold the method; false otherwise.
    bool keptAnswer(const query_t& q, const std::string& peer, std::string& body);
    const account_t* accountOf(const query_t& q) const;  // m held

    uint32_t scrambleKey;
    int listenFd = -1;
    int listenPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<failure_t> failure{ANSWER_TABLE};
    mutable std::mutex m;
    mutable std::condition_variable arrived;
    std::vector<query_t> recorded;
    std::map<std::string, std::string> overrides;
    std::vector<account_t> accounts;
    std::string chatServer;
    bool gamesKept = false;
    std::vector<game_t> kept;
    int nextKey = 57, nextParticipation = 9;
    std::thread server;
};
