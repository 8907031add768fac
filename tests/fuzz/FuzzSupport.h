#pragma once
// Shared by the fuzzing harnesses: a check that ends the run with the broken invariant (libFuzzer
// keeps the input, the replay test fails), and the input cut into texts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace lan::fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The input cut at each byte 0xFF into at least `count` texts (missing ones empty); 0xFF is
// never valid UTF-8, so it takes nothing away from what the texts can hold.
inline std::vector<std::string> Texts(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) {
      out.emplace_back();
    } else {
      out.back() += static_cast<char>(data[i]);
    }
  }
  if (out.size() < count) out.resize(count);
  return out;
}

}  // namespace lan::fuzz
