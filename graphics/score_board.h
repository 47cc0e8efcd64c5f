// score_board.h - scoreBoard_t: the translucent panel of both teams' players, their counters and
// round-trip times, the team scores, the rules of the game and the countdowns.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/image_texture.h"

class Aplayer;
class font_t;
class sessionPeer_t;

// The texts of one player's row: "<number>-<name cut to 9>", the counters, the round-trip time.
struct scoreBoardRow_t {
    char numberAndName[24];
    char counters[48];
    char latency[16];
};
// index: the player's place in the array (numbered from 1, the numbers the kick command takes).
scoreBoardRow_t scoreBoardRow(int index, const Aplayer& player, bool ctf, uint32_t latencyMs);

// The friendly-fire rule's line, "" for a rule outside 0..2.
const char* damageModeText(int damageMode);

// Made by Engine::init; drawn by the frame under playersLock (the array and the records stay put).
class scoreBoard_t {
public:
    static constexpr float SHOW_SECONDS = 5;

    float shownTime = 0;     // seconds since the board was called up; shown while below 5
    int respawnSeconds = 0;  // before the local player respawns; written by the frame
    font_t* font = nullptr;
    picture_t backdrop;
    // A player's round-trip time in milliseconds, 0 when the session cannot say (the local player).
    // Asks the session peer; a test puts a fake in its place.
    std::function<uint32_t(uint32_t dpnid)> latencyOf;

    scoreBoard_t(sessionPeer_t* peer, font_t* font);
    scoreBoard_t(const scoreBoard_t&) = delete;
    // The scoreboard key: calls the board up, or hides it when it was called up less than a second ago.
    void keyPressed() { shownTime = shownTime > 1 ? 0 : 30; }
    scoreBoard_t& operator=(const scoreBoard_t&) = delete;

    void draw(int w, int h, const std::vector<Aplayer*>& players, int scoreGign, int scoreTerro, bool ctf, bool duel,
              bool team, int roundPhase, int roundElapsed, int damageMode, bool sniper, bool thirdPersonAllowed,
              bool headshotOnly, bool autoBalance);
};
