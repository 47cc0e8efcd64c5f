// view_model.h - the local player's first-person weapon view: the zoom state and the walking sway.
#pragma once

// Set by the controls while the zoom is on: the first-person weapon is then not drawn.
extern bool zoomed;

// The sway angle in degrees, advanced by each drawn frame (50 degrees a second, 250 running).
double advanceViewModelSway(double angle, float frameSeconds, bool running);
// The weapon's offset for a sway angle: x = cos, z = -|sin|, a flat U.
void viewModelSwayOffset(double angle, float& x, float& z);
