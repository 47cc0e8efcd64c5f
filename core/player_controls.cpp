// player_controls.cpp - Engine::handlePlayerControls: the keyboard and the mouse turned into the local
// player's intentions once a frame (look, move, crouch, sprint, jump, fire, zoom, reload, weapons, radio,
// chat, gamma, crosshair, suicide, the return to the menus). It records results only; the frame moves,
// fires and draws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/aplayer.h"
#include "core/energy_bar.h"
#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/sound_loading.h"
#include "core/player_controls.h"
#include "core/random.h"
#include "core/view_model.h"
#include "graphics/chat_box.h"
#include "graphics/crosshair.h"
#include "graphics/input_box.h"
#include "graphics/news_ticker.h"
#include "map/coll_world.h"
#include "map/world.h"
#include "network/game_message_senders.h"
#include "platform/clock.h"
#include "platform/window_messages.h"
#include "network/chat_client.h"

namespace {

// Reads keys and mouse once a frame and turns them into the local player's flags, velocity and
// view changes. Key presses are found by comparing the current key table with the state kept at
// the last test, so testing a key uses its press up, and the order of the tests decides who gets
// it. The look feeds the movement, the movement's signs feed the posture, and the jump then
// overrides what the posture chose. While the chat input is open, most steps are skipped so that
// typed characters do not act as commands.
constexpr float GAMMA_REPEAT_SECONDS = 0.5f;
constexpr int GAMMA_MIN = 7, GAMMA_MAX = 11;
constexpr float CROUCH_DROP = 9, STAND_ROOM = 13;
constexpr double JUMP_SPEED = 264;
constexpr int JUMP_SOUND_SLOT = 34;
constexpr int RADIO_SOUND_BASE = 41;  // radio call n plays slot 41 + n
constexpr int STRAFE_STEP = 15;

const char* const radioMenuLines[5] = {
    "1: Suivez moi | 2: Bougez", "3: Position   | 4: Bien recu", "5: Couvrez    | 6: Affirmatif",
    "7: Infiltrez  | 8: Negatif", "9: Renforts   | 0: Repere"};

void say(Cchat* box, const char* text, int colour = CCHAT_WHITE) {
    if (box) box->addLine(text, colour);
}

// The look changes of this frame, in degrees.
struct lookChange_t {
    float yaw = 0, pitch = 0;
};

bool noReloadWeapon(const char* name) {
    return std::strcmp(name, "grenade") == 0 || std::strcmp(name, "c4") == 0 || std::strcmp(name, "fumigene") == 0 ||
           std::strcmp(name, "plasma") == 0;
}

// reloading is also raised by a shot, so the reload key cannot cut a running fire animation short.
void tryReload(Aplayer& me) {
    if (noReloadWeapon(me.weaponModel.weaponName) || me.reloading) return;
    me.startReload();
}

}  // namespace

movementSigns_t readMovementSigns(bool forward, bool back, bool right, bool left, int forwardLast, int sideLast) {
    movementSigns_t s;
    s.moving = forward || back || right || left;
    int f = 0;
    // With both keys of a pair held, the one pressed last wins: forward held, then back added,
    // gives -1. The player turns round instead of stopping.
    if (forward && back) f = forwardLast == CONTROL_BACK ? -1 : 1;
    else if (forward) f = 1;
    else if (back) f = -1;
    if (right && left) s.side = sideLast == CONTROL_LEFT ? -1 : 1;
    else if (right) s.side = 1;
    else if (left) s.side = -1;
    s.pureStrafe = f == 0 && s.side != 0;
    s.back = f < 0;
    // A pure strafe counts as forward so that the speed is not zero; the sideways direction comes
    // from the strafe angle.
    s.forward = f != 0 ? f : s.pureStrafe ? 1 : 0;
    return s;
}

// Moves the angle one step per call towards its target: 30 for a pure strafe, 15 for a diagonal,
// with the sign reversed when backing. From 0, a strafe right gives 15, then 30, with turn -15
// each time, and then turn 0. The min and max stop it from passing the target.
int stepStrafeAngle(int angle, const movementSigns_t& s, int& turn) {
    int target = s.pureStrafe ? s.side * 30 : s.side * STRAFE_STEP;
    if (s.back) target = -target;
    if (!s.moving) target = 0;
    turn = 0;
    if (angle < target) angle = std::min(angle + STRAFE_STEP, target), turn = -STRAFE_STEP;
    else if (angle > target) angle = std::max(angle - STRAFE_STEP, target), turn = STRAFE_STEP;
    return angle;
}

bool Engine::keyPressed(int code) {
    if (code < 0 || code > 255) return false;
    // The state is stored on each test, so a second test in the same frame finds no press. A key
    // that goes untested keeps its old state: if it went down meanwhile and is still held, the
    // next test reports a press.
    const bool edge = keyDown[code] && !prevKeyDown[code];
    prevKeyDown[code] = keyDown[code];
    return edge;
}

bool Engine::bindingPressed(int binding) {
    // Guards the index into config.keys; keyPressed then checks the key code found there. Two
    // bindings on one key compete, and the one tested first takes the press.
    if (binding < 0 || binding >= CONFIG_KEY_COUNT) return false;
    return keyPressed(config.keys[binding]);
}

namespace {

void closeRadioMenu(Engine& e) {
    if (e.centreChatBox) e.centreChatBox->clear();
    e.radioMenuShown = false;
}

// The radio menu, its calls and the category keys (the chat input closed).
void radioAndCategoryKeys(Engine& e, Aplayer& me) {
    if (e.bindingPressed(CONTROL_RADIO)) {
        if (e.radioMenuShown) {
            closeRadioMenu(e);
        } else {
            for (const char* line : radioMenuLines) say(e.centreChatBox, line);
            e.radioMenuShown = true;
        }
    }
    if (e.radioMenuShown) {
        // Every digit is tested (and its state kept) even after the first closes the menu: two digits of
        // one frame are two calls, and the category keys on the same digits see no press.
        for (int digit = 1; digit <= 9; ++digit) {
            if (!e.keyPressed('0' + digit)) continue;
            // Digit 3 sends and plays slot 44. The sound is also played here, whether or not there
            // is a sender.
            if (e.netSender) sendNetRadio(*e.netSender, e.playerCount.load(), RADIO_SOUND_BASE + digit);
            playSoundSlot(RADIO_SOUND_BASE + digit);
            closeRadioMenu(e);
        }
    }
    // This runs before the frame's fire test, so me.firing still holds the previous frame's value.
    if (!me.firing && !me.reloading && !e.zoomActive && !e.modeSniper)
        for (int k = 0; k < 7; ++k)
            if (e.bindingPressed(CONTROL_CATEGORY_0 + k)) e.selectWeaponCategory(k);
}

void gammaKeys(Engine& e) {
    const bool minusPressed = e.keyPressed(VK_SUBTRACT);
    const bool plusPressed = e.keyPressed(VK_ADD);
    // Marks that a gamma key went down, so that its release below applies and saves the value once
    // instead of on every step.
    if (minusPressed || plusPressed) e.gammaKeysHeld = true;
    auto repeat = [&](int step) {
        // A key must be held for more than half a second per step. A shorter tap changes nothing,
        // though its release still applies and saves the settings.
        e.gammaRepeat += frameTime;
        if (e.gammaRepeat > GAMMA_REPEAT_SECONDS) {
            e.gammaRepeat = 0;
            e.config.gamma += step;
        }
    };
    // The limits are tested before the step: the last step down goes from 8 to 7, the last one up
    // from 10 to 11.
    if (e.keyDown[VK_SUBTRACT] && e.config.gamma >= GAMMA_MIN + 1) repeat(-1);
    if (e.keyDown[VK_ADD] && e.config.gamma < GAMMA_MAX) repeat(1);
    if (!e.keyDown[VK_SUBTRACT] && !e.keyDown[VK_ADD] && e.gammaKeysHeld) {
        world.applyGamma(e.config.gamma);
        e.gammaKeysHeld = false;
        e.gammaRepeat = 0;
        e.config.save();
        say(e.mainChatBox, "sauvegarde config");
    }
}

// The typed line leaves by the game's chat message and, as the mode says, by the chat server.
void sendTypedLine(Engine& e, const char* typed) {
    std::vector<int32_t> ids;
    // The announced count and the array can differ in size; the smaller one keeps the loop inside
    // the array. Empty slots are skipped.
    const int n = std::min(e.playerCount.load(), int(e.players.size()));
    for (int i = 0; i < n; ++i)
        if (e.players[size_t(i)]) ids.push_back(int32_t(e.players[size_t(i)]->dpnid));
    const bool chatServer = e.chatSocket != 0;
    // Mode 0 is the game's chat, 1 the chat server alone, 2 the team. A kick command is looked for
    // in modes 0 and 1 but not in a team line.
    switch (e.chatMode) {
    case 0:
        if (e.netSender) {
            runKickCommand(*e.netSender, typed, ids, e.isHost.load());
            sendNetChat(*e.netSender, e.playerCount.load(), typed);
        }
        if (e.listening && chatServer) sendPrivateChatLine(typed);
        break;
    case 1:
        if (e.netSender) runKickCommand(*e.netSender, typed, ids, e.isHost.load());
        if (chatServer) sendChatLine(typed);
        break;
    case 2: {
        const std::string team = std::string("(equipe)") + typed;
        if (e.netSender) sendNetChat(*e.netSender, e.playerCount.load(), team);
        if (e.listening && chatServer) sendPrivateChatLine(team.c_str());
        break;
    }
    default:
        break;
    }
}

void chatKeys(Engine& e) {
    input_box* box = e.inputBoxes.size() > size_t(CHAT_INPUT_BOX) ? e.inputBoxes[CHAT_INPUT_BOX] : nullptr;
    if (e.bindingPressed(CONTROL_CHAT)) {
        if (e.chatInputOpen) {
            // An empty line sends nothing, but the input still closes. Clearing the first
            // character makes the next line start empty.
            if (box && box->text()[0] != '\0') {
                sendTypedLine(e, box->text());
                box->text()[0] = '\0';
            }
            e.chatInputOpen = false;
        } else {
            e.chatInputOpen = true;
            e.chatMode = 0;
            e.inputFocus = CHAT_INPUT_BOX;
        }
        return;
    }
    // The other two chat keys are not tested while typing, as they may be letters of the line. The
    // main chat key is tested above because it also sends.
    if (e.chatInputOpen) return;
    if (e.bindingPressed(CONTROL_SERVER_CHAT)) {
        e.chatInputOpen = true;
        e.chatMode = 1;
        e.inputFocus = CHAT_INPUT_BOX;
    } else if (e.bindingPressed(CONTROL_TEAM_CHAT)) {
        e.chatInputOpen = true;
        e.chatMode = 2;
        e.inputFocus = CHAT_INPUT_BOX;
    }
}

lookChange_t mouseLook(Engine& e) {
    lookChange_t look;
    // A pointer over another window is left where it is: the view turns only with the pointer here.
    if (e.chatInputOpen || e.suicidePending || !e.pointerInside()) return look;
    // The pointer as it stands, not as the last motion message left it, and brought back by the move
    // read: a move made since the messages were read, or since the pointer was read, is kept for the
    // next frame (a warp to the centre would drop it).
    int x = 0, y = 0;
    if (!e.pointerPosition(x, y)) return look;
    const float dx = float(x - e.halfWidth), dy = float(y - e.halfHeight);
    // The offset from the window's centre becomes degrees. With a mouseScale of 0.16, 10 pixels
    // give 1.6 of yaw but 1 of pitch, whose sign follows the invert setting.
    look.yaw = dx * e.mouseScale;
    look.pitch = dy * (e.mouseScale / 1.6f) * float(e.mouseYSign);
    if (x != e.halfWidth || y != e.halfHeight) e.movePointerBy(e.halfWidth - x, e.halfHeight - y);
    e.mouseX = e.halfWidth;  // the pointer is back at the centre: the next frame counts new motion only
    e.mouseY = e.halfHeight;
    return look;
}

movementSigns_t movement(Engine& e, Aplayer& me, const lookChange_t& look) {
    movementSigns_t s;
    if (!e.chatInputOpen && !e.suicidePending) {
        // These tests only record which key of each pair went down last; readMovementSigns needs
        // that when both are held.
        if (e.bindingPressed(CONTROL_FORWARD)) e.forwardPairLast = CONTROL_FORWARD;
        if (e.bindingPressed(CONTROL_BACK)) e.forwardPairLast = CONTROL_BACK;
        if (e.bindingPressed(CONTROL_RIGHT)) e.sidePairLast = CONTROL_RIGHT;
        if (e.bindingPressed(CONTROL_LEFT)) e.sidePairLast = CONTROL_LEFT;
        s = readMovementSigns(e.bindingHeld(CONTROL_FORWARD), e.bindingHeld(CONTROL_BACK),
                              e.bindingHeld(CONTROL_RIGHT), e.bindingHeld(CONTROL_LEFT), e.forwardPairLast,
                              e.sidePairLast);
    }
    // In a vehicle the mouse still turns the view, but the walking velocity, strafe angle and leg
    // direction are left alone.
    if (me.inVehicle) {
        e.viewKick = e.moveKick = vec3_t(look.pitch, 0, look.yaw);
        return s;
    }
    // The heading is the camera's yaw in radians less 80 (not a right angle): the movement's own offset.
    const float theta = (e.moveCamera.angles[2] + look.yaw) * DEG2RAD - 80.0f;
    me.moveDirection = s.back ? -1.0f : 1.0f;
    int turn = 0;
    me.strafeAngle = stepStrafeAngle(me.strafeAngle, s, turn);
    // The sign is carried by s.forward, so backing gives a negative scale along the same heading.
    const float scale = frameTime * e.moveSpeed * float(s.forward);
    e.moveVelocity = vec3_t(std::sin(theta) * scale, std::cos(theta) * scale, 0);
    // The two yaws turn opposite ways by three times the strafe step: turn -15 gives the view -45
    // and the movement +45. A full strafe takes two such steps, 90 degrees in all, which makes a
    // forward velocity point sideways.
    e.viewKick = vec3_t(look.pitch, 0, look.yaw + 3.0f * float(turn));
    e.moveKick = vec3_t(look.pitch, 0, look.yaw - 3.0f * float(turn));
    me.running = false;
    return s;
}

void crouchAndPosture(Engine& e, Aplayer& me, const movementSigns_t& s) {
    // Typing keeps the posture: AltGr arrives as Ctrl, the crouch key.
    if (!e.chatInputOpen) {
        const bool crouchHeld = e.bindingHeld(CONTROL_CROUCH) && !me.dead;
        // The crouched flag makes the drop happen once, not on each frame the key is held.
        if (crouchHeld && !e.crouched && e.onGround) {
            e.moveCamera.position.z -= CROUCH_DROP;
            me.position.z -= CROUCH_DROP;
            e.crouched = true;
        } else if (!crouchHeld && e.crouched) {
            std::vector<playerBox_t> boxes;
            e.collectPlayerBoxes(boxes);
            // Standing up needs a free point 13 above the camera, clear of the map and of the
            // player boxes. Under a low ceiling the player stays crouched and the test is repeated
            // next frame.
            if (!inBoxes(world, boxes, e.moveCamera.position + vec3_t(0, 0, STAND_ROOM))) e.crouched = false;
        }
    }
    if (e.crouched) {
        me.eyeOffset = -16;
        me.bodyModel.crouching = !me.dead;
        if (s.moving) {
            std::snprintf(me.legsAnim, sizeof me.legsAnim, "crouchrun");
            e.moveVelocity.x *= 0.75f;
            e.moveVelocity.y *= 0.75f;
            e.moveVelocity.z = 0;
        } else {
            std::snprintf(me.legsAnim, sizeof me.legsAnim, "crouch_idle");
        }
        return;
    }
    me.bodyModel.crouching = false;
    me.eyeOffset = 12;
    std::snprintf(me.legsAnim, sizeof me.legsAnim, "%s", s.moving ? "run" : "idle1");
    me.sprinting = false;
    // consume stands behind the other conditions so that energy is spent only on a sprint that can
    // happen. The factor uses what is left: 60 gives 0.5.
    if (e.bindingHeld(CONTROL_SPRINT) && s.moving && !e.onLadder && e.energyBar) {
        me.sprinting = e.energyBar->consume(2.5);
        if (me.sprinting) me.sprintFactor = float(e.energyBar->energy / 120.0);
    }
}

void jump(Engine& e, Aplayer& me) {
    if (e.energyBar) e.energyBar->takePercent(10);
    me.bodyModel.crouching = false;
    // Replaces the legs chosen by crouchAndPosture, so the jump has to come after it in the frame.
    std::snprintf(me.legsAnim, sizeof me.legsAnim, "jump");
    // For a draw from 0 to 32767 the result is 4 about one time in ten, so most jumps are silent.
    if (int(float(gameRand()) / 32767.0f * 10.0f) == 4) playSoundSlotAt(JUMP_SOUND_SLOT, me.position);
    me.jumpStartZ = me.position.z;
    me.jumping = true;
    e.onGround = false;
    me.moveDirection = 1;
    me.bodyModel.frameA = 0;
    e.jumpSpeed = JUMP_SPEED;
    e.fallStart = int(uint32_t(nowMs()));
}

void zoom(Engine& e, Aplayer& me) {
    Model_MDL& weapon = me.weaponModel;
    // In hold mode the zoom follows the key; in toggle mode each press flips it, for a weapon that
    // has a zoom.
    if (!e.config.zoomToggle) e.zoomActive = e.bindingHeld(CONTROL_ZOOM);
    else if (e.bindingPressed(CONTROL_ZOOM) && weapon.zoom > 0) e.zoomActive = !e.zoomActive;
    // Wheel steps change zoomLevel without a limit and are brought into range here on the next
    // frame. The outer test also keeps the clamp's lower bound from exceeding its upper one.
    if (weapon.zoom >= 2) weapon.zoomLevel = std::clamp(weapon.zoomLevel, 2.0, double(weapon.zoom));
    if (!e.zoomActive || weapon.zoom < 1 || e.thirdPersonView || me.dead) {
        // A zoom left by an earlier game on the shared world is undone too.
        if (e.savedMouseScale != 0 || world.nearPlane != 1) {
            world.nearPlane = 1;
            e.zoomProgress = 1;
            world.applyProjection();
            if (e.savedMouseScale != 0) e.mouseScale = e.savedMouseScale;
            e.savedMouseScale = 0;
        }
        zoomed = false;
        return;
    }
    const double level = std::max(1.0, weapon.zoomLevel);
    if (world.nearPlane != level) {
        // Stored only on the first zoomed frame. Storing it again would take an already reduced
        // scale as the base and slow the mouse further each frame.
        if (e.savedMouseScale == 0) e.savedMouseScale = e.mouseScale;
        // The smooth zoom grows by level per second, so 1 to 4 takes three quarters of a second. A
        // lowered level is reached at once, because the progress is already above it. At 4 a mouse
        // scale of 0.2 becomes 0.05.
        e.zoomProgress += frameTime * level;
        if (e.zoomProgress > level || !e.config.smoothZoom) e.zoomProgress = level;
        world.nearPlane = e.zoomProgress;
        world.applyProjection();
        e.mouseScale = float(e.savedMouseScale / e.zoomProgress);
    }
    zoomed = true;
}

void crosshairKeys(Engine& e) {
    if (!e.crosshair) return;
    for (const auto& [binding, step] : {std::pair{CONTROL_CELL_UP, 1}, std::pair{CONTROL_CELL_DOWN, -1}}) {
        if (!e.bindingPressed(binding)) continue;
        e.crosshair->cell = nextCrosshairCell(e.crosshair->cell, step);
        e.config.crosshairCell = e.crosshair->cell;
        e.config.save();
        say(e.mainChatBox, "Sauvegarde config");
    }
}

void wheelAndWeaponKeys(Engine& e, Aplayer& me) {
    const bool wheelUp = e.wheelMoved && e.wheelDelta > 0, wheelDown = e.wheelMoved && e.wheelDelta < 0;
    // Cleared before the return below, so a wheel turn made during a shot or reload is dropped and
    // does not switch weapons later.
    e.wheelMoved = false;
    if (me.firing || me.reloading) return;
    const bool up = e.bindingPressed(CONTROL_NEXT_WEAPON) || wheelUp;
    const bool down = e.bindingPressed(CONTROL_PREVIOUS_WEAPON) || wheelDown;
    if (up) {
        if (e.zoomActive) me.weaponModel.zoomLevel += 1;
        else e.cycleWeapon(1);
    }
    if (down) {
        if (e.zoomActive) me.weaponModel.zoomLevel -= 1;
        else e.cycleWeapon(0);
    }
}

}  // namespace

// Cells run from 1 to 16 and wrap at both ends: 16 plus 1 gives 1, and 1 minus 1 gives 16.
int nextCrosshairCell(int cell, int step) {
    cell += step;
    if (cell > 16) cell = 1;
    if (cell < 1) cell = 16;
    return cell;
}

void Engine::handlePlayerControls() {
    // Held to the end of the method, because me points to a player of the guarded array.
    playersSection_t controls(playersLock);
    Aplayer* me = localPlayer();
    if (!me) return;
    // The mouse buttons enter the key table before any binding is tested, so a binding can name
    // them like keys.
    keyDown[VK_LBUTTON] = mouseLeft;
    keyDown[VK_RBUTTON] = mouseRight;
    if (bindingPressed(CONTROL_INVERT_MOUSE)) mouseYSign = -mouseYSign;

    if (!chatInputOpen) radioAndCategoryKeys(*this, *me);
    gammaKeys(*this);
    handleVehicleKeys();

    // Tested on every frame, even while typing, so that a press made then is used up and fires
    // nothing once the chat closes.
    const bool fireKey = bindingPressed(CONTROL_FIRE);
    const bool fireHeld = bindingHeld(CONTROL_FIRE);
    // An automatic weapon fires while the key is held, any other once per press.
    me->firing = (me->weaponModel.automatic ? fireHeld : fireKey) && !disarmed && !me->dead &&
                 (operatorMode || me->weaponModel.ammoInClip >= 1) && !chatInputOpen && !suicidePending;

    // Comes before the look and movement so that a chat opened in this frame already stops them.
    chatKeys(*this);
    if (!chatInputOpen && bindingPressed(CONTROL_RELOAD)) tryReload(*me);
    if (bindingPressed(CONTROL_THIRD_PERSON) && thirdPersonAllowed) thirdPersonView = !thirdPersonView;

    const lookChange_t look = mouseLook(*this);
    const movementSigns_t s = movement(*this, *me, look);
    crouchAndPosture(*this, *me, s);

    // The keys that type characters act only with the chat input closed (a full box leaves their
    // presses to the game).
    if (!chatInputOpen) {
        if (bindingPressed(CONTROL_JUMP) && me->onGround) jump(*this, *me);
        if (bindingPressed(CONTROL_INFO_LINE)) infoLineShown = !infoLineShown;
        // The death is counted at once, and suicidePending keeps a second press from counting
        // another.
        if (bindingPressed(CONTROL_SUICIDE) && playerCount.load() > 0 && !me->dead && !suicidePending) {
            say(mainChatBox, "Vous allez mourrir dans 5 secondes");
            suicidePending = true;
            me->deaths += 1;
        }
    }
    if (joinedDuel && playerCount.load() > 0 && !me->dead) {
        killLocalPlayer();
        joinedDuel = false;
    }
    if (keyPressed(VK_ESCAPE)) {
        std::snprintf(me->legsAnim, sizeof me->legsAnim, "idle1");
        closeRadioMenu(*this);
        menuMode = true;
        if (newsTicker) newsTicker->state = TICKER_OPENING;
    }
    // Runs before the wheel is read, so a zoom step made in this frame shows in the next one.
    zoom(*this, *me);
    crosshairKeys(*this);
    wheelAndWeaponKeys(*this, *me);
    // Set after the jump and the posture, which change onGround and crouched: the frame of a jump
    // is not a running one.
    me->running = s.moving && onGround && !crouched;
    // This acts on the held button, not on a press; tryReload refuses while a reload is running.
    if (mouseMiddle && !chatInputOpen) tryReload(*me);
}
