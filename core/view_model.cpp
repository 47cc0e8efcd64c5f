// view_model.cpp - the first-person weapon drawn over the map, with its sway and its own particles.
#include "core/view_model.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/aplayer.h"
#include "core/engine.h"
#include "core/frame_limiter.h"
#include "core/frame_trace.h"

bool zoomed = false;

namespace {
double swayAngle = 0;  // main thread only
}

double advanceViewModelSway(double angle, float frameSeconds, bool running) {
    // Kept within one turn so that a long game keeps the angle's precision.
    return std::fmod(angle + double(frameSeconds) * (running ? 250.0 : 50.0), 360.0);
}

void viewModelSwayOffset(double angle, float& x, float& z) {
    const double radians = angle * 3.14159265358979323846 / 180.0;
    x = float(std::cos(radians));
    z = float(-std::fabs(std::sin(radians)));
}

void Engine::drawViewModel() {
    playersSection_t section(playersLock);
    Aplayer* me = localPlayer();
    if (!me || me->dead || thirdPersonView) return;
    worldCamera.buildView();
    Model_MDL& view = me->viewModel;
    view.viewRight[0] = worldCamera.view[0];
    view.viewRight[1] = worldCamera.view[4];
    view.viewRight[2] = worldCamera.view[8];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(viewModelScaledMatrix.m);
    swayAngle = advanceViewModelSway(swayAngle, frameTime, std::strcmp(me->legsAnim, "run") == 0);
    viewModelSwayOffset(swayAngle, view.origin[0], view.origin[2]);
    if (!zoomed && !me->inVehicle) view.draw();
    glPopMatrix();
    glPushMatrix();
    glLoadMatrixf(viewModelMatrix.m);
    if (viewParticles) {
        viewParticles->update(frameTime);
        viewParticles->draw();
    }
    glPopMatrix();
}
