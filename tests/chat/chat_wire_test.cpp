// chat_wire_test.cpp - the chat server's wire without a connection: framing at NUL bytes, the
// byte filter, what each root means, the texts the client sends, and the four status forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/chat_messages.h"
#include "platform/dom_document.h"

namespace {
// Each test here feeds fixed byte strings to the chat functions and compares the results with
// tables of rows. framesOf sends a stream through one frame reader in pieces of a chosen size, so
// a message can be split anywhere. kindOf repeats the steps for a received message: filter the
// bytes, parse the XML, then classify the root. The remaining tests call the line, scroll, escape
// and status functions directly, and the expected texts are exact to the byte.
std::vector<std::string> framesOf(const std::string& stream, size_t piece) {
    // The same reader takes every piece, because the start of an unfinished message has to survive
    // until a later feed brings its NUL.
    chatFrameReader_t reader;
    std::vector<std::string> out;
    for (size_t i = 0; i < stream.size(); i += piece)
        reader.feed(stream.data() + i, std::min(piece, stream.size() - i),
                    [&](const std::string& m) { out.push_back(m); });
    return out;
}

// The NUL is added as a one-character std::string; a "\0" literal would be read as an empty C
// string and add nothing.
std::string nul(const std::string& text) { return text + std::string(1, '\0'); }

// The kind of a received text, filtered as the receive thread filters it.
int kindOf(const std::string& received) {
    // The filter has to run before the parse: it blanks bytes that XML needs, so the kind depends
    // on the filtered text and not on the received one.
    std::string filtered;
    filterChatText(received, filtered);
    domDocument_t doc;
    // Text that does not parse gives the same kind as an unknown root, so a CHATMSG_NONE row does
    // not tell which of the two happened.
    if (!doc.loadXML(filtered)) return CHATMSG_NONE;
    return classifyChatMessage(doc.documentElement());
}
}  // namespace

TEST(ChatFrames, EachNulEndsOneMessageWhereverTheBytesBreak) {
    // The stream is 43 bytes long and holds an empty message, nul(""), which must come out as an
    // empty string and not be skipped.
    const std::string stream = nul("<who/>") + nul("<racine><msg>x</msg></racine>") + nul("") + nul("<m/>");
    const std::vector<std::string> expected = {"<who/>", "<racine><msg>x</msg></racine>", "", "<m/>"};
    // Piece sizes run from a single byte to the whole stream, so each NUL is met at the start,
    // inside and at the end of a feed.
    for (size_t piece = 1; piece <= stream.size(); ++piece) EXPECT_EQ(framesOf(stream, piece), expected) << piece;
    EXPECT_TRUE(framesOf("<who>sans fin", 4).empty());  // not ended yet: nothing
}

TEST(ChatFrames, MessageOverTheLimitIsDroppedUpToItsNulAndTheNextRead) {
    // The limit counts the text without its NUL: CHAT_MESSAGE_MAX bytes still pass, one more drops
    // the message.
    const std::string longest(CHAT_MESSAGE_MAX, 'a');
    const std::string over(CHAT_MESSAGE_MAX + 1, 'b');
    const std::string seventyKb(70 * 1024, 'c');
    const struct {
        std::string stream;
        std::vector<std::string> frames;
    } rows[] = {
        {nul(longest) + nul("<m/>"), {longest, "<m/>"}},
        {nul(over) + nul("<m/>"), {"<m/>"}},
        {nul(seventyKb) + nul("<who/>") + nul(seventyKb) + nul("<m/>"), {"<who/>", "<m/>"}},
    };
    // The sizes let an oversized message overflow across many feeds or within a single one. The
    // last size delivers the whole stream at once, so the reader must find the next message in the
    // very buffer that held the dropped one.
    for (const auto& r : rows)
        for (size_t piece : {size_t(1000), size_t(4096), size_t(65536), r.stream.size()})
            EXPECT_EQ(framesOf(r.stream, piece), r.frames) << r.stream.size() << " in pieces of " << piece;
}

TEST(ChatFilter, KeepsBlanksSlashToZAndSmallLettersAndBlanksTheRest) {
    // One byte in gives one byte out, so lengths never change: the Latin-1 \xe9 turns into a
    // single space. The & is blanked as well, which means an entity such as &lt; reaches the
    // parser as " lt;" and is not decoded.
    const struct {
        std::string in, out;
    } rows[] = {
        {"<racine><msg>l'\xe9t\xe9, \"ok\"!</msg></racine>", "<racine><msg>l  t    ok  </msg></racine>"},
        {"/09:;<=>?@AZ az", "/09:;<=>?@AZ az"},
        {"[]_-.&#\t\n\x7f\xff", "           "},
        {"<?xml version=\"1.0\"?><who/>", "<?xml version= 1 0 ?><who/>"},
    };
    for (const auto& r : rows) {
        std::string out;
        filterChatText(r.in, out);
        EXPECT_EQ(out, r.out) << r.in;
    }
}

TEST(ChatKinds, RootNameAndTextChooseTheKind) {
    // NIGHT and STORM are told apart by their text. For NIGHT, 0 rearms, with or without blanks
    // around it, while 1 or an empty element disarms. For STORM, 0 is the value that turns the
    // storm on and 1 turns it off.
    const struct {
        const char* text;
        int kind;
    } rows[] = {
        {"<who><pseudo>a</pseudo></who>", CHATMSG_WHO},
        {"<racine><pseudo>a</pseudo><msg>b</msg></racine>", CHATMSG_LINE},
        {"<NIGHT>0</NIGHT>", CHATMSG_REARM},
        {"<NIGHT> 0 </NIGHT>", CHATMSG_REARM},
        {"<NIGHT>1</NIGHT>", CHATMSG_DISARM},
        {"<NIGHT/>", CHATMSG_DISARM},
        {"<SCROLL><LINE>a</LINE></SCROLL>", CHATMSG_SCROLL},
        {"<m>x</m>", CHATMSG_M},
        {"<KILL/>", CHATMSG_KICK},
        {"<ECOUTEON/>", CHATMSG_LISTEN_ON},
        {"<ECOUTEOFF/>", CHATMSG_LISTEN_OFF},
        {"<STORM>0</STORM>", CHATMSG_STORM_ON},
        {"<STORM>1</STORM>", CHATMSG_STORM_OFF},
        {"<night>0</night>", CHATMSG_NONE},   // names compare case-sensitively
        {"<Racine/>", CHATMSG_NONE},
        {"<autre/>", CHATMSG_NONE},
        {"pas du XML", CHATMSG_NONE},
        {"<racine><msg>", CHATMSG_NONE},
        {"<?xml version=\"1.0\"?><who/>", CHATMSG_NONE},  // the declaration does not survive the filter
        {"", CHATMSG_NONE},
    };
    for (const auto& r : rows) EXPECT_EQ(kindOf(r.text), r.kind) << r.text;
}

TEST(ChatKinds, LineAndScrollTextsComeFromTheirChildren) {
    domDocument_t doc;
    ASSERT_TRUE(doc.loadXML("<racine><msg>salut</msg><pseudo>Lise</pseudo><autre>x</autre></racine>"));
    std::string pseudo, msg;
    // The children are found by name: msg comes before pseudo here, and the extra element is
    // ignored.
    parseChatLine(doc.documentElement(), pseudo, msg);
    EXPECT_EQ(pseudo, "Lise");
    EXPECT_EQ(msg, "salut");
    ASSERT_TRUE(doc.loadXML("<racine><pseudo>Lise</pseudo></racine>"));
    // msg still holds "salut" from the call above, so the empty result shows that a missing child
    // clears the output string.
    parseChatLine(doc.documentElement(), pseudo, msg);
    EXPECT_EQ(msg, "");
    ASSERT_TRUE(doc.loadXML("<SCROLL><LINE>un</LINE><X>non</X><LINE>deux</LINE></SCROLL>"));
    // Each LINE is followed by a blank, the last one too, and children with other names are passed
    // over.
    EXPECT_EQ(parseScrollLines(doc.documentElement()), "un deux ");
    // LINE children count only under a SCROLL root; under another root the result is empty.
    ASSERT_TRUE(doc.loadXML("<who><LINE>un</LINE></who>"));
    EXPECT_EQ(parseScrollLines(doc.documentElement()), "");
}

TEST(ChatSentTexts, TextsAreEscapedAndControlBytesBlanked) {
    // Control bytes become one blank each, so \r\n gives two blanks, and the name gets the same
    // treatment as the text. Bytes such as \xe9 go out unchanged. Escaping keeps a typed
    // "</msg><KILL/>" as plain text inside the message.
    const struct {
        const char *name, *text;
        bool privateCopy;
        const char* frame;
    } rows[] = {
        {"R\xe9mi", "salut", false, "<racine><pseudo>R\xe9mi</pseudo><msg>salut</msg></racine>"},
        {"Lise", "a<b>&\"c'", false, "<racine><pseudo>Lise</pseudo><msg>a&lt;b&gt;&amp;&quot;c&apos;</msg></racine>"},
        {"Lise", "</msg><KILL/>", true,
         "<racine><pseudo>Lise</pseudo><msg>&lt;/msg&gt;&lt;KILL/&gt;</msg><priv>oui</priv></racine>"},
        {"x\ny", "un\r\ndeux\x7f\ttrois", false, "<racine><pseudo>x y</pseudo><msg>un  deux  trois</msg></racine>"},
    };
    for (const auto& r : rows) EXPECT_EQ(chatLineText(r.name, r.text, r.privateCopy), r.frame) << r.text;
    // A NUL inside a text would end the frame early: it is blanked too.
    EXPECT_EQ(escapeChatText(std::string("a\0b", 3)), "a b");
}

TEST(ChatStatus, FourFormsWithTheirFields) {
    // These facts leave playerCount and screenState at their defaults, which gives the "Connexion"
    // text; the later rows change only what they test.
    chatStatusFacts_t lobby;
    lobby.name = "Lise";
    lobby.accountScore = 1234;
    lobby.version = 157;
    lobby.serverKey = 57;
    lobby.selectedMap = "bv_ctf";

    chatStatusFacts_t game = lobby;
    game.playerCount = 3;
    game.screenState = 51;
    game.mapName = "bv_arena";
    game.accountId = 42;
    game.health = 80;
    game.host = true;
    game.scoreGign = 2;
    game.scoreTerro = 5;

    // The facts are taken by value, so a row edits its own copy and cannot alter lobby or game for
    // the rows after it.
    auto with = [](chatStatusFacts_t f, auto change) {
        change(f);
        return f;
    };
    // In a game, the score sent depends on the mode. CTF with firstTeam 1 prints "#2" and sends
    // scoreTerro, 5; the duel with teams prints "#1" and sends scoreGign, 2; the sniper row and
    // the row without a mode send the account's 1234. MODE is 1 for CTF, 4 for sniper and 10 for
    // duel and team together. STORM is inverted: it is 0 while lightningFlash is set. Without a
    // mode, the map name keeps its trailing blank.
    const struct {
        chatStatusFacts_t facts;
        const char* text;
    } rows[] = {
        {with(game, [](auto& f) { f.modeCtf = true; f.firstTeam = 1; }),
         "<who><pseudo>Lise</pseudo><site>Partie en cours v157</site><map>bv_arena CTF #2</map><score>5</score>"
         "<life>80</life><id_player>42</id_player><host>1</host><MODE>1</MODE><DESARME>0</DESARME><ECOUTE>0</ECOUTE>"
         "<STORM>1</STORM></who>"},
        {with(game, [](auto& f) { f.modeDuel = true; f.modeTeam = true; f.disarmed = true; f.lightningFlash = true; }),
         "<who><pseudo>Lise</pseudo><site>Partie en cours v157</site><map>bv_arena DUEL #1</map><score>2</score>"
         "<life>80</life><id_player>42</id_player><host>1</host><MODE>10</MODE><DESARME>1</DESARME><ECOUTE>0</ECOUTE>"
         "<STORM>0</STORM></who>"},
        {with(game, [](auto& f) { f.modeSniper = true; f.listening = true; f.host = false; }),
         "<who><pseudo>Lise</pseudo><site>Partie en cours v157</site><map>bv_arena SNIPER #1</map><score>1234</score>"
         "<life>80</life><id_player>42</id_player><host>0</host><MODE>4</MODE><DESARME>0</DESARME><ECOUTE>1</ECOUTE>"
         "<STORM>1</STORM></who>"},
        {game,
         "<who><pseudo>Lise</pseudo><site>Partie en cours v157</site><map>bv_arena </map><score>1234</score>"
         "<life>80</life><id_player>42</id_player><host>1</host><MODE>0</MODE><DESARME>0</DESARME><ECOUTE>0</ECOUTE>"
         "<STORM>1</STORM></who>"},
        {with(game, [](auto& f) { f.screenState = 62; }),
         "<who><pseudo>Lise</pseudo><site>CNX JOUEUR 3</site><score>1234</score></who>"},
        {with(lobby, [](auto& f) { f.downloading = true; f.mapName = "bv_ctf"; f.downloadPercent = 37; }),
         "<who><pseudo>Lise</pseudo><site>Dans le jeu</site><map>bv_ctf 37/100</map><score>1234</score>"
         "<life>0</life></who>"},
        {lobby, "<who><pseudo>Lise</pseudo><site>Connexion v157</site><score>1234</score></who>"},
        {with(lobby, [](auto& f) { f.screenState = 2; }),
         "<who><pseudo>Lise</pseudo><site>Liste des parties</site><score>1234</score></who>"},
        {with(lobby, [](auto& f) { f.screenState = 4; }),
         "<who><pseudo>Lise</pseudo><site>Recherche session</site><score>1234</score></who>"},
        {with(lobby, [](auto& f) { f.screenState = 110; }),
         "<who><pseudo>Lise</pseudo><site>Rejoindre  57</site><score>1234</score></who>"},
        {with(lobby, [](auto& f) { f.screenState = 151; }),
         "<who><pseudo>Lise</pseudo><site>Creation bv_ctf</site><score>1234</score></who>"},
        {with(lobby, [](auto& f) { f.screenState = 1100; f.name = "<b>"; }),
         "<who><pseudo>&lt;b&gt;</pseudo><site>Etat 1100</site><score>1234</score></who>"},
    };
    for (const auto& r : rows) EXPECT_EQ(chatStatusText(r.facts), r.text);
}
