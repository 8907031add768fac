// Prints the addresses that answer a WS-Discovery probe, one per line: the network tests run
// it inside a network namespace of their own, beside a wsdd announcing a test host.

#include <cstdio>
#include <cstdlib>

#include "common/net/SmbNetwork.h"

int main(int argc, char** argv) {
  const int timeoutMs = argc > 1 ? std::atoi(argv[1]) : 1500;
  for (const std::string& address : lan::WsDiscoveryProbe(timeoutMs)) std::puts(address.c_str());
  return 0;
}
