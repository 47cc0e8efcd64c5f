// test_web_service.cpp - the stand-in web service: one listening socket on 127.0.0.1, one
// connection served at a time by its own thread.
#include "test_web_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {
// Plays the web service: each request carries a scrambled query string, which is unscrambled,
// parsed, recorded and answered with XML. The body comes from the first source that has one: an
// answer set by the test, then the accounts and games kept in memory, then the fixed table. A
// failure mode can replace, delay or spoil that answer. One thread serves the connections in turn,
// and the mutex guards what tests set or read meanwhile: overrides, accounts, games and the query
// record. keptAnswer runs before the query is recorded, and this order has to stay.
const char* const XML_HEAD = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

struct tableRow_t {
    const char* method;
    const char* body;                // answer, without the XML declaration
    const char* withoutAttribute;    // the same with a required attribute left out (null: none)
};

// Rows are looked up by method name and the first match counts. The byte e9 is an accented e in
// ISO-8859-1, the encoding XML_HEAD declares; read as UTF-8 it would be invalid. In info_joueur
// the shortened form lacks the ID of MP3, in get_server the SERVERID of the second entry.
const tableRow_t TABLE[] = {
    {"nouveaujoueur", "<REPONSE><IDPLAYER>42</IDPLAYER><PWDPLAYER>s3cret</PWDPLAYER></REPONSE>", nullptr},
    {"get_id", "<REPONSE><ID_PLAYER>42</ID_PLAYER></REPONSE>", nullptr},
    {"info_joueur",
     "<JOUEUR><NAME>R\xe9mi</NAME><ERROR>0</ERROR><TENUE_SPEC>16</TENUE_SPEC><TENUE_SPEC>18</TENUE_SPEC>"
     "<MP3 ID=\"7\">dula_2</MP3><MODEL>x</MODEL><IS_OP>1</IS_OP><VALIDE>1</VALIDE><MSG1>un</MSG1><MSG2>deux</MSG2>"
     "<MSG3>trois</MSG3><MSG4>quatre</MSG4><SCORE>1234</SCORE><SCROLL>abc</SCROLL><STATS>stats</STATS>"
     "<PANEL>panel</PANEL><RUVOVORO>chat.example:3159</RUVOVORO><IDGRADE>5</IDGRADE><NOMGRADE>Sergent</NOMGRADE>"
     "<LVLARME>3</LVLARME><NIVEAU>12</NIVEAU></JOUEUR>",
     "<JOUEUR><NAME>R\xe9mi</NAME><MP3>dula_2</MP3><SCORE>1234</SCORE></JOUEUR>"},
    {"get_map",
     "<MAPS><MAP><NAME>bv_arena</NAME><MAPPEUR>Paul</MAPPEUR><WADMD5>0123456789abcdef0123456789abcdef</WADMD5>"
     "<BSPMD5>fedcba9876543210fedcba9876543210</BSPMD5><HOST>dl.example</HOST></MAP>"
     "<MAP><NAME>bv_ctf</NAME><MAPPEUR>Lise</MAPPEUR><HOST>dl.example</HOST></MAP></MAPS>",
     nullptr},
    {"get_mp3",
     "<MP3S><MP3><NAME>dula_1</NAME><COMMENTAIRE>calme</COMMENTAIRE><HOST>dl.example</HOST><ID>1</ID></MP3>"
     "<MP3><NAME>dula_2</NAME><COMMENTAIRE>vif</COMMENTAIRE><HOST>dl.example</HOST><ID>2</ID></MP3></MP3S>",
     nullptr},
    {"get_server",
     "<SERVERS><SERVER IP=\"10.0.0.5\" SERVERID=\"77\" PLAYERID=\"42\"><NOM>Chez R\xe9mi</NOM><VERSION>157</VERSION>"
     "<COMMENT>bv_arena</COMMENT><MD5>0123456789abcdef0123456789abcdef</MD5><DESC>pas de camping</DESC>"
     "<MAP>bv_arena</MAP></SERVER>"
     "<SERVER IP=\"10.0.0.6\" SERVERID=\"78\" PLAYERID=\"43\"><NOM>Deux</NOM><MAP>bv_ctf</MAP></SERVER></SERVERS>",
     "<SERVERS><SERVER IP=\"10.0.0.5\" SERVERID=\"77\" PLAYERID=\"42\"><NOM>Un</NOM></SERVER>"
     "<SERVER IP=\"10.0.0.6\" PLAYERID=\"43\"><NOM>Deux</NOM></SERVER></SERVERS>"},
    {"set_server", "<SERVEUR>57</SERVEUR>", nullptr},
    {"joinserver", "<PARTICIPATION>9</PARTICIPATION>", nullptr},
    {"quitter_server", "<OK>1</OK>", nullptr},
    {"delete_server", "<OK>1</OK>", nullptr},
    {"set_mp3", "<OK>1</OK>", nullptr},
    {"se_faire_tuer",
     "<GRADE><IDGRADE>6</IDGRADE><NOMGRADE>Adjudant</NOMGRADE><NIVEAU>13</NIVEAU><LVLARME>4</LVLARME></GRADE>",
     nullptr},
    {"get_niveau_grade",
     "<GRADE><IDGRADE>5</IDGRADE><NOMGRADE>abc</NOMGRADE><NIVEAU>12</NIVEAU><LVLARME>3</LVLARME></GRADE>", nullptr},
    {"get_tournois",
     "<TOURNOIS><T><DESC>Coupe</DESC><MAP>bv_arena</MAP><ID>3</ID><ROUND>1</ROUND><TIMEOUT>600</TIMEOUT></T>"
     "<T><DESC>Ligue</DESC><ID>4</ID><ROUND>2</ROUND></T></TOURNOIS>",
     nullptr},
    {"info_tournois",
     "<INFO><DETAIL><CAMP>2</CAMP></DETAIL><CAMP>9</CAMP><TEAM><EKIP><NAME>A</NAME><JOUEUR><PLAYER>p1</PLAYER>"
     "<PLAYER>p2</PLAYER><PLAYER>p3</PLAYER></JOUEUR></EKIP><EKIP><JOUEUR><PLAYER>q1</PLAYER></JOUEUR></EKIP>"
     "</TEAM></INFO>",
     nullptr},
    {"get_objet",
     "<OBJETS><OBJ><TYPE>1</TYPE><X>10</X><Y>-20.5</Y><Z>30</Z><DX>1</DX><DY>0</DY><DZ>0</DZ><HX>0</HX><HY>0</HY>"
     "<HZ>1</HZ><ID>5</ID></OBJ><OBJ><TYPE>0</TYPE><X>1</X></OBJ><OTHER><TYPE>1</TYPE></OTHER>"
     "<OBJ><TYPE>2</TYPE><X>-100</X><Y>0</Y><Z>64</Z><HZ>1</HZ></OBJ></OBJETS>",
     nullptr},
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Two more characters must follow and both be hex digits, or the percent sign is kept as
        // it stands. "%41" gives 4 * 16 + 1 = 65, the letter A. A plus sign is not turned into a
        // space.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

void sendAll(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += size_t(n);
    }
}

// A text as element content.
std::string xmlText(const std::string& s) {
    std::string out;
    // One pass over the input, so the ampersand that a replacement writes is not escaped again.
    // Quotes are replaced too, because get_server puts the peer address in an attribute.
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string valueOf(const testWebService_t::query_t& q, const char* key) {
    auto it = q.values.find(key);
    return it == q.values.end() ? std::string() : it->second;
}

std::string httpAnswer(int status, const char* reason, const char* type, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
}  // namespace

testWebService_t::testWebService_t(uint32_t key) : scrambleKey(key) {
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (listenFd >= 0 && ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::listen(listenFd, 16) == 0) {
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
        listenPort = ntohs(a.sin_port);
        // Started last, when the port is known and the socket listens; clients that connect before
        // the first accept wait in the backlog.
        server = std::thread([this] { serve(); });
    }
}

testWebService_t::~testWebService_t() {
    stopping = true;
    if (server.joinable()) server.join();
    if (listenFd >= 0) ::close(listenFd);
}

std::string testWebService_t::host() const { return "127.0.0.1:" + std::to_string(listenPort); }

void testWebService_t::setAnswer(const std::string& method, const std::string& xmlBody) {
    std::lock_guard<std::mutex> hold(m);
    // An override wins over the kept accounts and games, the table and the form without an
    // attribute.
    overrides[method] = xmlBody;
}

std::vector<testWebService_t::query_t> testWebService_t::queries() const {
    std::lock_guard<std::mutex> hold(m);
    return recorded;
}

void testWebService_t::clearQueries() {
    std::lock_guard<std::mutex> hold(m);
    recorded.clear();
}

bool testWebService_t::waitForQueries(size_t n, int deadlineMs) const {
    std::unique_lock<std::mutex> hold(m);
    return arrived.wait_for(hold, std::chrono::milliseconds(deadlineMs), [&] { return recorded.size() >= n; });
}

bool testWebService_t::unscramble(const std::string& crypt, uint32_t key, std::string& query) {
    query.clear();
    // The text is a leading "1" and then pairs of hex digits, so its length is odd. A lone "1"
    // passes and gives an empty query.
    if (crypt.empty() || crypt[0] != '1' || crypt.size() % 2 != 1) return false;
    for (size_t i = 1; i < crypt.size(); i += 2) {
        const int hi = hexValue(crypt[i]), lo = hexValue(crypt[i + 1]);
        if (hi < 0 || lo < 0) return false;
        const size_t index = (i - 1) / 2;
        // The key's four bytes are used in turn from the lowest: with key 0x04030201 the text
        // "16063" gives 0x60 ^ 0x01 = 'a' and 0x63 ^ 0x02 = 'a', and a fifth byte would use 0x01
        // again.
        query += char((hi * 16 + lo) ^ ((key >> (8 * (index % 4))) & 0xFF));
    }
    return true;
}

std::map<std::string, std::string> testWebService_t::parseQuery(const std::string& query) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Split before decoding, so an encoded & or = stays inside its key or value. Only the
        // first = divides: "a=b=c" gives a the value "b=c". A piece without = is dropped, and a
        // repeated key keeps its last value.
        if (eq != std::string::npos) out[percentDecode(pair.substr(0, eq))] = percentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

std::string testWebService_t::tableAnswer(const std::string& method) {
    for (const tableRow_t& r : TABLE)
        if (method == r.method) return r.body;
    return "<ERREUR>methode inconnue</ERREUR>";
}

// Methods whose row has no shortened form get their full answer, and unknown ones the error
// element of tableAnswer.
std::string testWebService_t::answerWithoutAttribute(const std::string& method) {
    for (const tableRow_t& r : TABLE)
        if (method == r.method) return r.withoutAttribute ? r.withoutAttribute : r.body;
    return tableAnswer(method);
}

void testWebService_t::addAccount(const std::string& pseudo, const std::string& password, int id) {
    std::lock_guard<std::mutex> hold(m);
    accounts.push_back({pseudo, password, id});
}

void testWebService_t::setChatServer(const std::string& host) {
    std::lock_guard<std::mutex> hold(m);
    chatServer = host;
}

void testWebService_t::keepGames() {
    std::lock_guard<std::mutex> hold(m);
    // From here set_server, joinserver, delete_server and get_server work on the kept list, and
    // registering or joining a game needs an account.
    gamesKept = true;
}

std::vector<testWebService_t::game_t> testWebService_t::games() const {
    std::lock_guard<std::mutex> hold(m);
    return kept;
}

// Called with m held: it reads accounts unlocked, and locking here would deadlock since keptAnswer
// already holds the mutex. The pointer leads into the vector and must not be used once the lock is
// released, as addAccount may move the elements.
const testWebService_t::account_t* testWebService_t::accountOf(const query_t& q) const {
    const int id = std::atoi(valueOf(q, "LENUM").c_str());
    for (const account_t& a : accounts)
        if (a.id == id && a.password == valueOf(q, "LEPASS")) return &a;
    return nullptr;
}

// Answers from the accounts and games, and returns false where the table should answer instead.
// The lock is held throughout, so a check and the change it leads to are one step for other
// threads. body is given without the XML declaration, which answer() adds.
bool testWebService_t::keptAnswer(const query_t& q, const std::string& peer, std::string& body) {
    std::lock_guard<std::mutex> hold(m);
    if (!accounts.empty() && q.method == "get_id") {
        // 0 stays for a wrong login or password; if several accounts match, the last one counts.
        int id = 0;
        for (const account_t& a : accounts)
            if (a.pseudo == valueOf(q, "LELOGIN") && a.password == valueOf(q, "LEPASS")) id = a.id;
        body = "<REPONSE><ID_PLAYER>" + std::to_string(id) + "</ID_PLAYER></REPONSE>";
        return true;
    }
    if (!accounts.empty() && q.method == "info_joueur") {
        const account_t* a = accountOf(q);
        if (!a) {
            body = "<JOUEUR><ERROR>1</ERROR></JOUEUR>";
            return true;
        }
        body = "<JOUEUR><NAME>" + xmlText(a->pseudo) +
               "</NAME><ERROR>0</ERROR><MP3 ID=\"1\">dula_1</MP3><IS_OP>0</IS_OP><VALIDE>1</VALIDE>"
               "<SCORE>100</SCORE><SCROLL>Bienvenue " + xmlText(a->pseudo) + "</SCROLL><STATS>score 100</STATS>"
               "<PANEL>Bonjour " + xmlText(a->pseudo) + "</PANEL><RUVOVORO>" +
               xmlText(chatServer.empty() ? "chat.example:3159" : chatServer) +
               "</RUVOVORO><IDGRADE>5</IDGRADE><NOMGRADE>Sergent</NOMGRADE><LVLARME>3</LVLARME><NIVEAU>12</NIVEAU>"
               "</JOUEUR>";
        return true;
    }
    if (!gamesKept) return false;
    // Null for an unknown player; get_server is answered anyway, the other three refuse with 0.
    const account_t* a = accountOf(q);
    if (q.method == "set_server") {
        if (!a) {
            body = "<SERVEUR>0</SERVEUR>";
            return true;
        }
        game_t g;
        // nextKey rises with each game, so a key is not used again after delete_server.
        g.key = nextKey++;
        g.hostId = a->id;
        g.ip = peer;
        g.hostName = a->pseudo;
        // The map travels in LECOMMENT; get_server returns it both as COMMENT and as MAP.
        g.map = valueOf(q, "LECOMMENT");
        g.md5 = valueOf(q, "MD5");
        g.desc = valueOf(q, "DESC");
        g.version = valueOf(q, "LAVERSION");
        kept.push_back(g);
        body = "<SERVEUR>" + std::to_string(g.key) + "</SERVEUR>";
        return true;
    }
    if (q.method == "joinserver") {
        const int key = std::atoi(valueOf(q, "SERVERID").c_str());
        // 0 remains when the player or the game is unknown. Joining again replaces the player's
        // earlier number with a new one, as participations is keyed by account id.
        int participation = 0;
        for (game_t& g : kept)
            if (a && g.key == key) participation = g.participations[a->id] = nextParticipation++;
        body = "<PARTICIPATION>" + std::to_string(participation) + "</PARTICIPATION>";
        return true;
    }
    if (q.method == "delete_server") {
        const int key = std::atoi(valueOf(q, "CLE_SERVEUR").c_str());
        bool removed = false;
        // Only the account that registered the game removes it; with no account the loop does not
        // run. The break follows the erase at once, since the positions behind it have shifted.
        for (size_t i = 0; a && i < kept.size(); ++i)
            if (kept[i].key == key && kept[i].hostId == a->id) {
                kept.erase(kept.begin() + long(i));
                removed = true;
                break;
            }
        body = removed ? "<OK>1</OK>" : "<OK>0</OK>";
        return true;
    }
    if (q.method == "get_server") {
        body = "<SERVERS>";
        for (const game_t& g : kept)
            body += "<SERVER IP=\"" + xmlText(g.ip) + "\" SERVERID=\"" + std::to_string(g.key) + "\" PLAYERID=\"" +
                    std::to_string(g.hostId) + "\"><NOM>" + xmlText(g.hostName) + "</NOM><VERSION>" + xmlText(g.version) +
                    "</VERSION><COMMENT>" + xmlText(g.map) + "</COMMENT><MD5>" + xmlText(g.md5) + "</MD5><DESC>" +
                    xmlText(g.desc) + "</DESC><MAP>" + xmlText(g.map) + "</MAP></SERVER>";
        body += "</SERVERS>";
        return true;
    }
    // Methods such as quitter_server and set_mp3 fall through to the table even when games are
    // kept.
    return false;
}

std::string testWebService_t::bodyFor(const std::string& method) {
    {
        std::lock_guard<std::mutex> hold(m);
        auto it = overrides.find(method);
        if (it != overrides.end()) return XML_HEAD + it->second;
    }
    if (failure == ANSWER_ATTRIBUTE_MISSING) return XML_HEAD + answerWithoutAttribute(method);
    return XML_HEAD + tableAnswer(method);
}

void testWebService_t::serve() {
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Served to the end before the next accept, so a slow answer keeps later clients waiting
        // in the backlog.
        answer(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

void testWebService_t::answer(int fd) {
    std::string head;
    char buf[4096];
    // The head may come in several reads. The connection is dropped without an answer or a record
    // after 5 seconds of silence or when the client closes; reaching 64 KiB ends the reading.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, size_t(n));
    }
    // "GET /script/brennavolt/xml_layer.php?crypt=<text> HTTP/1.1"
    static const std::string prefix = "GET /script/brennavolt/xml_layer.php?crypt=";
    // A wrong path gets 404 here and bad scrambled text 400 below; neither is recorded, so
    // waitForQueries does not count them.
    if (head.compare(0, prefix.size(), prefix) != 0) {
        sendAll(fd, httpAnswer(404, "Not Found", "text/html", "<html><body>404</body></html>"));
        return;
    }
    const size_t end = head.find(' ', prefix.size());
    const std::string crypt = head.substr(prefix.size(), end - prefix.size());
    query_t q;
    if (!unscramble(crypt, scrambleKey, q.text)) {
        sendAll(fd, httpAnswer(400, "Bad Request", "text/html", "<html><body>bad crypt</body></html>"));
        return;
    }
    q.values = parseQuery(q.text);
    q.method = q.values["method"];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    char peer[INET_ADDRSTRLEN] = {};
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&from), &fromLength) == 0)
        ::inet_ntop(AF_INET, &from.sin_addr, peer, sizeof peer);
    // What the accounts and games kept answer is settled before the query shows as arrived, so
    // that a test that saw a registration finds its game.
    std::string keptBody;
    bool overridden = false;
    {
        std::lock_guard<std::mutex> hold(m);
        overridden = overrides.count(q.method) != 0;
    }
    // keptAnswer changes the game list, so it runs only in the plain mode and only for a method
    // with no override: a set_server query under a failure mode registers no game. keptBody stays
    // empty when the call is skipped or declines.
    if (!overridden && failure == ANSWER_TABLE && keptAnswer(q, peer, keptBody)) keptBody = XML_HEAD + keptBody;
    {
        std::lock_guard<std::mutex> hold(m);
        // Recorded in the failure modes too, so a test can wait for a query that gets no answer.
        recorded.push_back(q);
    }
    arrived.notify_all();

    switch (failure.load()) {
    case ANSWER_HTML_ERROR:
        sendAll(fd, httpAnswer(404, "Not Found", "text/html", "<html><head><title>404</title></head><body>Not Found"));
        return;
    case ANSWER_EMPTY:
        sendAll(fd, httpAnswer(200, "OK", "text/xml", ""));
        return;
    case ANSWER_SERVER_ERROR_XML:
        sendAll(fd, httpAnswer(500, "Internal Server Error", "text/xml", bodyFor(q.method)));
        return;
    case ANSWER_CLOSE:
        return;
    case ANSWER_SLOW: {
        // The answer waits; a client that gives up first (its connection closes) ends the wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(slowMs);
        // poll waits 20 ms at a time, so that the destructor is not held up for the whole delay.
        // Extra bytes from the client are read and ignored.
        while (!stopping && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) return;
        }
        break;
    }
    case ANSWER_OVERSIZED: {
        // Grows in steps of 39 bytes until it reaches 2 MiB, 2097152 bytes, and then gets its end
        // tag, so the XML is complete and only its size is unusual.
        std::string big = std::string(XML_HEAD) + "<R>";
        while (big.size() < (2u << 20)) big += "<X>0123456789abcdef0123456789abcdef</X>";
        sendAll(fd, httpAnswer(200, "OK", "text/xml", big + "</R>"));
        return;
    }
    default:
        break;
    }
    // An empty keptBody means nothing was kept for this method, and bodyFor picks the override or
    // the table answer.
    sendAll(fd, httpAnswer(200, "OK", "text/xml; charset=ISO-8859-1", keptBody.empty() ? bodyFor(q.method) : keptBody));
}
