#pragma once
// One copy job on real local files, with a fault-injecting file system and a fake clock in
// between, and what its log box showed.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/clock/FakeClock.h"
#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "fetchwise/engine/CopyEngine.h"
#include "tests/fetchwise/RecordingHost.h"
#include "tests/support/TempDir.h"

namespace lan::test {

inline constexpr size_t kMiB = 1048576;

class CopyFixture : public ::testing::Test {
 protected:
  CopyFixture() {
    job.destination = dest;
    LocalFileSystem::Instance().CreateFolder(src);
    LocalFileSystem::Instance().CreateFolder(dest);
  }

  // Distinct bytes at every offset, so that a byte from the wrong place shows.
  static std::string Pattern(size_t size, unsigned seed = 1) {
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
      x = x * 1103515245u + 12345u;
      s[i] = static_cast<char>(x >> 24);
    }
    return s;
  }

  static uint32_t ZlibCrc(const std::string& bytes) {
    return static_cast<uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()),
                                         static_cast<uInt>(bytes.size())));
  }

  static std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
  }

  int Run(std::vector<std::string> sources) {
    job.sources = std::move(sources);
    job.running = true;
    job.threadFinished = false;
    fetchwise::CopyEngine engine(job, host, faulty, clock);
    return engine.CopyThreadMain();
  }

  // Byte strings compared without printing megabytes when they differ.
  static ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                         << ", first difference at " << i;
  }

  // The log lines of a job whose only source ended well.
  std::vector<std::string> Summary(uint32_t crc, int errors = 0, int seconds = 0) const {
    return {"time taken : 0 min, " + std::string(seconds < 10 ? " " : "") + std::to_string(seconds) + " sec", "",
            "done, crc32 = " + Hex(crc) + ", errors fixed : " + std::to_string(errors), "",
            errors == 0 ? "succesfully copyed"
                        : "all files copyed, but errors encountered, some files may be corrupt"};
  }

  std::vector<std::string> Header() const {
    return {"buf_size = " + std::to_string(job.bufferSize) + " bytes",
            "reconnect_limit = " + std::to_string(job.reconnectLimit) + " sec"};
  }

  static std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  TempDir dir;
  std::string src = dir / "src";
  std::string dest = dir / "dest";
  FakeClock clock;
  FaultyFileSystem faulty{LocalFileSystem::Instance()};
  fetchwise::CopyJob job;
  RecordingHost host;
};

}  // namespace lan::test
