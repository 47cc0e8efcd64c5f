// game_session.h - the game's session: hosting, the session list, joining, host migration and the handler.
#pragma once

#include <cstdint>
#include <string>

#include "platform/session/session_types.h"

class Engine;
struct sessionEntry_t;

// The session layer's message handler; userContext is the Engine (null: the global engine).
sessionResult_t handleDplayMessage(void* userContext, uint32_t msgId, void* msg);
// What the handler does after the player and game messages: enumeration, connect and the join reply.
sessionResult_t onSystemMessage(Engine& e, uint32_t msgId, void* msg);

// The capabilities of the service provider: the list's expiry and the addresses' provider.
sessionResult_t setupServiceProvider(Engine& e);
// Starts the endless enumeration of the game's sessions at the host address.
sessionResult_t SessionsDlgEnumHosts(Engine& e);
// Hosts a game under the account's name; password: the private game's (typed by the menus).
sessionResult_t hostSession(Engine& e, const std::string& password = std::string());
// Connects to a listed session: 0 started, 1 without an entry, else the failing result.
int connectSession(Engine& e, sessionEntry_t* entry, const std::string& password = std::string());
// Reads a listed session's rules and joins it (the click on its line): false when it was refused
// ("Interdit" or rules that do not read) or the connect did not start.
bool joinListedSession(Engine& e, sessionEntry_t& entry, const std::string& password = std::string());
// The session search screen's rows, one per valid entry; a clicked row is joined (under sessionLock).
int pollSessionList(Engine& e);
void onEnumHostsResponse(Engine& e, const sessionMsgEnumHostsResponse_t& response);
void expireSessions(Engine& e, uint32_t nowMs);
void freeSessionList(Engine& e);
// The first valid entry of the list, or null (under sessionLock).
sessionEntry_t* firstValidSession(Engine& e);
// The local peer became host.
void onHostMigrate(Engine& e);
