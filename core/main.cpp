// main.cpp - program entry (start-up, loop and shut-down live in core/startup.cpp).
int main() { return 0; }
