// Path texts: UNC, "//host/share" and smb:// parsing and conversion, joining and taking apart.

#include <algorithm>

#include "common/paths/Paths.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace lan;

namespace {

bool SameParts(const NetworkPath& a, const NetworkPath& b) {
  return a.host == b.host && a.share == b.share && a.rest == b.rest;
}

bool HasSlash(const std::string& s) { return s.find_first_of("\\/") != std::string::npos; }

// No part of a parsed path is "." or "..": the server never sees a dot segment.
bool HasDotPart(const NetworkPath& p) {
  auto dot = [](std::string_view part) { return part == "." || part == ".."; };
  if (dot(p.host) || dot(p.share)) return true;
  size_t start = 0;
  while (start <= p.rest.size() && !p.rest.empty()) {
    size_t end = std::min(p.rest.find('\\', start), p.rest.size());
    if (dot(std::string_view(p.rest).substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> texts = fuzz::Texts(data, size, 2);
  const std::string& path = texts[0];
  const std::string& name = texts[1];

  const std::string encoded = PercentEncode(path);
  FUZZ_CHECK(PercentDecode(encoded) == path);
  FUZZ_CHECK(encoded.find_first_of("/\\\t\n ") == std::string::npos);

  if (const std::optional<NetworkPath> p = ParseNetworkPath(path)) {
    FUZZ_CHECK(KindOfPath(path) != PathKind::Local);
    FUZZ_CHECK(!p->host.empty());
    FUZZ_CHECK(!HasSlash(p->host) && !HasSlash(p->share));
    FUZZ_CHECK(p->rest.find('/') == std::string::npos);
    FUZZ_CHECK(p->rest.empty() || (p->rest.front() != '\\' && p->rest.back() != '\\'));
    FUZZ_CHECK(p->rest.find("\\\\") == std::string::npos);
    FUZZ_CHECK(p->rest.empty() || !p->share.empty());
    FUZZ_CHECK(!HasDotPart(*p));
    // The same path in its own form, dots resolved, names the same parts and stays put.
    const std::optional<std::string> plain = WithoutDotSegments(path);
    FUZZ_CHECK(plain && KindOfPath(*plain) == KindOfPath(path));
    const std::optional<NetworkPath> again = ParseNetworkPath(*plain);
    FUZZ_CHECK(again && SameParts(*again, *p));
    FUZZ_CHECK(WithoutDotSegments(*plain) == plain);
    // UNC -> URL -> UNC and back: no part is lost or changed on the way.
    const std::optional<NetworkPath> fromUrl = ParseNetworkPath(p->ToSmbUrl());
    FUZZ_CHECK(fromUrl && SameParts(*fromUrl, *p));
    const std::optional<NetworkPath> fromUnc = ParseNetworkPath(p->ToUnc());
    FUZZ_CHECK(fromUnc && SameParts(*fromUnc, *p));
    FUZZ_CHECK(SmbUrlToUnc(UncToSmbUrl(p->ToUnc())) == p->ToUnc());
    FUZZ_CHECK(UncToSmbUrl(SmbUrlToUnc(p->ToSmbUrl())) == p->ToSmbUrl());
  } else {
    const std::optional<std::string> plain = WithoutDotSegments(path);
    FUZZ_CHECK(plain.has_value() == (KindOfPath(path) == PathKind::Local));
    if (plain) FUZZ_CHECK(KindOfPath(*plain) == PathKind::Local && WithoutDotSegments(*plain) == plain);
    FUZZ_CHECK(UncToSmbUrl(path) == path || KindOfPath(path) == PathKind::SmbUrl);
    FUZZ_CHECK(SmbUrlToUnc(path) == path || KindOfPath(path) == PathKind::Unc);
  }

  // A listed name joined to a folder is that folder's last part again.
  const std::string joined = JoinName(path, name);
  if (IsPlainName(name)) {
    const std::string last(FileNameOf(joined));
    FUZZ_CHECK((KindOfPath(path) == PathKind::SmbUrl ? PercentDecode(last) : last) == name);
    if (!path.empty()) FUZZ_CHECK(ParentOf(joined).size() + 1 + last.size() == joined.size());
  }
  FUZZ_CHECK(FileNameOf(path).size() <= path.size());
  FUZZ_CHECK(ParentOf(path).size() <= path.size());
  (void)TextAfterLastBackslash(path);
  (void)TextAfterLastDot(path);
  (void)SeparatorOf(path);
  (void)JoinPath(path, name);
  return 0;
}
