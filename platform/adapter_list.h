// adapter_list.h - the machine's network adapters with their hardware addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct adapterEntry_t {
    std::string name;
    bool loopback = false;
    std::vector<uint8_t> address;  // the link-layer address (6 bytes on Ethernet)
};

// The adapters in the order the system lists them (getifaddrs, AF_PACKET entries).
std::vector<adapterEntry_t> listAdapters();

// Replaces the system's list (tests); an empty function restores it.
void setAdapterListSource(std::function<std::vector<adapterEntry_t>()> source);
