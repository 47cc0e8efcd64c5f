// startup.h - the program's entry: start-up, the message loop and shut-down, in their order.
#pragma once

// Creates the outside objects the Engine is handed (the session peer, the music decoder);
// 0 when all were made. Each object that could not be made stays null.
int createComObjects();

// Runs the whole program from the working directory that holds data/. Returns the exit
// status: 0, or 1 when the window could not be opened.
int WinMain();

// The loop: a waiting window message is dispatched, otherwise one frame runs, until
// screenState is -1. SIGINT and SIGTERM set screenState to -1.
void runMessageLoop(class Engine& e);
