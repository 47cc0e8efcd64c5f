// engine_timed_jobs.cpp - the frame's timed jobs: grade news, suicide, storm, the player-state
// message, the host's duel check, the chat-server status and the round countdown.
// Tick stamps are compared as unsigned 32-bit differences, so they survive the wrap.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/teams.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/random.h"
#include "network/chat_client.h"
#include "graphics/chat_box.h"
#include "network/game_message_senders.h"
#include "network/game_messages.h"
#include "platform/clock.h"

namespace {
// Runs the frame's periodic work, each job deciding by its own clock whether it is due. The grade
// blink, suicide and lightning add up frameTime, while the state message, duel check, chat status
// and countdown measure tick stamps. All of them keep their progress in Engine members between
// calls. The duel check counts the teams under playersLock, releases it, then settles the round
// from that copy of the counts. The countdown takes roundPhase from 0 to 1 to 2.
constexpr int SCREEN_HOSTING = 51;
constexpr uint32_t DUEL_CHECK_MS = 5000;
constexpr uint32_t CHAT_STATUS_MS = 5000;
constexpr int ROUND_COUNTDOWN_MS = 3000;
constexpr float GRADE_BLINK_SECONDS = 5.0f;
constexpr float SUICIDE_SECONDS = 5.0f;
// lightningLevel starts at 1 and grows by 10 a second, so a strike lasts about 30 seconds.
constexpr float STRIKE_END = 300;  // tenths of a second
constexpr int SOUND_GRADE_RISE = 1;
constexpr int SOUND_THUNDER = 60;  // 60, 61, 62
}  // namespace

// Sends a game event through the session's sender (none: nothing is sent), named in the trace.
void Engine::sendGameEvent(int code) {
    static const char* const names[] = {"GAMEEVENT_FLAG_TAKEN", "GAMEEVENT_FLAG_SCORED", "GAMEEVENT_SYNC_REQUEST",
                                        "GAMEEVENT_TERRO_WINS", "GAMEEVENT_GIGN_WINS"};
    // A code outside the table is still sent, only without a name in the trace.
    if (code >= 0 && code < int(std::size(names))) traceFrameStep(names[code]);
    if (netSender) sendNetGameEvent(*netSender, playerCount.load(), code);
}

// Each account flag is cleared once handled, so one change is announced once. The blink below runs
// on gradeTimer alone and goes on without an account.
void Engine::runGradeNews() {
    if (account) {
        if (account->gradeUpdated) account->gradeUpdated = 0;
        if (account->gradeChanged) {
            if (hud) {
                hud->gradePulse = 0;
                hud->setGradeIcon(account->gradeId);
            }
            account->gradeChanged = 0;
        }
        if (account->gradeRose) {
            traceFrameStep("grade rise");
            sounds[SOUND_GRADE_RISE].play();
            gradeTimer = GRADE_BLINK_SECONDS;
            gradeCount = 5;
            account->gradeRose = 0;
        }
    }
    if (gradeTimer > 0) {
        // With timer and count both starting at 5, a line appears at once, then again as the timer
        // falls to 4, 3, 2 and 1: odd counts are green, even ones red. At count 0 the test cannot
        // hold while the timer is positive.
        if (float(gradeCount) >= gradeTimer && centreChatBox) {
            centreChatBox->clear();
            centreChatBox->addLine("NOUVEAU GRADE, FELICITATIONS !", gradeCount % 2 == 0 ? CCHAT_RED : CCHAT_GREEN);
            for (int i = 0; i < 3; ++i) centreChatBox->addLine("", CCHAT_RED);
            --gradeCount;
        }
        gradeTimer -= frameTime;
        // The fifth line keeps its second; the box is emptied once the blinking is over.
        if (gradeTimer <= 0 && gradeCount <= 0 && centreChatBox) centreChatBox->clear();
    }
}

void Engine::runSuicideCountdown() {
    if (!suicidePending) return;
    suicideTimer += frameTime;
    if (suicideTimer > SUICIDE_SECONDS) {
        {
            // The lock covers the kill alone and is released before the timer is reset.
            playersSection_t suicide(playersLock);
            traceFrameStep("killLocalPlayer");
            killLocalPlayer();
        }
        suicideTimer = 0;
        suicidePending = false;
    }
}

void Engine::runStorm() {
    if (!stormActive) return;
    // About one strike every ten seconds at any frame rate: 3 draws in 30 / frameTime.
    if (frameTime > 0) {
        const float r = float(gameRand() & GAME_RAND_MAX) / float(GAME_RAND_MAX);
        // At 0.02 s a frame the range is 1500, so 1 to 3 comes up about once in 500 frames, or 10
        // seconds. Zero is left out because n also picks the sound.
        const double n = std::trunc(std::floor(30.0 / frameTime) * r);
        if (n >= 1 && n <= 3) {
            traceFrameStep("lightning strike");
            // A new strike restarts the level even while an earlier one is still running.
            lightningLevel = 1;
            sounds[SOUND_THUNDER + int(n) - 1].playAt(0, 0, 0);
        }
    }
    if (lightningLevel >= 1) {
        lightningLevel += frameTime * 10;
        if (lightningLevel > STRIKE_END) {
            lightningLevel = 0;
            lightningFlash = false;
        } else {
            const float l = lightningLevel;
            const float* t = flashThresholds;
            // Lit from t[0] on, except strictly between t[1] and t[2] and between t[3] and t[4].
            // After t[4] it stays lit until the strike ends.
            lightningFlash = l >= t[0] && !(l > t[1] && l < t[2]) && !(l > t[3] && l < t[4]);
        }
    }
}

void Engine::runPlayerStateJob() {
    const uint32_t now = tickCount();
    if (now - lastStateTick > stateInterval) {
        // The stamp moves even when nothing may be sent, so time spent in a menu does not make a
        // message due at once on return.
        lastStateTick = now;
        if (inGame() && !menuMode) {
            traceFrameStep("sendNetPlayerState");
            sendPlayerState();
        }
    }
}

void Engine::runDuelCheck() {
    const uint32_t now = tickCount();
    if (now - lastDuelCheckTick <= DUEL_CHECK_MS) return;
    if (isHost && screenState.load() == SCREEN_HOSTING && modeDuel) {
        teamCounts_t counts;
        {
            // Held for the count only: settleDuelRound sends events without it, and
            // respawnLocalPlayer takes it again itself.
            playersSection_t duelCount(playersLock);
            traceFrameStep("countDuelTeams");
            counts = countDuelTeams();
        }
        settleDuelRound(counts);
    }
    lastDuelCheckTick = now;
}

// The caller holds playersLock. The loop stops at the smaller of playerCount and the vector's
// size, a negative count is taken as 0, and empty slots are skipped.
Engine::teamCounts_t Engine::countDuelTeams() {
    teamCounts_t c;
    const size_t count = std::min(size_t(std::max(0, playerCount.load())), players.size());
    for (size_t i = 0; i < count; ++i) {
        const Aplayer* p = players[i];
        if (!p) continue;
        // A player with outfit 29 counts as a team member but not as living.
        const bool living = !p->dead && p->outfit != 29;
        if (p->team == TEAM_GIGN) {
            ++c.gign;
            c.gignLiving += living;
        } else {
            // Every team value other than TEAM_GIGN is counted here.
            ++c.terro;
            c.terroLiving += living;
        }
    }
    return c;
}

void Engine::updateMoveSpeed() {
    playersSection_t moveSpeedSection(playersLock);
    const Aplayer* me = localPlayer();
    if (!me) return;
    // A weapon speed of 5 gives 200, or 350 when sprinting with a sprintFactor of 1. Without a
    // local player the previous moveSpeed stays.
    moveSpeed = me->weaponModel.speed * 40 * (me->sprinting ? 1 + 0.75f * me->sprintFactor : 1.0f);
}

// Appends to both lists in step, so an index means the same player in each; an empty slot adds to
// neither.
void Engine::listPlayersForEffects() {
    const size_t count = std::min(size_t(std::max(0, playerCount.load())), players.size());
    for (size_t i = 0; i < count; ++i) {
        if (!players[i]) continue;
        playerPositions.push_back(players[i]->position);
        playerDpnids.push_back(players[i]->dpnid);
    }
}

void Engine::settleDuelRound(const teamCounts_t& c) {
    if (c.gign == 0 && c.terro == 0) return;
    if (c.gignLiving == 0 && c.terroLiving == 0) {
        // Everyone dead on two manned teams is a draw: both win events go out and the round
        // restarts. With one team manned, nothing happens.
        if (c.gign > 0 && c.terro > 0) {
            sendGameEvent(GAMEEVENT_TERRO_WINS);
            sendGameEvent(GAMEEVENT_GIGN_WINS);
            traceFrameStep("clearEffects");
            clearEffects();
            respawnLocalPlayer();
        }
        return;
    }
    int winner = -1;
    // A side wins only against a team that has members. With gign 2, none living, and terro 1
    // living, terro wins; with gign 0 the winner stays -1 and play goes on.
    if (c.gignLiving == 0 && c.terroLiving > 0 && c.gign > 0) winner = GAMEEVENT_TERRO_WINS;
    if (c.gignLiving > 0 && c.terroLiving == 0 && c.terro > 0) winner = GAMEEVENT_GIGN_WINS;
    if (winner < 0) return;
    sendGameEvent(winner);
    traceFrameStep("clear marks and projectiles");
    if (markManager) markManager->clear();
    if (grenadeManager) grenadeManager->clear();
    respawnLocalPlayer();
}

void Engine::respawnLocalPlayer() {
    playersSection_t respawn(playersLock);
    traceFrameStep("respawnPlayer");
    respawnPlayer(localIndex);
}

void Engine::runChatStatusJob() {
    const uint32_t now = tickCount();
    if (now - lastStatusTick > CHAT_STATUS_MS) {
        lastStatusTick = now;
        traceFrameStep("sendChatStatus");
        sendChatStatus();
    }
}

void Engine::runRoundCountdown() {
    if (!(modeCtf || modeDuel) || playerCount.load() <= 0) return;
    // The damage and flag code may set the phase from another thread meanwhile (a duel death holds
    // the round at -2): each step here moves it only from the phase it read.
    int phase = roundPhase.load();
    if (phase == 0) {
        {
            // Respawn and flag reset share one lock hold, so no other holder of the lock sees one
            // without the other.
            playersSection_t restart(playersLock);
            traceFrameStep("respawnPlayer");
            respawnPlayer(localIndex);
            clearFlagCarriers();
        }
        if (!isHost) sendGameEvent(GAMEEVENT_SYNC_REQUEST);
        roundElapsed = 0;
        roundStart = tickCount();
        infoLineShown = true;
        roundPhase.compare_exchange_strong(phase, 1);
    } else if (phase != -2) {
        infoLineShown = true;
        // The elapsed time freezes once past 3000 ms. Otherwise the signed value would turn
        // negative after about 24 days of ticks.
        if (roundElapsed <= ROUND_COUNTDOWN_MS) roundElapsed = int(tickCount() - roundStart);
        // In phase 2 this branch still runs, and the exchange just stores 2 again.
        if (roundElapsed > ROUND_COUNTDOWN_MS) roundPhase.compare_exchange_strong(phase, 2);
    }
}
