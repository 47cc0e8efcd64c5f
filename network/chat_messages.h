// chat_messages.h - the chat server's wire: NUL-ended XML texts of 8-bit characters.
//
// Sent:  "<racine><pseudo>NAME</pseudo><msg>TEXT</msg></racine>"                 a chat line
//        the same with "<priv>oui</priv>" before "</racine>"                      a private copy
//        "<who>...</who>" in four forms (chatStatusText)                          the status
// Received, by the root element's name (case-sensitive): who, racine (pseudo and msg children),
// NIGHT (text "0" rearms, any other disarms), SCROLL (LINE children), m, KILL, ECOUTEON,
// ECOUTEOFF, STORM (text "0" starts the storm, any other stops it); anything else does nothing.
// A received text holds at most CHAT_MESSAGE_MAX bytes before its NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class domElement_t;

constexpr size_t CHAT_MESSAGE_MAX = 65535;

enum chatMessageKind_t {
    CHATMSG_NONE = 0,
    CHATMSG_WHO,
    CHATMSG_LINE,
    CHATMSG_REARM,
    CHATMSG_DISARM,
    CHATMSG_SCROLL,
    CHATMSG_M,
    CHATMSG_KICK,
    CHATMSG_LISTEN_ON,
    CHATMSG_LISTEN_OFF,
    CHATMSG_STORM_ON,
    CHATMSG_STORM_OFF,
};

// Splits a received byte stream into messages at each NUL. A message longer than
// CHAT_MESSAGE_MAX is dropped whole: its bytes are discarded up to the next NUL, and the message
// after it is read as usual.
class chatFrameReader_t {
public:
    void feed(const char* bytes, size_t count, const std::function<void(const std::string&)>& onMessage);
    bool discarding() const { return overlong; }

private:
    std::string pending;
    bool overlong = false;
};

// The byte filter applied before parsing: every byte that is not a blank, not in '/'..'Z' and
// not a small letter becomes a blank.
void filterChatText(const std::string& text, std::string& destination);

// The kind of a parsed message by its root (null root: CHATMSG_NONE).
int classifyChatMessage(const domElement_t& root);
// The pseudo and msg children's texts of a racine root (empty when absent).
void parseChatLine(const domElement_t& root, std::string& pseudo, std::string& msg);
// The texts of a SCROLL root's LINE children, each followed by one blank.
std::string parseScrollLines(const domElement_t& root);

// A text made fit for a frame: the XML specials written as entities, and every control byte
// (below 0x20, and 0x7F) a blank, so that a text can neither change the frame's elements nor
// end it early. Latin-1 letters pass as they are.
std::string escapeChatText(const std::string& text);

// The chat line or private copy of the account name and the text (both escaped here).
std::string chatLineText(const std::string& name, const std::string& text, bool privateCopy);

// What the status reports, gathered from the game by the caller.
struct chatStatusFacts_t {
    std::string name;            // the account name
    int accountScore = 0;
    int accountId = 0;
    int playerCount = 0;
    int screenState = 0;
    bool downloading = false;    // the downloader is receiving
    int downloadPercent = 0;
    std::string mapName;
    int version = 0;             // the web service's protocol version
    int serverKey = 0;
    std::string selectedMap;     // name of the selected entry of the map list
    // In a game:
    bool modeCtf = false, modeDuel = false, modeSniper = false, modeTeam = false;
    int firstTeam = 0;           // team of the first player record
    int scoreGign = 0, scoreTerro = 0;
    int health = 0;              // the local player's
    bool host = false;
    bool disarmed = false, listening = false, lightningFlash = false;
};
// One of the four status forms: in a game, joining, downloading, in the lobby.
std::string chatStatusText(const chatStatusFacts_t& facts);
