// engine_vehicles.cpp - the Engine's vehicles: the parked ones simulated and drawn each frame, pushed by
// nearby blasts and cleared with F7; the player's own vehicle, entered and left with F8.
#include <cmath>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/engine_vehicles.h"
#include "map/phys_env.h"
#include "map/world.h"

namespace {

constexpr int KEY_F7 = 0x76;  // VK_F7
constexpr int KEY_F8 = 0x77;  // VK_F8
constexpr float BLAST_REACH = 150;
constexpr float PARKED_ABOVE_PLAYER = 30;
constexpr float ENTERED_BELOW_PLAYER = 10;
// Where a player's vehicle waits until the player first enters it.
const vec3_t PLAYER_VEHICLE_START(3478, 225, -200);

}  // namespace

void Engine::drawParkedVehicles() {
    const float step = vehicleFrameStep(frameTime);
    for (CPhysEnv* vehicle : parkedVehicles) {
        if (!vehicle) continue;
        vehicle->simulate(step);
        vehicle->draw();
    }
}

void Engine::blastParkedVehicles(const vec3_t& point) {
    for (CPhysEnv* vehicle : parkedVehicles)
        if (vehicle && vec3Length(point - (vehicle->position - vec3_t(0, 0, 30))) < BLAST_REACH)
            vehicle->blast(point.x, point.y, point.z);
}

void Engine::handleVehicleKeys() {
    auto pressed = [this](int key) {
        const bool edge = keyDown[key] && !prevKeyDown[key];
        prevKeyDown[key] = keyDown[key];
        return edge;
    };
    const bool allowed = config.debug || operatorMode;
    if (pressed(KEY_F8) && allowed) {
        playersSection_t section(playersLock);
        Aplayer* me = localPlayer();
        CPhysEnv* own = me ? me->physEnv : nullptr;
        if (own && me->inVehicle) {
            // Leave: a copy of the vehicle stays in the map, just above the player, moving as it moved.
            CPhysEnv* parked = new CPhysEnv;
            parked->world = own->world;
            parked->setTexture(vehicleTexture);
            parked->forwardAxis = own->forwardAxis;
            parked->upAxis = own->upAxis;
            const vec3_t at = me->position + vec3_t(0, 0, PARKED_ABOVE_PLAYER);
            vec3_t velocity;
            own->averageVelocity(velocity);
            parked->buildBody(at.x, at.y, at.z);
            parked->place(at.x, at.y, at.z, velocity.x, velocity.y, velocity.z);
            parkedVehicles.push_back(parked);
            me->inVehicle = false;
        } else if (own) {
            // Enter: the player's vehicle, stopped and upright, under the player.
            own->forwardAxis.z = 0;
            own->upAxis = vec3_t(0, 0, 1);
            const vec3_t at = me->position - vec3_t(0, 0, ENTERED_BELOW_PLAYER);
            own->place(at.x, at.y, at.z, 0, 0, 0);
            me->inVehicle = true;
        }
    }
    if (pressed(KEY_F7) && allowed) {
        for (CPhysEnv* vehicle : parkedVehicles) delete vehicle;
        parkedVehicles.clear();
    }
}

// Runs on the session's thread with the player's creation: nothing here touches GL.
void createPlayerVehicle(Aplayer& player) {
    delete player.physEnv;
    player.physEnv = new CPhysEnv;
    player.physEnv->world = &world;
    const vec3_t& at = PLAYER_VEHICLE_START;
    player.physEnv->buildBody(at.x, at.y, at.z);
    player.physEnv->place(at.x, at.y, at.z, 0, 0, 0);
}

void destroyPlayerVehicle(Aplayer& player) {
    delete player.physEnv;
    player.physEnv = nullptr;
}
