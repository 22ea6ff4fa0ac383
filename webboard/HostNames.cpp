/*
 * Reduces host names and addresses to one spelling and decides by it whether a Host header is
 * accepted. ForAddress gathers the accepted names from the bound address, the machine and the
 * extra names; Allow and Allows both go through HostName, so an entry and a header are compared in
 * the same form. Loopback names pass without being in the set.
 */
#include "webboard/HostNames.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace zivor::webboard {

namespace {

// The address's text in its standard spelling.
std::string AddressText(int Family, const void* Address) {
    // Room for either family; if the conversion fails the text stays empty, which Allow drops.
    char Text[INET6_ADDRSTRLEN] = "";
    inet_ntop(Family, Address, Text, sizeof Text);
    return Text;
}

// Adds the machine's host name, its full name and the addresses of its interfaces.
void AddOwnNames(THostNames& Names) {
    char Host[HOST_NAME_MAX + 1] = "";
    if (gethostname(Host, sizeof Host) == 0 && Host[0]) {
        Names.Allow(Host);
        addrinfo Hints{};
        Hints.ai_flags = AI_CANONNAME;
        addrinfo* List = nullptr;
        if (getaddrinfo(Host, nullptr, &Hints, &List) == 0) {
            if (List && List->ai_canonname) Names.Allow(List->ai_canonname);
            freeaddrinfo(List);
        }
    }
    ifaddrs* Interfaces = nullptr;
    if (getifaddrs(&Interfaces) != 0) return;
    for (ifaddrs* I = Interfaces; I; I = I->ifa_next) {
        // getifaddrs can list an interface that has no address.
        if (!I->ifa_addr) continue;
        if (I->ifa_addr->sa_family == AF_INET)
            Names.Allow(
                AddressText(AF_INET, &reinterpret_cast<sockaddr_in*>(I->ifa_addr)->sin_addr));
        else if (I->ifa_addr->sa_family == AF_INET6)
            Names.Allow(
                AddressText(AF_INET6, &reinterpret_cast<sockaddr_in6*>(I->ifa_addr)->sin6_addr));
    }
    freeifaddrs(Interfaces);
}

} // namespace

std::string HostName(const std::string& HostHeader) {
    std::string Name;
    if (!HostHeader.empty() && HostHeader[0] == '[') {
        // For "[::1]:8080" the bracket closes at 4, so 3 characters are taken: "::1".
        Name = HostHeader.substr(1, HostHeader.find(']') - 1);
    } else if (HostHeader.find(':') == HostHeader.rfind(':')) {
        // At most one colon: what follows it is the port. With none, both searches give npos and
        // the whole text is kept.
        Name = HostHeader.substr(0, HostHeader.find(':'));
    } else {
        Name = HostHeader; // a bare IPv6 address
    }
    for (char& C : Name)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    if (!Name.empty() && Name.back() == '.') Name.pop_back();
    in6_addr V6;
    in_addr V4;
    // Rewriting gives equal addresses equal text: "0:0:0:0:0:0:0:1" becomes "::1", the form
    // IsLoopbackName compares with.
    if (inet_pton(AF_INET6, Name.c_str(), &V6) == 1) return AddressText(AF_INET6, &V6);
    if (inet_pton(AF_INET, Name.c_str(), &V4) == 1) return AddressText(AF_INET, &V4);
    return Name;
}

bool IsLoopbackName(const std::string& Name) {
    if (Name == "localhost" || Name == "::1") return true;
    in_addr V4;
    return inet_pton(AF_INET, Name.c_str(), &V4) == 1 && (ntohl(V4.s_addr) >> 24) == 127;
}

THostNames THostNames::ForAddress(const std::string& Bound, const std::vector<std::string>& Extra) {
    THostNames Names;
    // Bound to loopback, the machine's own names are left out and only Extra is added.
    if (!IsLoopbackName(HostName(Bound))) {
        Names.Allow(Bound);
        AddOwnNames(Names);
    }
    for (const std::string& Name : Extra) Names.Allow(Name);
    return Names;
}

void THostNames::Allow(const std::string& Name) {
    std::string Own = HostName(Name);
    if (!Own.empty()) Names.insert(Own);
}

bool THostNames::Allows(const std::string& HostHeader) const {
    std::string Name = HostName(HostHeader);
    return !Name.empty() && (IsLoopbackName(Name) || Names.count(Name) > 0);
}

} // namespace zivor::webboard
