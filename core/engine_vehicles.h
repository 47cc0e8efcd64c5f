// engine_vehicles.h - the player's own vehicle, made with the player's particle manager and released
// with it (defined with the Engine's vehicles in engine_vehicles.cpp).
#pragma once

class Aplayer;

void createPlayerVehicle(Aplayer& player);
void destroyPlayerVehicle(Aplayer& player);
