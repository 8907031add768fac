#pragma once
// Which computer a host name or address stands for, whatever way it is written: "127.0.0.91",
// "127.91", "0x7f00005b", "2130706523" and a name that resolves to it are one server.

#include <string>
#include <vector>

namespace lan {

// Every address the host stands for, as text ("127.0.0.91", "::1"), sorted; nothing when it
// cannot be resolved. Names a test or discovery told SmbFileSystem about count as resolved.
// Remembered for the life of the process (a name lookup may take seconds).
std::vector<std::string> AddressesOf(const std::string& host);

// Whether two hosts are one server: the same name, or an address in common.
bool IsSameServer(const std::string& a, const std::string& b);

// Whether the host is this computer: a loopback address, an address of one of its network
// interfaces, or its own name.
bool IsThisComputer(const std::string& host);

}  // namespace lan
