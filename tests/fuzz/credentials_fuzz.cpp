// The credentials file (lanorama-cli and fetchwise-cli --credentials, and the file the user's
// stored credentials fall back to): any text reads without harm, and credentials that may be
// kept are written so that they read back the same.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/fs/SmbCredentials.h"
#include "common/settings/UserCredentialStore.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;

namespace {

bool Same(const SmbCredentials& a, const SmbCredentials& b) {
  return a.user == b.user && a.password == b.password && a.workgroup == b.workgroup;
}

bool HasOuterBlank(const std::string& s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  return !s.empty() && (blank(s.front()) || blank(s.back()));
}

// A file of our own, 0600, as LoadCredentialsFile wants it.
const std::string& ScratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/credentials-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  const SmbCredentials parsed = ParseCredentialsText(text);
  for (const std::string* field : {&parsed.user, &parsed.password, &parsed.workgroup}) {
    FUZZ_CHECK(field->find('\n') == std::string::npos);
    FUZZ_CHECK(!HasOuterBlank(*field));
  }
  if (CredentialsRefusal(parsed).empty()) {
    FUZZ_CHECK(Same(ParseCredentialsText(CredentialsFileText(parsed)), parsed));
  }

  // The file reader gives what the text parser gives.
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  ::chmod(ScratchFile().c_str(), 0600);
  std::string error;
  const std::optional<SmbCredentials> loaded = LoadCredentialsFile(ScratchFile(), error);
  FUZZ_CHECK(loaded.has_value() == !parsed.user.empty());
  if (loaded) FUZZ_CHECK(Same(*loaded, parsed));

  // Fields the user typed: whatever may be kept reads back the same.
  const std::vector<std::string> fields = fuzz::Texts(data, size, 3);
  const SmbCredentials typed{fields[2], fields[0], fields[1]};
  if (CredentialsRefusal(typed).empty()) {
    FUZZ_CHECK(Same(ParseCredentialsText(CredentialsFileText(typed)), typed));
  }
  return 0;
}
