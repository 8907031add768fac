#include "common/net/FolderNetwork.h"

#include <algorithm>
#include <fstream>

#include "common/fs/LocalFileSystem.h"
#include "common/paths/Paths.h"

namespace lan {

FolderNetwork::FolderNetwork(std::string root) : root_(std::move(root)) {}

bool FolderNetwork::EnumerateHosts(std::vector<HostInfo>& hosts, const std::atomic<bool>&) {
  auto listing = LocalFileSystem::Instance().List(root_);
  if (!listing.ok()) return false;
  std::vector<std::string> names;
  while (auto e = listing.value->Next()) {
    if (e->kind == EntryKind::Directory) names.push_back(e->name);
  }
  std::sort(names.begin(), names.end());
  for (const auto& n : names) hosts.push_back({n, ""});
  return true;
}

std::optional<ShareListing> FolderNetwork::ListShares(const HostInfo& host, const std::atomic<bool>& stop) {
  int error = 0;
  return ListSharesOrError(host, stop, error);
}

std::optional<ShareListing> FolderNetwork::ListSharesOrError(const HostInfo& host, const std::atomic<bool>&,
                                                             int& error) {
  const std::string hostFolder = root_ + "/" + host.name;
  auto listing = LocalFileSystem::Instance().List(hostFolder);
  error = listing.error;
  if (!listing.ok()) return std::nullopt;  // a host that lets nobody in
  ShareListing out;
  out.files = this;
  while (auto e = listing.value->Next()) {
    if (e->kind != EntryKind::Directory) continue;
    ShareInfo s;
    s.name = e->name;
    std::ifstream comment(hostFolder + "/" + e->name + ".comment");
    if (comment) std::getline(comment, s.comment);
    out.shares.push_back(s);
  }
  std::sort(out.shares.begin(), out.shares.end(),
            [](const ShareInfo& a, const ShareInfo& b) { return a.name < b.name; });
  return out;
}

std::string FolderNetwork::LocalPath(const std::string& networkPath) const {
  std::optional<NetworkPath> p = ParseNetworkPath(networkPath);
  if (!p) return {};
  std::string local = root_ + "/" + p->host;
  if (!p->share.empty()) local += "/" + p->share;
  if (!p->rest.empty()) {
    std::string rest = p->rest;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    local += "/" + rest;
  }
  return local;
}

FsResult<std::unique_ptr<File>> FolderNetwork::Open(const std::string& path, OpenMode mode) {
  return LocalFileSystem::Instance().Open(LocalPath(path), mode);
}
FsResult<FileStatus> FolderNetwork::Status(const std::string& path) {
  return LocalFileSystem::Instance().Status(LocalPath(path));
}
FsResult<std::unique_ptr<DirectoryListing>> FolderNetwork::List(const std::string& folder) {
  return LocalFileSystem::Instance().List(LocalPath(folder));
}
int FolderNetwork::CreateFolder(const std::string& path) {
  return LocalFileSystem::Instance().CreateFolder(LocalPath(path));
}
int FolderNetwork::SetTimes(const std::string& path, const FileTimes& times) {
  return LocalFileSystem::Instance().SetTimes(LocalPath(path), times);
}
int FolderNetwork::SetReadOnly(const std::string& path, bool readOnly) {
  return LocalFileSystem::Instance().SetReadOnly(LocalPath(path), readOnly);
}
int FolderNetwork::Remove(const std::string& path) {
  return LocalFileSystem::Instance().Remove(LocalPath(path));
}

}  // namespace lan
