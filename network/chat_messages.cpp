// chat_messages.cpp - framing, filtering, reading and writing the chat server's messages.
#include "network/chat_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dom_document.h"

// Turns the chat server's byte stream into messages and game facts into outgoing text. feed cuts
// the stream at NUL bytes, and filterChatText, classifyChatMessage and the two parse functions
// then reduce a message to a kind and its strings. In the other direction, chatLineText and
// chatStatusText build XML, passing names and other free text through escapeChatText. Only the
// frame reader keeps state between calls; the rest work on their arguments alone.
void chatFrameReader_t::feed(const char* bytes, size_t count,
                             const std::function<void(const std::string&)>& onMessage) {
    while (count > 0) {
        const void* nul = std::memchr(bytes, '\0', count);
        const size_t run = nul ? size_t(static_cast<const char*>(nul) - bytes) : count;
        if (!overlong) {
            // A message over the limit is dropped whole: overlong makes the following bytes be
            // skipped until its NUL, after which reading resumes normally.
            if (pending.size() + run > CHAT_MESSAGE_MAX) {
                overlong = true;
                pending.clear();
            } else {
                pending.append(bytes, run);
            }
        }
        // No NUL in what is left: the partial message stays in pending for the next call.
        if (!nul) return;
        if (!overlong) onMessage(pending);
        pending.clear();
        overlong = false;
        // Steps over the message and its NUL. For "ab\0cd", run is 2, "ab" is delivered, and the 2
        // remaining bytes "cd" wait in pending.
        bytes += run + 1;
        count -= run + 1;
    }
}

void filterChatText(const std::string& text, std::string& destination) {
    destination.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Keeps blanks, letters, digits and / : ; < = > ? @, which is enough for plain tags. Each
        // other byte becomes one blank, so the length is unchanged: "a-b" turns into "a b", and a
        // two-byte UTF-8 letter into two blanks.
        const bool kept = c == ' ' || (c >= '/' && c <= 'Z') || (c >= 'a' && c <= 'z');
        destination[i] = kept ? char(c) : ' ';
    }
}

int classifyChatMessage(const domElement_t& root) {
    if (root.isNull()) return CHATMSG_NONE;
    const std::string name = root.nodeName();
    if (name == "who") return CHATMSG_WHO;
    if (name == "racine") return CHATMSG_LINE;
    // The content "0" gives the weapons back; any other content, even none, disarms.
    if (name == "NIGHT") return root.text() == "0" ? CHATMSG_REARM : CHATMSG_DISARM;
    if (name == "SCROLL") return CHATMSG_SCROLL;
    if (name == "m") return CHATMSG_M;
    if (name == "KILL") return CHATMSG_KICK;
    if (name == "ECOUTEON") return CHATMSG_LISTEN_ON;
    if (name == "ECOUTEOFF") return CHATMSG_LISTEN_OFF;
    // The sense is inverted: "0" starts the storm and anything else ends it. chatStatusText
    // reports STORM the same way round.
    if (name == "STORM") return root.text() == "0" ? CHATMSG_STORM_ON : CHATMSG_STORM_OFF;
    return CHATMSG_NONE;
}

void parseChatLine(const domElement_t& root, std::string& pseudo, std::string& msg) {
    pseudo.clear();
    msg.clear();
    if (root.isNull() || root.nodeName() != "racine") return;
    // A later element of the same name wins, as in the web service's answers.
    for (const domElement_t& c : root.childNodes()) {
        const std::string n = c.nodeName();
        if (n == "pseudo") pseudo = c.text();
        else if (n == "msg") msg = c.text();
    }
}

std::string parseScrollLines(const domElement_t& root) {
    std::string joined;
    if (root.isNull() || root.nodeName() != "SCROLL") return joined;
    // Each LINE is followed by a blank, including the last: "a" and "b" give "a b ". Other
    // children are skipped.
    for (const domElement_t& c : root.childNodes())
        if (c.nodeName() == "LINE") joined += c.text() + " ";
    return joined;
}

std::string escapeChatText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Control characters become blanks; a NUL in particular would end the message early in a
        // reader that frames by NUL. Bytes from 0x80 up pass unchanged.
        default: out += (c < 0x20 || c == 0x7F) ? ' ' : ch;
        }
    }
    return out;
}

std::string chatLineText(const std::string& name, const std::string& text, bool privateCopy) {
    return "<racine><pseudo>" + escapeChatText(name) + "</pseudo><msg>" + escapeChatText(text) + "</msg>" +
           (privateCopy ? "<priv>oui</priv>" : "") + "</racine>";
}

namespace {
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    // vsnprintf cuts the result at 511 characters. Map and player names are therefore joined as
    // strings outside this function rather than passed through it.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The mode part of the in-game map text, with the team number (1 GIGN, 2 TERRO).
std::string modeText(const chatStatusFacts_t& f) {
    const int team = f.firstTeam + 1;
    // The first mode set wins, so a CTF game that also has modeTeam set reads "CTF #1" for
    // firstTeam 0.
    if (f.modeCtf) return formatted("CTF #%d", team);
    if (f.modeDuel) return formatted("DUEL #%d", team);
    if (f.modeSniper) return formatted("SNIPER #%d", team);
    if (f.modeTeam) return formatted("EQUIPE #%d", team);
    return "";
}

// Returns unescaped text, as selectedMap may hold any characters; chatStatusText escapes the
// result.
std::string lobbySite(const chatStatusFacts_t& f) {
    switch (f.screenState) {
    case 0: return formatted("Connexion v%d", f.version);
    case 2: return "Liste des parties";
    case 4: return "Recherche session";
    case 110: return formatted("Rejoindre  %d", f.serverKey);
    case 151: return "Creation " + f.selectedMap;
    default: return formatted("Etat %i", f.screenState);
    }
}
}  // namespace

// Picks one of four forms, tested in this order: game in progress, player connecting, map
// download, lobby. All open with <who> and the escaped name, and each branch must close the
// element itself.
std::string chatStatusText(const chatStatusFacts_t& f) {
    const std::string pseudo = "<who><pseudo>" + escapeChatText(f.name) + "</pseudo>";
    if (f.playerCount > 0 && f.screenState != 62) {
        const bool teamScore = f.modeCtf || f.modeDuel;
        // CTF and duel report the score of the player's side; the other modes report the account's
        // own score.
        const int score = teamScore ? (f.firstTeam == 0 ? f.scoreGign : f.scoreTerro) : f.accountScore;
        // One bit per mode, so combinations survive here although modeText names a single one: CTF
        // with team play gives 1 + 8 = 9.
        const int mode = int(f.modeCtf) + 2 * int(f.modeDuel) + 4 * int(f.modeSniper) + 8 * int(f.modeTeam);
        return pseudo + formatted("<site>Partie en cours v%d</site>", f.version) + "<map>" +
               escapeChatText(f.mapName + " " + modeText(f)) + "</map>" +
               formatted("<score>%i</score><life>%i</life><id_player>%i</id_player><host>%i</host><MODE>%i</MODE>"
                         "<DESARME>%s</DESARME><ECOUTE>%s</ECOUTE><STORM>%s</STORM></who>",
                         score, f.health, f.accountId, int(f.host), mode, f.disarmed ? "1" : "0",
                         f.listening ? "1" : "0", f.lightningFlash ? "0" : "1");
    }
    // Reached with players present only when screenState is 62, since the branch above took the
    // other states.
    if (f.playerCount > 0)
        return pseudo + formatted("<site>CNX JOUEUR %i</site><score>%i</score></who>", f.playerCount, f.accountScore);
    if (f.downloading)
        return pseudo + "<site>Dans le jeu</site><map>" + escapeChatText(f.mapName) +
               formatted(" %i/100</map><score>%i</score><life>0</life></who>", f.downloadPercent, f.accountScore);
    return pseudo + "<site>" + escapeChatText(lobbySite(f)) + "</site>" +
           formatted("<score>%i</score></who>", f.accountScore);
}
