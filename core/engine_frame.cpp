// engine_frame.cpp - Engine::frame: the clear, the frame clocks, the limiter and the swap.
#include <GL/gl.h>

#include "core/engine.h"
#include "core/frame_limiter.h"
#include "map/world.h"

void Engine::frame() {
    // The menus or the game pass and the 2D overlay come between the clocks and the limiter
    // with their own code.
    world.setProjection(clientWidth, clientHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    updateFrameTime(*frameLimiter);
    updateFrameClock();
    ++framesRun;
    frameLimiter->countFrame();
    frameLimiter->waitForNextFrame();
    swapBuffers();
}
