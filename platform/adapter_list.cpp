// adapter_list.cpp - listAdapters on getifaddrs.
#include "platform/adapter_list.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <mutex>

namespace {
// Lists the network adapters from a replacement function if one is set, otherwise from getifaddrs.
// sourceLock guards only the replacement; listAdapters copies it and calls the copy unlocked, so a
// source may itself call setAdapterListSource without a deadlock.
std::mutex sourceLock;
std::function<std::vector<adapterEntry_t>()> replacement;

std::vector<adapterEntry_t> systemAdapters() {
    std::vector<adapterEntry_t> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs gives an interface one entry per address, and some have none; the AF_PACKET
        // entry is the one with the hardware address.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        adapterEntry_t e;
        e.name = a->ifa_name ? a->ifa_name : "";
        e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // sll_addr has room for 8 bytes, so a reported length of 20 is cut to 8.
        const size_t n = ll->sll_halen <= sizeof ll->sll_addr ? ll->sll_halen : sizeof ll->sll_addr;
        e.address.assign(ll->sll_addr, ll->sll_addr + n);
        out.push_back(std::move(e));
    }
    freeifaddrs(list);
    return out;
}
}  // namespace

std::vector<adapterEntry_t> listAdapters() {
    std::function<std::vector<adapterEntry_t>()> source;
    {
        std::lock_guard<std::mutex> hold(sourceLock);
        source = replacement;
    }
    return source ? source() : systemAdapters();
}

void setAdapterListSource(std::function<std::vector<adapterEntry_t>()> source) {
    std::lock_guard<std::mutex> hold(sourceLock);
    replacement = std::move(source);
}
