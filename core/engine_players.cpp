// engine_players.cpp - the Engine's checked access to its local player and to its key bindings.
#include "core/aplayer.h"
#include "core/engine.h"

Aplayer* Engine::localPlayer() const {
    if (!playersLock.heldByThisThread()) unlockedLocalReads.fetch_add(1, std::memory_order_relaxed);
    if (localIndex < 0 || localIndex >= int(players.size())) return nullptr;
    return players[size_t(localIndex)];
}

bool Engine::bindingHeld(int binding) const {
    if (binding < 0 || binding >= CONFIG_KEY_COUNT) return false;
    const int code = config.keys[binding];
    return code >= 0 && code < 256 && keyDown[code];
}
