// How many connections the SMB file system keeps to a server, seen from the kernel's table of
// TCP connections: a new connection costs the server a process and the client some 60 ms.

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "common/fs/SmbFileSystem.h"
#include "common/net/SmbLister.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestNet.h"

namespace lan::test {
namespace {

// The local ports of the established connections that process `pid` holds to port 445 of
// `address`.
std::set<int> ConnectionsTo(const std::string& address, int pid = ::getpid()) {
  std::set<std::string> sockets;  // "socket:[inode]" of the process's descriptors
  const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = ::opendir(fdDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      char target[64];
      const ssize_t n = ::readlink((fdDir + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n > 0) sockets.insert(std::string(target, n));
    }
    ::closedir(d);
  }
  char remote[32];
  std::snprintf(remote, sizeof remote, "%08X:01BD", ::inet_addr(address.c_str()));  // as the kernel prints it
  std::set<int> ports;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (peer != remote || state != "01" || !sockets.count("socket:[" + inode + "]")) continue;
    ports.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
  }
  return ports;
}

// Files in the root and in folders of one share, read from the test's thread, from threads that
// end one after the other, and from threads side by side, all go over one connection.
TEST(SmbConnections, OneShareIsServedByOneConnectionAcrossFilesFoldersAndThreads) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  const std::string address = net.Host("MUSICBOX").address;
  const std::string local = net.Share("MUSICBOX", "music").localPath;
  const std::set<int> others = ConnectionsTo(address);  // of file systems other tests left here
  SmbFileSystem fs;
  std::mutex mutex;
  std::set<int> seen;  // every connection seen while a file was open
  int good = 0;
  auto read = [&](const std::string& name) {
    auto f = fs.Open(net.Unc("MUSICBOX", "music") + "\\" + name, OpenMode::Read);
    ASSERT_TRUE(f.ok()) << name << ": " << ErrorText(f.error);
    std::string got(8192, '\0');
    auto r = ReadFully(*f.value, got.data(), got.size());
    got.resize(r.value);
    std::lock_guard lock(mutex);
    for (int port : ConnectionsTo(address)) {
      if (!others.count(port)) seen.insert(port);
    }
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    good += got == ReadLocalFile(local + "/" + relative);
  };
  read("track1.mp3");
  read("folder0_0\\track4.mp3");
  for (const char* name : {"track2.mp3", "folder0_1\\track13.mp3", "folder0_0\\folder1_0\\track7.mp3"}) {
    std::thread([&, name] { read(name); }).join();  // each thread ends before the next begins
  }
  std::vector<std::thread> together;
  for (const char* name : {"track3.mp3", "track1.mp3", "folder0_0\\track5.mp3", "track2.mp3"}) {
    together.emplace_back([&, name] { read(name); });
  }
  for (auto& t : together) t.join();
  EXPECT_EQ(good, 9);
  EXPECT_EQ(seen.size(), 1u) << "connections made: " << seen.size();
  std::set<int> left = ConnectionsTo(address);
  for (int port : others) left.erase(port);
  EXPECT_EQ(left, seen);
}

// The server is restarted between two files: the connection it dropped is replaced without a
// failed call.
TEST(SmbConnections, AServerRestartedBetweenTwoFilesCostsNoFailedCall) {
  REQUIRE_TESTNET();
  const TestNet& net = TestNet::Get();
  SmbFileSystem fs;
  const std::string music = net.Unc("MUSICBOX", "music");
  // The second call finds the connection alive (the library asks the server at most every ten
  // seconds), so the third is the first to meet the restarted server.
  ASSERT_TRUE(fs.Status(music + "\\track1.mp3").ok());
  ASSERT_TRUE(fs.Status(music + "\\track2.mp3").ok());
  ASSERT_TRUE(net.StopHost("MUSICBOX"));
  ASSERT_TRUE(net.StartHost("MUSICBOX"));
  auto f = fs.Open(music + "\\track2.mp3", OpenMode::Read);
  EXPECT_TRUE(f.ok()) << ErrorText(f.error);
  EXPECT_TRUE(fs.Status(music + "\\track3.mp3").ok());
  EXPECT_TRUE(fs.List(music).ok());
}

// A walk of the 60 shares of one host, in this process and in the listing helper that Lanorama
// starts per host: after each share, the walker holds no more than two connections to the host
// (the share it walks and the one before), not one per share walked so far.
TEST(SmbConnections, AWalkOfManySharesKeepsTwoConnectionsToTheHost) {
  REQUIRE_TESTNET();
  const std::string address = TestNet::Get().Host("SHAREBOX").address;
  struct Walker {
    std::string name;
    std::function<FsResult<std::vector<DirEntry>>()> shares;
    FileSystem* files;
    int pid;
  };
  SmbFileSystem here;
  std::unique_ptr<SmbLister> helper = SmbLister::Start(std::nullopt);
  ASSERT_NE(helper, nullptr) << "no lanorama-smb-lister beside the tests";
  const Walker walkers[] = {
      {"SmbFileSystem",
       [&] {
         FsResult<std::vector<DirEntry>> r;
         auto listing = here.List("\\\\" + address);
         if (!listing.ok()) return FsResult<std::vector<DirEntry>>{{}, listing.error};
         while (auto e = listing.value->Next()) r.value.push_back(*e);
         return r;
       },
       &here, ::getpid()},
      {"lanorama-smb-lister", [&] { return helper->Shares(address); }, helper.get(), helper->pid()},
  };
  for (const Walker& w : walkers) {
    SCOPED_TRACE(w.name);
    FsResult<std::vector<DirEntry>> shares = w.shares();
    ASSERT_TRUE(shares.ok()) << ErrorText(shares.error);
    int walked = 0;
    size_t most = 0;
    for (const DirEntry& share : shares.value) {
      if (share.kind != EntryKind::Share) continue;
      auto root = w.files->List("\\\\" + address + "\\" + share.name);
      ASSERT_TRUE(root.ok()) << share.name << ": " << ErrorText(root.error);
      while (root.value->Next()) {
      }
      ++walked;
      most = std::max(most, ConnectionsTo(address, w.pid).size());
    }
    EXPECT_EQ(walked, 60);
    EXPECT_LE(most, 2u);
  }
}

}  // namespace
}  // namespace lan::test
