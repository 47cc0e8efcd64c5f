// main.cpp - program entry: the command line is not read.
#include "core/startup.h"

int main() { return WinMain(); }
