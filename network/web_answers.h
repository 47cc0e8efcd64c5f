// web_answers.h - readers of the web service's XML answers, one per method family.
//
// Each walks the root's element children in document order and compares names exactly; a
// later element of the same name wins. Texts are cut to their fields; numbers read as atoi or
// atof would. Whatever could index a table or name a file is checked first: an entry that
// fails is skipped, a value out of range keeps the old one. A required attribute that is
// missing throws comError_t; what was read before it stays.
#pragma once

#include <string>
#include <vector>

#include "network/xml_layer.h"

// nouveaujoueur: the new id (0 without IDPLAYER); PWDPLAYER replaces the password (char[20]),
// ERROR sets the message ("Erreur : %s", WEB_MESSAGE_SIZE).
int readNewPlayerAnswer(const domElement_t& root, char* password, char* message);
// get_id: the ID_PLAYER number, 0 without one.
int readPlayerIdAnswer(const domElement_t& root);

// info_joueur into the account and the chat host (char[100]). dataRoot: the folder the CONTROLE
// paths must stay in. Returns LOGIN_OK, LOGIN_ERROR or LOGIN_FILES_CHANGED.
int readLoginAnswer(const domElement_t& root, account_t& account, char* chatHost,
                    const std::string& dataRoot = "data");
// The digest check of one CONTROLE entry: true when the path names a regular file inside the
// data tree whose digest is the given text.
bool controlledFileMatches(const std::string& path, const std::string& digest, const std::string& dataRoot);

// get_map (maps) or get_mp3 (tracks): entries appended from count 0, at most MEDIA_LIST_MAX.
void readMediaAnswer(const domElement_t& root, mediaList_t& list, bool maps);
// get_server: entries from count 0, at most GAME_SERVER_MAX.
void readServerAnswer(const domElement_t& root, gameServer_t* servers, int& count);
// set_server and joinserver: the root's own text as a number.
int readNumberAnswer(const domElement_t& root);
// se_faire_tuer and get_niveau_grade: the grade stored through account_t::setGrade.
void readGradeAnswer(const domElement_t& root, account_t& account);
// get_tournois: one tournament per child, fields carried over from the one before.
void readTournamentAnswer(const domElement_t& root, std::vector<tournament_t>& list);
// info_tournois: the account's camp and the teams with their members.
void readTeamsAnswer(const domElement_t& root, account_t& account, std::vector<team_t>& teams);

// One object of get_objet's answer.
struct mapObject_t {
    vec3_t position, forward, up;
    int type = 0;
};
// get_objet: the OBJ children of type 1 or more, finite and within MAP_OBJECT_REACH, at most
// MAP_OBJECT_MAX.
void readMapObjectsAnswer(const domElement_t& root, std::vector<mapObject_t>& objects);
