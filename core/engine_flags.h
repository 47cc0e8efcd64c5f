// engine_flags.h - the capture-the-flag call the player code makes (defined in engine_flags.cpp).
#pragma once

#include <cstdint>

// The flag the player of that id carried, when it died or left, goes back to its base.
void returnCarriedFlagHome(uint32_t dpnid);
