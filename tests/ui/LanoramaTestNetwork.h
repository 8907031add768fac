#pragma once
// A small network of folders for the window tests: two hosts, five shares, films big enough
// for the Film scheme (sparse files), and a gate that can hold the host listing so that a
// search can be caught while it runs.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/net/FolderNetwork.h"

class LanoramaTestNetwork : public lan::NetworkBrowser {
 public:
  LanoramaTestNetwork() : folders_(dir_.path().toStdString()) {
    File("FILMBOX/films/__Matrix.avi", 300'000'000);
    File("FILMBOX/films/Alien.avi", 150'000'000);
    File("FILMBOX/films/Series/(1999) Film.avi", 3'000'000'000);
    File("FILMBOX/films/small.avi", 1000);  // below the Film scheme's minimum
    File("FILMBOX/music/a.mp3", 2'000'000);
    File("MUSICBOX/video/Brazil.avi", 200'000'000);
    File("MUSICBOX/mp3/b.mp3", 3'000'000);
    File("MUSICBOX/docs/readme.txt", 10);
  }

  // Until Open(), listing the hosts waits (or ends when the search is told to stop).
  void Hold() { std::lock_guard lock(mutex_); held_ = true; }
  void Open() {
    { std::lock_guard lock(mutex_); held_ = false; }
    changed_.notify_all();
  }
  bool waiting() const { return waiting_; }
  // A held listing told to stop takes a while to end, as a slow server's does: an end that does
  // not wait for the search then still finds it here.
  void LingerAfterStop() { linger_ = true; }
  // Whether a search is inside the host listing.
  bool inside() const { return inside_ > 0; }

  bool EnumerateHosts(std::vector<lan::HostInfo>& hosts, const std::atomic<bool>& stop) override {
    ++inside_;
    {
      std::unique_lock lock(mutex_);
      waiting_ = held_;
      while (held_ && !stop) changed_.wait_for(lock, std::chrono::milliseconds(20));
      waiting_ = false;
    }
    if (linger_ && stop) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool listed = folders_.EnumerateHosts(hosts, stop);
    --inside_;
    return listed;
  }
  std::optional<lan::ShareListing> ListShares(const lan::HostInfo& host,
                                              const std::atomic<bool>& stop) override {
    return folders_.ListShares(host, stop);
  }

 private:
  void File(const QString& path, qint64 size) {
    const QString full = dir_.filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    file.open(QIODevice::WriteOnly);
    file.resize(size);  // sparse: takes no room
  }

  QTemporaryDir dir_;
  lan::FolderNetwork folders_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::atomic<bool> waiting_{false};
  std::atomic<bool> linger_{false};
  std::atomic<int> inside_{0};
};
