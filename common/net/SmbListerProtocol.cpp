#include "common/net/SmbListerProtocol.h"

#include <cerrno>
#include <charconv>

#include "common/paths/Paths.h"

namespace lan {
namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(PercentDecode(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

// The whole field as a number of that type, or nothing.
template <typename T>
std::optional<T> Number(const std::string& field) {
  T value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

size_t ArgumentsOf(const std::string& word) {
  if (word == "C") return 3;
  if (word == "A") return 2;
  if (word == "S" || word == "L" || word == "T") return 1;
  return 0;
}

}  // namespace

std::string ListerRequestLine(const ListerRequest& request) {
  std::string line = request.word;
  for (const std::string& a : request.arguments) line += '\t' + PercentEncode(a);
  return line + '\n';
}

std::string ListerEntryLine(const DirEntry& e) {
  return "E\t" + std::to_string(static_cast<int>(e.kind)) + '\t' + std::to_string(e.status.size) + '\t' +
         std::to_string(e.status.attributes) + '\t' + std::to_string(e.status.times.lastWrite) + '\t' +
         PercentEncode(e.name) + '\t' + PercentEncode(e.comment) + '\t' + std::to_string(e.status.device) +
         '\t' + std::to_string(e.status.inode) + '\n';
}

std::string ListerEndLine(int error) { return "Z\t" + std::to_string(error) + '\n'; }

std::optional<ListerRequest> ParseListerRequest(const std::string& line) {
  std::vector<std::string> f = Fields(line);
  const size_t count = ArgumentsOf(f[0]);
  if (count == 0 || f.size() < count + 1) return std::nullopt;
  return ListerRequest{f[0], std::vector<std::string>(f.begin() + 1, f.begin() + 1 + static_cast<long>(count))};
}

std::optional<ListerAnswer> ParseListerAnswer(const std::string& line) {
  std::vector<std::string> f = Fields(line);
  ListerAnswer a;
  if (f[0] == "Z") {
    a.end = true;
    const std::optional<int> error = f.size() > 1 ? Number<int>(f[1]) : std::nullopt;
    a.error = error.value_or(EIO);  // an end without a readable error is a failure
    return a;
  }
  if (f[0] != "E" || f.size() < 9) return std::nullopt;
  const auto kind = Number<int>(f[1]);
  const auto size = Number<int64_t>(f[2]);
  const auto attributes = Number<uint32_t>(f[3]);
  const auto lastWrite = Number<int64_t>(f[4]);
  const auto device = Number<uint64_t>(f[7]);
  const auto inode = Number<uint64_t>(f[8]);
  if (!kind || *kind < static_cast<int>(EntryKind::File) || *kind > static_cast<int>(EntryKind::Other) || !size ||
      !attributes || !lastWrite || !device || !inode) {
    return std::nullopt;
  }
  a.entry.kind = static_cast<EntryKind>(*kind);
  a.entry.status.size = *size;
  a.entry.status.attributes = *attributes;
  a.entry.status.times.lastWrite = *lastWrite;
  a.entry.name = f[5];
  a.entry.comment = f[6];
  a.entry.status.device = *device;
  a.entry.status.inode = *inode;
  return a;
}

}  // namespace lan
