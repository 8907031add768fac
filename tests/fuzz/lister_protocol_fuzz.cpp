// The listing helper's line protocol, both ways: any line the helper reads (requests) or the
// search reads from the helper (answers) is taken without harm, and every line either side
// writes, for any names, is one line that reads back as what was written.

#include <cerrno>
#include <cstring>

#include "common/net/SmbListerProtocol.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;

namespace {

bool SameEntry(const DirEntry& a, const DirEntry& b) {
  return a.name == b.name && a.kind == b.kind && a.comment == b.comment && a.status.size == b.status.size &&
         a.status.attributes == b.status.attributes && a.status.times.lastWrite == b.status.times.lastWrite &&
         a.status.device == b.status.device && a.status.inode == b.status.inode;
}

// One line: ends in its only line feed.
bool OneLine(const std::string& line) {
  return !line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1;
}

std::string WithoutLineFeed(const std::string& line) { return line.substr(0, line.size() - 1); }

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(sizeof value, size);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line = fuzz::Text(data, size);

  // The helper's side: a request.
  if (const std::optional<ListerRequest> r = ParseListerRequest(line)) {
    const std::string again = ListerRequestLine(*r);
    FUZZ_CHECK(OneLine(again));
    const std::optional<ListerRequest> back = ParseListerRequest(WithoutLineFeed(again));
    FUZZ_CHECK(back && back->word == r->word && back->arguments == r->arguments);
  }

  // The search's side: an answer.
  if (const std::optional<ListerAnswer> a = ParseListerAnswer(line)) {
    if (a->end) {
      // An end line whose error cannot be read is a failure, never a listing that went well.
      const bool unreadable = line.size() < 3 || line[1] != '\t' || std::strchr("-0123456789%", line[2]) == nullptr;
      if (unreadable) FUZZ_CHECK(a->error != 0);
      const std::optional<ListerAnswer> back = ParseListerAnswer(WithoutLineFeed(ListerEndLine(a->error)));
      FUZZ_CHECK(back && back->end && back->error == a->error);
    } else {
      FUZZ_CHECK(a->entry.kind >= EntryKind::File && a->entry.kind <= EntryKind::Other);
      const std::string again = ListerEntryLine(a->entry);
      FUZZ_CHECK(OneLine(again));
      const std::optional<ListerAnswer> back = ParseListerAnswer(WithoutLineFeed(again));
      FUZZ_CHECK(back && !back->end && SameEntry(back->entry, a->entry));
    }
  }

  // Lines written for names and numbers from the input.
  const std::vector<std::string> texts = fuzz::Texts(data, size, 3);
  const uint8_t* p = data;
  size_t left = size;
  DirEntry e;
  e.kind = static_cast<EntryKind>(Take<uint8_t>(p, left) % 5);
  e.status.size = Take<int64_t>(p, left);
  e.status.attributes = Take<uint32_t>(p, left);
  e.status.times.lastWrite = Take<int64_t>(p, left);
  e.status.device = Take<uint64_t>(p, left);
  e.status.inode = Take<uint64_t>(p, left);
  e.name = texts[0];
  e.comment = texts[1];
  const std::string entryLine = ListerEntryLine(e);
  FUZZ_CHECK(OneLine(entryLine));
  const std::optional<ListerAnswer> entryBack = ParseListerAnswer(WithoutLineFeed(entryLine));
  FUZZ_CHECK(entryBack && !entryBack->end && SameEntry(entryBack->entry, e));

  const int error = static_cast<int>(Take<int32_t>(p, left));
  const std::optional<ListerAnswer> endBack = ParseListerAnswer(WithoutLineFeed(ListerEndLine(error)));
  FUZZ_CHECK(endBack && endBack->end && endBack->error == error);

  for (const ListerRequest& request : {ListerRequest{"C", {texts[0], texts[1], texts[2]}},
                                       ListerRequest{"A", {texts[0], texts[1]}}, ListerRequest{"L", {texts[2]}}}) {
    const std::string requestLine = ListerRequestLine(request);
    FUZZ_CHECK(OneLine(requestLine));
    const std::optional<ListerRequest> back = ParseListerRequest(WithoutLineFeed(requestLine));
    FUZZ_CHECK(back && back->word == request.word && back->arguments == request.arguments);
  }
  return 0;
}
