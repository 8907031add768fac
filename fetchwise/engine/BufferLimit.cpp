#include "fetchwise/engine/BufferLimit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace lan::fetchwise {

unsigned long long AvailableMemory() {
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
    }
    std::fclose(f);
    if (kib != 0) return kib * 1024;
  }
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<unsigned long long>(pages) * pageSize : 0;
}

uint32_t LargestBuffer() {
  const unsigned long long memory = AvailableMemory();
  if (memory == 0) return kLargestBufferEver;
  return static_cast<uint32_t>(
      std::min<unsigned long long>(kLargestBufferEver, memory / 3 / 1024 * 1024));
}

}  // namespace lan::fetchwise
