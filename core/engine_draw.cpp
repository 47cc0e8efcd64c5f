// engine_draw.cpp - the game pass's drawing: the map and sky, parked vehicles, the player pass,
// flags, projectiles, marks, brush entities, particles, names and the first-person weapon.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"
#include "core/outfits.h"
#include "core/teams.h"
#include "map/phys_env.h"
#include "map/world.h"

namespace {
constexpr float NAME_RANGE = 700;
constexpr int SPECIAL_OUTFIT_FIRST = 14;

// A name over another player, taken in the player pass (under playersLock) and drawn after it,
// so that the labels never read a player record outside the lock.
struct nameLabel_t {
    vec3_t position;
    char name[52];
    bool teamMate;
};
std::vector<nameLabel_t> nameLabels;  // main thread only

vec3_t toVec(const float v[3]) { return {v[0], v[1], v[2]}; }

// Special outfits wear their team's colour: red for TERRO, blue for GIGN.
void setTeamTint(Aplayer& p) {
    const bool special = p.outfit >= SPECIAL_OUTFIT_FIRST;
    p.bodyModel.tint[0] = special && p.team == TEAM_TERRO ? 1.0f : 0.0f;
    p.bodyModel.tint[1] = 0;
    p.bodyModel.tint[2] = special && p.team == TEAM_GIGN ? 1.0f : 0.0f;
}
}  // namespace

void Engine::drawMap() {
    traceFrameStep("drawMap");
    // The local player's step has built worldCamera's view; a player in a vehicle or no player
    // at all leaves it as it was.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(worldCamera.view.m);
    world.collectVisibleFaces(worldCamera);
    if (cameraOutside) {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glColor4f(1, 1, 1, 1);
    const bool sky = !(stormActive || config.debug);
    if (!sky) glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    world.drawFaces(worldCamera.position, lightningFlash);
    // After the faces, the sky fills only what they left uncovered: the picture of the sky drawn first.
    if (sky) world.drawSky(worldCamera.position.x, worldCamera.position.y, worldCamera.position.z);
}

void Engine::drawPlayerPass() {
    playersSection_t playerPass(playersLock);
    traceFrameStep("drawPlayerPass");
    cameraGlobal = worldCamera;
    applyExplosions();
    nameLabels.clear();
    const size_t count = std::min(size_t(std::max(0, playerCount.load())), players.size());
    for (size_t i = 0; i < count; ++i) drawReadyPlayer(int(i));
    // Still under the section: the receivers send flags home from the dispatch thread.
    if (modeCtf) drawFlags();
}

void Engine::drawReadyPlayer(int index) {
    if (index < 0 || size_t(index) >= players.size()) return;
    Aplayer* p = players[size_t(index)];
    if (!p || !p->ready) return;
    const bool local = index == localIndex;
    Aplayer* me = localPlayer();
    if (!local) {
        // A remote player's weapon or outfit changes here, where the model that draws it is swapped.
        if (p->weapon != p->pendingWeapon) {
            p->selectWeapon(p->pendingWeapon, weaponModels);
            const int slot = p->weaponModel.soundSlot;
            p->fireSound = slot >= 0 && slot < SOUND_SLOT_COUNT ? &sounds[slot] : nullptr;
            std::cerr << (std::string("weapon ") + p->name + " " + p->weaponModel.weaponName + "\n") << std::flush;
        }
        if (p->outfit != p->pendingOutfit) {
            p->setOutfit(p->pendingOutfit, outfitModels);
            std::cerr << (std::string("outfit ") + p->name + " " + outfitName(p->outfit) + "\n") << std::flush;
        }
    }
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    p->bodyModel.viewRight[0] = view[0];
    p->bodyModel.viewRight[1] = view[4];
    p->bodyModel.viewRight[2] = view[8];
    p->drawType = local && !p->dead && !thirdPersonView ? 5 : 2;
    setTeamTint(*p);
    if (inGame() && !local && me)
        p->visible = world.isPointVisible(p->position + toVec(p->bodyModel.spinePosition), me->position);
    p->updateAndDraw(frameTime, remoteQueues[p]);  // this Engine's queues for the record
    const bool driving = me && me->inVehicle;
    if (!cameraOutside && !driving && p->particles) {
        p->particles->update(frameTime);
        p->particles->draw();
    }
    if (!local && p->visible) {
        nameLabel_t label{p->position, {}, me && me->team == p->team};
        std::copy(std::begin(p->name), std::end(p->name), label.name);
        label.name[sizeof label.name - 1] = '\0';
        nameLabels.push_back(label);
    }
}

void Engine::drawPlayerNames() {
    glDisable(GL_TEXTURE_2D);
    for (const nameLabel_t& label : nameLabels) {
        if (vec3Length(label.position - worldCamera.position) > NAME_RANGE) continue;
        if (label.teamMate) glColor4f(0.5f, 0.5f, 0.8f, 0.4f);
        else glColor4f(0.8f, 0.5f, 0.5f, 0.4f);
        glRasterPos3f(label.position.x, label.position.y, label.position.z + 30);
        for (const char* c = label.name; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, (unsigned char)*c);
    }
    glColor4f(1, 1, 1, 1);
}

void Engine::drawEffectsAndView() {
    traceFrameStep("drawEffects");
    if (grenadeManager) grenadeManager->draw();
    if (markManager) markManager->draw();
    world.drawBrushEntities();
    if (particles) {
        particles->update(frameTime);
        particles->draw();
    }
    if (infoLineShown && !cameraOutside) drawPlayerNames();
    glClear(GL_DEPTH_BUFFER_BIT);
    traceFrameStep("drawViewModel");
    drawViewModel();
    if (cameraOutside) glClear(GL_COLOR_BUFFER_BIT);
}
