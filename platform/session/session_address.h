// session_address.h - an address of the session layer: service provider, host name and port.
#pragma once

#include "platform/session/session_types.h"

#include <memory>
#include <string>
#include <string_view>

// Component names understood by AddComponent.
inline constexpr const char* SESSION_KEY_HOSTNAME = "hostname";
inline constexpr const char* SESSION_KEY_PORT = "port";

class sessionAddress_t {
public:
    sessionAddress_t() = default;

    // Only sessionSpUdp is known.
    sessionResult_t SetSP(const sessionGuid_t& sp);
    // "hostname" takes a text (a dotted IPv4 address or a name); "port" a number 0..65535.
    sessionResult_t AddComponent(std::string_view key, std::string_view text);
    sessionResult_t AddComponent(std::string_view key, uint32_t number);
    std::unique_ptr<sessionAddress_t> Duplicate() const;

    bool hasSP() const { return spSet; }
    bool hasHostname() const { return !host.empty(); }
    bool hasPort() const { return portSet; }
    const std::string& hostname() const { return host; }
    uint16_t port() const { return portValue; }

private:
    bool spSet = false;
    bool portSet = false;
    uint16_t portValue = 0;
    std::string host;
};
