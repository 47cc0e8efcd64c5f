// chat_effects.cpp - what each message from the chat server changes, on the receive thread.
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/sound_loading.h"
#include "graphics/chat_box.h"
#include "graphics/news_ticker.h"
#include "network/chat_client.h"
#include "network/chat_messages.h"
#include "platform/dom_document.h"

namespace {
constexpr int SOUND_CHAT_LINE = 33;
constexpr int SOUND_DISARM = 29;
constexpr int OUTFIT_DISARMED = 14;
constexpr const char* KICKED_LINE = "tu a ete vire par un admin";

// The disarm sound at the local player, who must have a record (under playersLock).
void playDisarmSound(Aplayer* me) {
    // Without a local record there is no position to play the sound at, so nothing is heard.
    if (me) playSoundSlotAt(SOUND_DISARM, me->position);
}
}  // namespace

// The filter runs on the raw text before the XML is parsed, so an escape such as "&amp;" reaches
// the parser as " amp;".
void onChatServerText(Engine& e, const std::string& text) {
    if (text.empty()) return;
    std::string filtered;
    filterChatText(text, filtered);
    handleChatServerMessage(e, filtered);
}

void handleChatServerMessage(Engine& e, const std::string& text) {
    domDocument_t doc;  // the thread's own document
    // Parsing and classifying need no shared state and happen before the lock; text that is not
    // valid XML is dropped.
    if (!doc.loadXML(text)) return;
    const domElement_t root = doc.documentElement();
    const int kind = classifyChatMessage(root);
    if (kind == CHATMSG_NONE || kind == CHATMSG_WHO || kind == CHATMSG_M) return;

    // Held to the end of the switch, because me and the engine fields below are shared with the
    // main thread.
    std::lock_guard<criticalSection_t> hold(e.playersLock);
    Aplayer* me = e.localPlayer();
    switch (kind) {
    case CHATMSG_LINE:
        // With the chat hidden, the line is discarded without sound and is not kept for later.
        if (e.chatShown) {
            std::string pseudo, msg;
            parseChatLine(root, pseudo, msg);
            playSoundSlotAt(SOUND_CHAT_LINE, vec3_t(0, 0, 0));
            if (e.mainChatBox) e.mainChatBox->addLine((pseudo + ":" + msg).c_str(), CCHAT_WHITE);
        }
        break;
    case CHATMSG_REARM:
        // The outfit is restored only when a disarm is in force; the sound plays for repeated
        // messages too.
        if (e.disarmed) {
            if (me) me->setOutfit(e.savedOutfit, e.outfitModels);
            e.disarmed = false;
        }
        playDisarmSound(me);
        break;
    case CHATMSG_DISARM:
        // Without this test a second disarm message would save outfit 14 over the real one, and
        // rearming could not bring it back.
        if (!e.disarmed) {
            if (me) {
                e.savedOutfit = me->outfit;
                me->setOutfit(OUTFIT_DISARMED, e.outfitModels);
            }
            e.disarmed = true;
        }
        playDisarmSound(me);
        break;
    case CHATMSG_SCROLL:
        if (e.newsTicker) e.newsTicker->setMessage(parseScrollLines(root).c_str());
        break;
    case CHATMSG_KICK:
        // Operators ignore the message. For others only flags are set: this is the receive thread,
        // which cannot join itself by closing the connection.
        if (!e.operatorMode) {
            e.menuMode = true;
            e.leaveRequested = true;
            if (e.mainChatBox) e.mainChatBox->addLine(KICKED_LINE, CCHAT_WHITE);
        }
        break;
    case CHATMSG_LISTEN_ON: e.listening = true; break;
    case CHATMSG_LISTEN_OFF: e.listening = false; break;
    case CHATMSG_STORM_ON:
        e.stormActive = true;
        e.lightningFlash = true;
        break;
    case CHATMSG_STORM_OFF:
        e.stormActive = false;
        e.lightningFlash = false;
        break;
    default: break;
    }
}
