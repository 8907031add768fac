#pragma once
// How big a copy buffer may be asked for: the copy holds about three chunks at once (the one
// written and two read ahead, or with the checks the chunk and its re-reading).

#include <cstdint>

namespace lan::fetchwise {

// Larger chunks gain nothing (the system and the servers move far less per request).
constexpr uint32_t kLargestBufferEver = 1u << 30;

// The memory the system can give now, in bytes; 0 when it does not say.
unsigned long long AvailableMemory();

// The largest buffer that can be had now: at most kLargestBufferEver and a third of the memory
// available.
uint32_t LargestBuffer();

}  // namespace lan::fetchwise
