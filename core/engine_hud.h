// engine_hud.h - the rules of the head-up display step that the Engine applies each frame.
#pragma once

class Aplayer;

// The breathing slot follows the energy: its volume, and whether it starts again once it has ended.
struct breathing_t {
    double volume = 0;     // 0..100
    bool restart = false;  // below half the energy
};
breathing_t breathingFor(double energy, double configVolume);

// The angle the damage wedges turn against, in radians.
float hudLookAngle(const Aplayer& player);
