#include "lanorama/ui/ReachabilityCheck.h"

#include <cerrno>
#include <system_error>

#include "common/fs/LocalFileSystem.h"
#include "common/paths/Paths.h"

namespace lan::lanorama {

namespace {

constexpr int kPollMs = 20;

}  // namespace

ReachabilityCheck::ReachabilityCheck(NetworkBrowser& network, QObject* parent)
    : QObject(parent), network_(network) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &ReachabilityCheck::Poll);
}

ReachabilityCheck::~ReachabilityCheck() {
  for (auto& job : jobs_) job->stop = true;
  for (auto& job : jobs_) job->thread.join();
}

void ReachabilityCheck::Start(const std::string& path, std::function<void(bool)> done) {
  if (current_ != nullptr) current_->stop = true;  // its answer is no longer wanted
  current_ = nullptr;
  auto job = std::make_unique<Job>();
  Job* j = job.get();
  try {
    job->thread = std::thread([this, j, path] {
      const FsResult<FileStatus> status = IsNetworkPath(path) ? network_.StatusOf(path, j->stop)
                                                              : LocalFileSystem::Instance().Status(path);
      j->error = status.error;
      j->finished = true;
    });
  } catch (const std::system_error&) {
    done(false);  // no thread to ask on: the answer could take as long as a frozen server
    return;
  }
  jobs_.push_back(std::move(job));
  current_ = j;
  done_ = std::move(done);
  started_.start();
  poll_.start();
}

void ReachabilityCheck::Poll() {
  if (current_ != nullptr) {
    bool reachable = false;
    bool answered = false;
    if (current_->finished) {
      // A network that cannot tell is taken at its word that the search found the file.
      reachable = current_->error == 0 || current_->error == ENOSYS;
      answered = true;
    } else if (started_.elapsed() >= kTimeLimitMs) {
      current_->stop = true;
      answered = true;
    }
    if (answered) {
      current_ = nullptr;
      // From the event loop, not from here: the answer may open a modal box, during which
      // this object may go.
      QTimer::singleShot(0, this, [done = std::move(done_), reachable] { done(reachable); });
      done_ = nullptr;
    }
  }
  Reap();
  if (jobs_.empty()) poll_.stop();
}

void ReachabilityCheck::Reap() {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if ((*it)->finished && it->get() != current_) {
      (*it)->thread.join();
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace lan::lanorama
