// quit_signals.h - SIGINT and SIGTERM raise a flag that the main loop turns into a clean quit.
#pragma once

// Installs the handlers (idempotent). The handlers only set an atomic flag.
void installQuitSignalHandlers();
// True once SIGINT or SIGTERM arrived.
bool quitSignalled();
// Clears the flag (tests).
void clearQuitSignal();
