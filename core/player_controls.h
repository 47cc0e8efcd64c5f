// player_controls.h - the bindings the player controls read (indexes of config_t::keys) and the pure
// rules of the movement keys, the legs' strafe angle and the crosshair cell.
#pragma once

enum : int {
    CONTROL_FORWARD = 0, CONTROL_BACK = 1, CONTROL_RIGHT = 2, CONTROL_LEFT = 3, CONTROL_JUMP = 4,
    CONTROL_CROUCH = 5, CONTROL_FIRE = 6, CONTROL_PREVIOUS_WEAPON = 7, CONTROL_CELL_DOWN = 8,
    CONTROL_CELL_UP = 9, CONTROL_NEXT_WEAPON = 10, CONTROL_THIRD_PERSON = 11, CONTROL_INVERT_MOUSE = 12,
    CONTROL_SUICIDE = 13, CONTROL_ZOOM = 14, CONTROL_INFO_LINE = 15, CONTROL_SPRINT = 16,
    CONTROL_NEXT_OUTFIT = 17, CONTROL_CHAT_DISPLAY = 18, CONTROL_SCOREBOARD = 19, CONTROL_MUSIC = 20,
    CONTROL_NEXT_TRACK = 21, CONTROL_RELOAD = 22, CONTROL_CATEGORY_0 = 23, CONTROL_CHAT = 30,
    CONTROL_SERVER_CHAT = 31, CONTROL_TEAM_CHAT = 32, CONTROL_RADIO = 33, CONTROL_TEAM_CHANGE = 34,
};

// The input box the in-game chat types into.
constexpr int CHAT_INPUT_BOX = 9;

// What the four movement keys ask for this frame.
struct movementSigns_t {
    bool moving = false;      // any of the four held
    int side = 0;             // +1 right, -1 left
    int forward = 0;          // +1 forward (and a pure strafe), -1 back, 0 standing
    bool back = false;
    bool pureStrafe = false;  // a side key alone
};

// forwardLast / sideLast: the binding of its pair pressed last (the later press wins when both are held).
movementSigns_t readMovementSigns(bool forward, bool back, bool right, bool left, int forwardLast, int sideLast);

// The legs' strafe angle one step (15 degrees a frame) toward its target: side x 15 moving forward or
// back, side x 30 for a pure strafe, negated moving back. turn: -15 when it rose, +15 when it fell.
int stepStrafeAngle(int angle, const movementSigns_t& signs, int& turn);

// The crosshair cell one step up or down, 1..16 with wrap-around.
int nextCrosshairCell(int cell, int step);
