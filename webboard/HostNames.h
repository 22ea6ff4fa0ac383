#pragma once
// The names under which the board may be addressed: the name in a request's Host header must
// be one of them, so that a web site cannot reach the board through a name of its own that
// resolves to the board's address.

#include <set>
#include <string>
#include <vector>

namespace zivor::webboard {

// The names a request may address; this machine's loopback names always pass.
class THostNames {
public:
    // Only the loopback names.
    THostNames() = default;
    // The names of a board listening on Bound: only the loopback names when it is a loopback
    // address, else also Bound itself, the machine's host name and its addresses; and on
    // either, the Extra names the user allows.
    static THostNames ForAddress(const std::string& Bound, const std::vector<std::string>& Extra);

    void Allow(const std::string& Name);
    // True when the name of a Host header ("name", "name:port", "[v6]:port") passes.
    bool Allows(const std::string& HostHeader) const;

private:
    std::set<std::string> Names;
};

// A Host header's name in one form: without the port and IPv6 brackets, in lower case,
// without a final dot, an address in its standard spelling.
std::string HostName(const std::string& HostHeader);

// True when the name (in HostName's form) is localhost or a loopback address.
bool IsLoopbackName(const std::string& Name);

} // namespace zivor::webboard
