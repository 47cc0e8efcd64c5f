// player_controls_test.cpp - the controls of one frame: each binding's action, the movement keys and
// their pair rule, the legs' strafe angle, sprint and jump against the energy bar, the radio menu, the
// chat modes, reload refusals, the suicide key and Escape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "core/view_model.h"

namespace {

// Records the chat and radio records sent.
class chatRadioSender : public gameSender_t {
public:
    // The first byte picks the record type, so an empty span has to leave before it is read. A
    // record joins its list only once decodeNetMessage accepts it: a badly encoded chat line or
    // radio call shows up as a missing entry in the test that expects it.
    void sendTo(sessionPlayerId_t, std::span<const uint8_t> bytes, bool, uint32_t, uint32_t) override {
        if (bytes.empty()) return;
        if (bytes[0] == NETMSG_CHAT) {
            netChat_t m;
            if (decodeNetMessage(bytes.data(), bytes.size(), m) == NET_ACCEPTED) chats.push_back(m.text.c_str());
        } else if (bytes[0] == NETMSG_RADIO) {
            netRadio_t m;
            if (decodeNetMessage(bytes.data(), bytes.size(), m) == NET_ACCEPTED) radios.push_back(m.soundSlot);
        } else {
            ++others;
        }
    }
    std::vector<std::string> chats;
    std::vector<int> radios;
    int others = 0;
};

// Each row gives the four held keys and the later press of each pair, -1 when no key of that pair
// was pressed. A strafe alone reports forward 1, which the legs' angle relies on: its sign comes
// from side and forward together.
TEST(MovementKeys, SignsFollowTheKeysAndTheLaterPressOfAPairWins) {
    struct row_t {
        const char* what;
        bool f, b, r, l;
        // These settle the rows where both keys of a pair are held. In the last row right and left
        // are both down and left came later, so side is -1.
        int forwardLast, sideLast;
        bool moving;
        int side, forward;
        bool back;
    } rows[] = {
        {"standing", false, false, false, false, -1, -1, false, 0, 0, false},
        {"forward", true, false, false, false, CONTROL_FORWARD, -1, true, 0, 1, false},
        {"back", false, true, false, false, CONTROL_BACK, -1, true, 0, -1, true},
        {"pure strafe right counts forward", false, false, true, false, -1, CONTROL_RIGHT, true, 1, 1, false},
        {"pure strafe left", false, false, false, true, -1, CONTROL_LEFT, true, -1, 1, false},
        {"both, back pressed last", true, true, false, false, CONTROL_BACK, -1, true, 0, -1, true},
        {"both, forward pressed last", true, true, false, false, CONTROL_FORWARD, -1, true, 0, 1, false},
        {"both sides, left last, and back", false, true, true, true, CONTROL_BACK, CONTROL_LEFT, true, -1, -1, true},
    };
    for (const row_t& r : rows) {
        const movementSigns_t s = readMovementSigns(r.f, r.b, r.r, r.l, r.forwardLast, r.sideLast);
        EXPECT_EQ(s.moving, r.moving) << r.what;
        EXPECT_EQ(s.side, r.side) << r.what;
        EXPECT_EQ(s.forward, r.forward) << r.what;
        EXPECT_EQ(s.back, r.back) << r.what;
    }
}

// The angle moves at most 15 degrees a call. A right strafe has its target at 30, so 0 goes to 15,
// then 30, then stays. The third argument is written by the call: -15 while the angle rises, 15
// while it falls, 0 once there.
TEST(MovementKeys, LegsTurnFifteenDegreesAFrameTowardTheirTarget) {
    const movementSigns_t strafeRight = readMovementSigns(false, false, true, false, -1, CONTROL_RIGHT);
    const movementSigns_t backLeft = readMovementSigns(false, true, false, true, CONTROL_BACK, CONTROL_LEFT);
    const movementSigns_t forwardRight = readMovementSigns(true, false, true, false, CONTROL_FORWARD, CONTROL_RIGHT);
    // Default signs stand for no key held; they bring the legs back to 0 from whichever side they
    // are on, here from -15.
    const movementSigns_t still;
    int turn = 0;
    int a = stepStrafeAngle(0, strafeRight, turn);
    EXPECT_EQ(a, 15);
    EXPECT_EQ(turn, -15) << "rising";
    a = stepStrafeAngle(a, strafeRight, turn);
    EXPECT_EQ(a, 30);
    a = stepStrafeAngle(a, strafeRight, turn);
    EXPECT_EQ(a, 30);
    EXPECT_EQ(turn, 0) << "at the target";
    // Side -1 and forward -1 cancel out, so walking back to the left turns the legs the same way
    // as a strafe to the right.
    EXPECT_EQ(stepStrafeAngle(0, backLeft, turn), 15) << "left moving back: negated, +15";
    EXPECT_EQ(stepStrafeAngle(30, forwardRight, turn), 15);
    EXPECT_EQ(turn, 15) << "falling";
    EXPECT_EQ(stepStrafeAngle(-15, still, turn), 0);
}

// Cells count from 1 to 16, not from 0: a step past either end lands on the other end.
TEST(CrosshairCell, WrapsWithinSixteenCells) {
    EXPECT_EQ(nextCrosshairCell(16, 1), 1);
    EXPECT_EQ(nextCrosshairCell(1, -1), 16);
    EXPECT_EQ(nextCrosshairCell(9, 1), 10);
}

class PlayerControls : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The engine gets a plain pointer to this fixture's own recorder, so what a test sends
        // stays in the lists until the test clears them.
        e->netSender = &net;
    }
    chatRadioSender net;
};

// The rows share one engine and run in order, so a row may first have to undo the one before it:
// the radio row drops the zoom, the chat row closes the radio menu with a second tap, the category
// row closes the chat input, which would otherwise swallow its key. A new row must leave a state
// the next one can start from.
TEST_F(PlayerControls, EachBindingActsOnItsPress) {
    e->thirdPersonAllowed = true;
    // With the toggle, the zoom outlives the button's release, so the row can still see it after
    // its second frame.
    e->config.zoomToggle = true;
    struct row_t {
        const char* what;
        std::function<void()> press;
        std::function<bool()> acted;
    } rows[] = {
        {"invert mouse", [&] { tap(e->config.keys[CONTROL_INVERT_MOUSE]); }, [&] { return e->mouseYSign == -1; }},
        {"information line", [&] { tap(e->config.keys[CONTROL_INFO_LINE]); }, [&] { return !e->infoLineShown; }},
        {"third person", [&] { tap(e->config.keys[CONTROL_THIRD_PERSON]); }, [&] { return e->thirdPersonView; }},
        {"fire by the left button", [&] { e->mouseLeft = true; controls(); e->mouseLeft = false; },
         [&] { return e.local().firing; }},
        {"zoom by the right button", [&] {
             e.local().selectWeapon(16, e->weaponModels);  // a rifle with zoom 4
             // The second frame runs with the button up, so the controls see the release as well
             // as the press.
             e->mouseRight = true; controls(); e->mouseRight = false; controls(); },
         [&] { return e->zoomActive; }},
        {"radio menu", [&] { e->zoomActive = false; tap(e->config.keys[CONTROL_RADIO]); },
         [&] { return e->radioMenuShown && centreBox.lines().size() == 5; }},
        {"chat input", [&] { tap(e->config.keys[CONTROL_RADIO]); tap(e->config.keys[CONTROL_CHAT]); },
         [&] { return e->chatInputOpen && e->chatMode == 0 && e->inputFocus == CHAT_INPUT_BOX; }},
        {"category key", [&] { e->chatInputOpen = false; tap(e->config.keys[CONTROL_CATEGORY_0 + 3]); },
         [&] { return e.local().weapon == 12 + 3; }},
        {"reload", [&] { e.local().weaponModel.ammoInClip = 0; tap(e->config.keys[CONTROL_RELOAD]); },
         [&] { return e.local().reloading; }},
        {"Escape", [&] { tap(VK_ESCAPE); }, [&] { return e->menuMode.load(); }},
    };
    for (const row_t& r : rows) {
        // Checked before the press too, so that a state left over from an earlier row cannot pass
        // for this binding's work.
        EXPECT_FALSE(r.acted()) << r.what << " before";
        r.press();
        EXPECT_TRUE(r.acted()) << r.what;
    }
}

// Firing is decided anew each frame: the USP needs a fresh press, while the AK-47 goes on as long
// as the button is down. Both get 5 rounds first, since an empty magazine refuses the shot on its
// own.
TEST_F(PlayerControls, SingleShotWeaponFiresOnThePressAutomaticOneWhileHeld) {
    e.local().selectWeapon(0, e->weaponModels);  // USP
    e.local().weaponModel.ammoInClip = 5;
    e->mouseLeft = true;
    controls();
    EXPECT_TRUE(e.local().firing);
    controls();
    EXPECT_FALSE(e.local().firing) << "held: one shot per press";
    e->mouseLeft = false;
    e.local().selectWeapon(11, e->weaponModels);  // AK-47
    e.local().weaponModel.ammoInClip = 5;
    // No frame ran since the button went up, so for the controls it has been down all along. The
    // automatic weapon fires all the same, as it does not wait for a new press.
    e->mouseLeft = true;
    controls();
    controls();
    EXPECT_TRUE(e.local().firing);
    // Refusals: an empty magazine, disarmed, chat input open.
    e.local().weaponModel.ammoInClip = 0;
    controls();
    EXPECT_FALSE(e.local().firing);
    // Each refusal is lifted before the next is set up, so that a single cause stands behind each
    // expectation.
    e.local().weaponModel.ammoInClip = 5;
    e->disarmed = true;
    controls();
    EXPECT_FALSE(e.local().firing);
    e->disarmed = false;
    e->chatInputOpen = true;
    controls();
    EXPECT_FALSE(e.local().firing);
    e->mouseLeft = false;
}

// Keys given to controls() stay down until release(), so forward is still held when back joins it,
// and acts again by itself once back is let go.
TEST_F(PlayerControls, ForwardAndBackHeldTheLaterPressMoves) {
    const int forward = e->config.keys[CONTROL_FORWARD], back = e->config.keys[CONTROL_BACK];
    e->moveCamera.angles[2] = 0;
    controls({forward});
    const vec3_t ahead = e->moveVelocity;
    EXPECT_GT(vec3Length(ahead), 0);
    // 0.02 s at 200 units a second is 4 units: moveVelocity is one frame's way, not a speed per
    // second.
    EXPECT_NEAR(vec3Length(ahead), 0.02f * 200, 1e-3) << "frame time x move speed";
    // The 80 is subtracted from radians, not degrees. With yaw 0, sin(-80) is about 0.994, so x
    // comes to about 3.98 of the 4 units.
    EXPECT_NEAR(ahead.x, std::sin(-80.0f) * 4, 1e-3) << "the heading is the yaw in radians less 80";
    controls({back});
    EXPECT_NEAR(e->moveVelocity.x, -ahead.x, 1e-4) << "back pressed later wins";
    EXPECT_EQ(e.local().moveDirection, -1);
    EXPECT_STREQ(e.local().legsAnim, "run");
    release({back});
    controls();
    EXPECT_NEAR(e->moveVelocity.x, ahead.x, 1e-4) << "released: forward acts again";
    release({forward});
    controls();
    EXPECT_EQ(vec3Length(e->moveVelocity), 0);
    EXPECT_STREQ(e.local().legsAnim, "idle1");
    EXPECT_FALSE(e.local().running);
}

// The look is the pointer's distance from the centre (320, 240) times the mouse scale: 10 pixels
// across give 1.0, and 16 down give 16 * 0.1 / 1.6 = 1.0, the vertical being divided by 1.6.
TEST_F(PlayerControls, MouseTurnsTheViewAndComesBackToTheCentre) {
    e->mouseScale = 0.1f;
    e->mouseX = 330;
    e->mouseY = 256;
    controls();
    EXPECT_NEAR(e->viewKick.z, 1.0f, 1e-5);
    EXPECT_NEAR(e->viewKick.x, 16 * 0.1f / 1.6f, 1e-5);
    EXPECT_EQ(e->mouseX, 320);
    EXPECT_EQ(e->mouseY, 240);
    // The pointer is at the centre again, so the kick falls to 0. It holds one frame's motion and
    // does not add up over frames.
    controls();
    EXPECT_EQ(e->viewKick.z, 0);
    e->suicidePending = true;
    e->mouseX = 400;
    controls();
    EXPECT_EQ(e->viewKick.z, 0) << "no look while a suicide is pending";
}

// startPlaying() has to drop the pointer's old place. Left as it was, the first frame would read
// the click as motion: (560 - 320) * 0.1 = 24 sideways and 148 * 0.1 / 1.6 = 9.25 vertically.
TEST_F(PlayerControls, TheGameStartsLookingWhereTheViewWasNotWhereTheStartButtonWasClicked) {
    e->mouseScale = 0.1f;
    e->mouseX = 560;  // over btnJoinStart, which started the game
    e->mouseY = 388;
    e->startPlaying();
    controls();
    EXPECT_EQ(e->viewKick.z, 0);
    EXPECT_EQ(e->viewKick.x, 0);
    EXPECT_EQ(e->mouseX, 320);
    EXPECT_EQ(e->mouseY, 240);
}

TEST_F(PlayerControls, SprintSpendsTheEnergyBarAndJumpTakesATenth) {
    const int forward = e->config.keys[CONTROL_FORWARD], sprint = e->config.keys[CONTROL_SPRINT];
    controls({forward, sprint});
    EXPECT_TRUE(e.local().sprinting);
    // The factor follows the bar as this frame left it: energy just under 100 gives just under 100
    // / 120, about 0.83.
    EXPECT_NEAR(e.local().sprintFactor, float(e->energyBar->energy / 120), 1e-5);
    EXPECT_LT(e->energyBar->energy, 100);
    e->energyBar->energy = 1;
    // The list is empty because forward and sprint are still held from the first call; the sprint
    // has to end for want of energy, not through a released key.
    for (int i = 0; i < 10; ++i) controls({}, 110);
    EXPECT_FALSE(e.local().sprinting) << "no energy left to sprint";
    release({forward, sprint});

    e->energyBar->energy = 50;
    // The player and the engine each keep a ground flag. Both are set, so the jump starts from a
    // state in which they agree.
    e.local().onGround = true;
    e->onGround = true;
    tap(e->config.keys[CONTROL_JUMP]);
    // The tenth is taken from what the bar holds, not from a full bar: 50 loses 5 and leaves 45.
    EXPECT_NEAR(e->energyBar->energy, 45, 1e-6);
    EXPECT_TRUE(e.local().jumping);
    EXPECT_FALSE(e->onGround);
    EXPECT_EQ(e->jumpSpeed, 264);
    EXPECT_STREQ(e.local().legsAnim, "idle1") << "the next frame's posture";
}

// While the menu is open the digits belong to it. The recorded sound slot is 41 plus the digit:
// '3' gives 44, '1' gives 42, '9' gives 50.
TEST_F(PlayerControls, RadioDigitSendsItsCallWithoutChangingTheWeaponAndZeroCloses) {
    // Weapon 5 lies outside the category of '3', so a digit that also reached the weapon keys
    // would show as weapon 11.
    e.local().selectWeapon(5, e->weaponModels);
    tap('0');
    ASSERT_TRUE(e->radioMenuShown);
    EXPECT_EQ(texts(centreBox).front(), "1: Suivez moi | 2: Bougez");
    tap('3');  // also the light rifles' key
    EXPECT_EQ(net.radios, std::vector<int>{44});
    EXPECT_EQ(e.local().weapon, 5);
    EXPECT_FALSE(e->radioMenuShown);
    EXPECT_TRUE(centreBox.lines().empty());
    // Two digits in one frame: two calls.
    tap('0');
    // The menu may close only after all the frame's digits are read; closing at the first would
    // lose the call of '9' and let that key act as a weapon key.
    controls({'1', '9'});
    release({'1', '9'});
    EXPECT_EQ(net.radios, (std::vector<int>{44, 42, 50}));
    // '0' closes the menu and calls nobody.
    tap('0');
    tap('0');
    EXPECT_FALSE(e->radioMenuShown);
    EXPECT_EQ(net.radios.size(), 3u);
    // Closed, the digit is a category key again.
    tap('3');
    EXPECT_EQ(e.local().weapon, 8 + 3);
}

// The binding that opens the input fixes the mode, and the chat key sends the line whichever
// binding opened it. Mode 1 puts no chat record on the game's sender, and mode 2 puts "(equipe)"
// before the text.
TEST_F(PlayerControls, ChatLineLeavesByItsModeAndClosesTheInput) {
    e.addPlayer(2, 0);  // the game's chat goes out when another player is there
    struct row_t {
        int openBinding;
        int mode;
        std::vector<std::string> gameChat;
    } rows[] = {
        {CONTROL_CHAT, 0, {"salut \xe9t\xe9 @"}},
        {CONTROL_SERVER_CHAT, 1, {}},
        {CONTROL_TEAM_CHAT, 2, {"(equipe)salut \xe9t\xe9 @"}},
    };
    for (const row_t& r : rows) {
        net.chats.clear();
        tap(e->config.keys[r.openBinding]);
        ASSERT_TRUE(e->chatInputOpen);
        EXPECT_EQ(e->chatMode, r.mode);
        boxes[CHAT_INPUT_BOX]->typed.setText("salut \xe9t\xe9 @");
        tap(e->config.keys[CONTROL_CHAT]);
        EXPECT_FALSE(e->chatInputOpen);
        EXPECT_EQ(net.chats, r.gameChat) << r.mode;
        // The box must be emptied on sending, or the next opening would begin with the old line.
        EXPECT_STREQ(boxes[CHAT_INPUT_BOX]->text(), "");
    }
    // An empty line sends nothing.
    net.chats.clear();
    tap(e->config.keys[CONTROL_CHAT]);
    tap(e->config.keys[CONTROL_CHAT]);
    EXPECT_TRUE(net.chats.empty());
}

// A typed character must not also play. Ctrl and Alt come down with AltGr, so the crouch has to be
// held back as well as the letter and digit bindings.
TEST_F(PlayerControls, OpenChatInputStopsMovementCrouchAndTheTypedKeys) {
    tap(e->config.keys[CONTROL_CHAT]);
    ASSERT_TRUE(e->chatInputOpen);
    controls({e->config.keys[CONTROL_FORWARD], VK_CONTROL, VK_MENU});  // AltGr arrives as Ctrl + Alt
    EXPECT_EQ(vec3Length(e->moveVelocity), 0);
    EXPECT_FALSE(e->crouched);
    release({e->config.keys[CONTROL_FORWARD], VK_CONTROL, VK_MENU});
    tap(e->config.keys[CONTROL_SUICIDE]);
    tap(e->config.keys[CONTROL_JUMP]);
    EXPECT_FALSE(e->suicidePending);
    EXPECT_TRUE(e->onGround);
}

TEST_F(PlayerControls, ReloadIsRefusedForExplosivesAndWhileReloading) {
    for (int weapon : {24, 25, 26, 27}) {
        e.local().selectWeapon(weapon, e->weaponModels);
        // The magazine is emptied so that a full one cannot be the reason for the refusal.
        e.local().weaponModel.ammoInClip = 0;
        tap(e->config.keys[CONTROL_RELOAD]);
        EXPECT_FALSE(e.local().reloading) << e.local().weaponModel.weaponName;
    }
    e.local().selectWeapon(11, e->weaponModels);
    e.local().weaponModel.ammoInClip = 0;
    e.local().reloading = true;
    // The flag is already true and could not show a second start, so "aim" serves as a marker that
    // a new reload's animation would overwrite.
    std::snprintf(e.local().bodyAnim, sizeof e.local().bodyAnim, "aim");
    tap(e->config.keys[CONTROL_RELOAD]);
    EXPECT_STREQ(e.local().bodyAnim, "aim") << "a reload already runs";
    e.local().reloading = false;
    e->mouseMiddle = true;
    controls();
    e->mouseMiddle = false;
    EXPECT_TRUE(e.local().reloading) << "the middle button reloads";
}

// The death is counted at the key press, not when the countdown ends, so the pending flag has to
// block a second press or one suicide would count twice.
TEST_F(PlayerControls, SuicideKeyCountsOneDeathAndKillsFiveSecondsLater) {
    const int deaths = e.local().deaths;
    tap(e->config.keys[CONTROL_SUICIDE]);
    EXPECT_TRUE(e->suicidePending);
    EXPECT_EQ(e.local().deaths, deaths + 1);
    EXPECT_EQ(texts(mainBox), std::vector<std::string>{"Vous allez mourrir dans 5 secondes"});
    tap(e->config.keys[CONTROL_SUICIDE]);
    EXPECT_EQ(e.local().deaths, deaths + 1) << "a second press while pending adds nothing";
    frameTime = 0.02f;
    // The countdown is stepped directly at 0.02 s a call: 240 calls make 4.8 s, and 20 more make
    // 5.2 s, past the five seconds.
    for (int i = 0; i < 240; ++i) e->runSuicideCountdown();
    EXPECT_FALSE(e.local().dead) << "4.8 s";
    for (int i = 0; i < 20; ++i) e->runSuicideCountdown();
    EXPECT_TRUE(e.local().dead);
    EXPECT_FALSE(e->suicidePending);
}

TEST_F(PlayerControls, EscapeReturnsToTheMenusWithTheGameGoingOn) {
    tap('0');
    // The legs are set running and the radio menu opened beforehand, so that Escape has something
    // to reset: a player left in the menus must not keep running on the spot.
    std::snprintf(e.local().legsAnim, sizeof e.local().legsAnim, "run");
    e->keyDown[VK_ESCAPE] = true;
    controls();
    e->keyDown[VK_ESCAPE] = false;
    EXPECT_TRUE(e->menuMode.load());
    EXPECT_FALSE(e->radioMenuShown);
    EXPECT_TRUE(centreBox.lines().empty());
    EXPECT_STREQ(e.local().legsAnim, "idle1");
    EXPECT_EQ(e->screenState.load(), 51);
    // The player is still in the list: going to the menus does not leave the game.
    EXPECT_EQ(e->players.size(), 1u);
}

// Windows sends the key's release to the window that has the focus by then, so this one may never
// get it. Losing activation must therefore clear both the keys and the mouse buttons, or the
// player would walk and fire on his return.
TEST_F(PlayerControls, KeyReleasedWhileTheWindowWasAwayIsNotHeld) {
    e->handleMessage(WM_KEYDOWN, uintptr_t(e->config.keys[CONTROL_FORWARD]), 0);
    e->handleMessage(WM_LBUTTONDOWN, 0, 0);
    e->handleMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    controls();
    EXPECT_EQ(vec3Length(e->moveVelocity), 0);
    EXPECT_FALSE(e.local().firing);
}

}  // namespace
