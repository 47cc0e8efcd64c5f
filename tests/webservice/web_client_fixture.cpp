// web_client_fixture.cpp - the fixture's log count.
#include "web_client_fixture.h"

#include <fstream>

size_t WebClient::logLines() const {
    std::ifstream log(client.logPath);
    size_t n = 0;
    for (std::string line; std::getline(log, line);) ++n;
    return n;
}
