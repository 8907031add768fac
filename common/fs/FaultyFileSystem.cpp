#include "common/fs/FaultyFileSystem.h"

#include <algorithm>
#include <chrono>

namespace lan {
namespace {

class FaultyFile final : public File {
 public:
  FaultyFile(FaultyFileSystem& fs, std::string path, std::unique_ptr<File> inner)
      : fs_(fs), path_(std::move(path)), inner_(std::move(inner)) {
    fs_.FileOpened();
  }
  ~FaultyFile() override {
    inner_.reset();
    fs_.FileGone();
  }

  FsResult<size_t> Read(void* buffer, size_t count) override {
    FsResult<int64_t> pos = inner_->Tell();
    if (!pos.ok()) return {0, pos.error};
    FaultyFileSystem::ReadPlan plan = fs_.PlanRead(path_, pos.value, count);
    if (plan.hang) fs_.WaitWhileHung();
    if (plan.error != 0) return {0, plan.error};
    FsResult<size_t> r = inner_->Read(buffer, plan.count);
    if (!r.ok()) return r;
    for (auto [at, mask] : plan.alter) {
      int64_t i = at - pos.value;
      if (i >= 0 && i < static_cast<int64_t>(r.value)) static_cast<unsigned char*>(buffer)[i] ^= mask;
    }
    return r;
  }

  FsResult<size_t> Write(const void* data, size_t count) override {
    auto [allowed, error] = fs_.PlanWrite(path_, count);
    FsResult<size_t> r = inner_->Write(data, allowed);
    if (!r.ok()) return r;
    if (allowed < count) return {r.value, error};
    return r;
  }

  int Seek(int64_t position) override { return inner_->Seek(position); }
  FsResult<int64_t> Tell() override { return inner_->Tell(); }
  FsResult<int64_t> Length() override { return inner_->Length(); }
  int Flush() override { return inner_->Flush(); }
  int Close() override { return inner_->Close(); }
  FsResult<FileStatus> Status() override { return inner_->Status(); }
  int SetTimes(const FileTimes& times) override { return inner_->SetTimes(times); }
  int SetReadOnly(bool readOnly) override { return inner_->SetReadOnly(readOnly); }
  int Truncate(int64_t length) override { return inner_->Truncate(length); }

 private:
  FaultyFileSystem& fs_;
  std::string path_;
  std::unique_ptr<File> inner_;
};

class FaultyListing final : public DirectoryListing {
 public:
  FaultyListing(std::unique_ptr<DirectoryListing> inner, int limit, int error)
      : inner_(std::move(inner)), limit_(limit), failError_(error) {}

  std::optional<DirEntry> Next() override {
    if (limit_ >= 0 && given_ >= limit_) {
      error_ = failError_;
      return std::nullopt;
    }
    std::optional<DirEntry> e = inner_->Next();
    if (!e) {
      error_ = inner_->Error();
      return e;
    }
    ++given_;
    return e;
  }
  int Error() const override { return error_; }

 private:
  std::unique_ptr<DirectoryListing> inner_;
  int limit_;
  int failError_;
  int given_ = 0;
  int error_ = 0;
};

}  // namespace

void FaultyFileSystem::Add(Fault f) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(f));
}

void FaultyFileSystem::FailOpen(const std::string& path, int times, int error) {
  Add({.kind = Kind::OpenTimes, .path = path, .error = error, .count = times});
}

void FaultyFileSystem::FailOpenUntil(const std::string& path, const Clock& clock, int64_t untilMs,
                                     int error) {
  Add({.kind = Kind::OpenUntil, .path = path, .error = error, .clock = &clock, .untilMs = untilMs});
}

void FaultyFileSystem::FailReadAt(const std::string& path, int64_t offset, bool repeatedly,
                                  int error) {
  Add({.kind = Kind::ReadFail, .path = path, .error = error, .count = 1, .offset = offset,
       .repeatedly = repeatedly});
}

void FaultyFileSystem::AlterReadAt(const std::string& path, int64_t offset, int readings,
                                   bool varying) {
  Add({.kind = Kind::ReadAlter, .path = path, .count = readings, .offset = offset,
       .repeatedly = varying});
}

void FaultyFileSystem::ShortReads(const std::string& path, size_t maxBytes) {
  Add({.kind = Kind::ShortRead, .path = path, .count = static_cast<int64_t>(maxBytes)});
}

void FaultyFileSystem::FailWriteAfter(const std::string& path, int64_t bytes, int error) {
  Add({.kind = Kind::WriteFull, .path = path, .error = error, .count = bytes});
}

void FaultyFileSystem::FailListingAfter(const std::string& path, int entries, int error) {
  Add({.kind = Kind::ListFail, .path = path, .error = error, .count = entries});
}

void FaultyFileSystem::HangReadAt(const std::string& path, int64_t offset) {
  Add({.kind = Kind::ReadHang, .path = path, .offset = offset});
}

FaultyFileSystem::~FaultyFileSystem() {
  std::unique_lock lock(mutex_);
  filesGone_.wait_for(lock, std::chrono::seconds(10), [&] { return openFiles_ == 0; });
}

void FaultyFileSystem::FileOpened() {
  std::lock_guard lock(mutex_);
  ++openFiles_;
}

void FaultyFileSystem::FileGone() {
  std::lock_guard lock(mutex_);
  --openFiles_;
  filesGone_.notify_all();
}

void FaultyFileSystem::ReleaseHungReads() {
  {
    std::lock_guard lock(mutex_);
    hangsReleased_ = true;
  }
  released_.notify_all();
}

int FaultyFileSystem::HungReads() {
  std::lock_guard lock(mutex_);
  return hungReads_;
}

void FaultyFileSystem::WaitWhileHung() {
  std::unique_lock lock(mutex_);
  ++hungReads_;
  released_.wait(lock, [&] { return hangsReleased_; });
  --hungReads_;
}

void FaultyFileSystem::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

FsResult<std::unique_ptr<File>> FaultyFileSystem::Open(const std::string& path, OpenMode mode) {
  {
    std::lock_guard lock(mutex_);
    for (Fault& f : faults_) {
      if (!Matches(f, path)) continue;
      if (f.kind == Kind::OpenTimes && f.count > 0) {
        --f.count;
        return {nullptr, f.error};
      }
      if (f.kind == Kind::OpenUntil && f.clock->MonotonicMs() < f.untilMs) {
        return {nullptr, f.error};
      }
    }
  }
  FsResult<std::unique_ptr<File>> r = inner_.Open(path, mode);
  if (!r.ok()) return r;
  return {std::make_unique<FaultyFile>(*this, path, std::move(r.value)), 0};
}

FsResult<std::unique_ptr<DirectoryListing>> FaultyFileSystem::List(const std::string& folder) {
  FsResult<std::unique_ptr<DirectoryListing>> r = inner_.List(folder);
  if (!r.ok()) return r;
  auto [limit, error] = ListingLimit(folder);
  if (limit < 0) return r;
  return {std::make_unique<FaultyListing>(std::move(r.value), limit, error), 0};
}

FaultyFileSystem::ReadPlan FaultyFileSystem::PlanRead(const std::string& path, int64_t position,
                                                      size_t count) {
  std::lock_guard lock(mutex_);
  ReadPlan plan;
  plan.count = count;
  for (const Fault& f : faults_) {
    if (f.kind == Kind::ShortRead && Matches(f, path)) {
      plan.count = std::min(plan.count, static_cast<size_t>(f.count));
    }
  }
  const int64_t end = position + static_cast<int64_t>(plan.count);
  for (Fault& f : faults_) {
    if (!Matches(f, path)) continue;
    if (f.kind == Kind::ReadFail && f.count > 0 && end > f.offset && plan.count > 0) {
      if (!f.repeatedly) f.count = 0;
      plan.error = f.error;
      return plan;
    }
    if (f.kind == Kind::ReadHang && end > f.offset && plan.count > 0 && !hangsReleased_) {
      plan.hang = true;
    }
    if (f.kind == Kind::ReadAlter && f.count > 0 && position <= f.offset && f.offset < end) {
      --f.count;
      ++f.done;
      // Varying masks run 1, 2, 3, ...: no two readings alike for 255 readings.
      const auto mask = static_cast<unsigned char>(f.repeatedly ? (f.done % 255) + 1 : 0xA5);
      plan.alter.push_back({f.offset, mask});
    }
  }
  return plan;
}

std::pair<size_t, int> FaultyFileSystem::PlanWrite(const std::string& path, size_t count) {
  std::lock_guard lock(mutex_);
  size_t allowed = count;
  int error = 0;
  for (Fault& f : faults_) {
    if (f.kind != Kind::WriteFull || !Matches(f, path)) continue;
    if (static_cast<int64_t>(allowed) > f.count) {
      allowed = static_cast<size_t>(f.count);
      error = f.error;
    }
  }
  for (Fault& f : faults_) {
    if (f.kind == Kind::WriteFull && Matches(f, path)) f.count -= static_cast<int64_t>(allowed);
  }
  return {allowed, error};
}

std::pair<int, int> FaultyFileSystem::ListingLimit(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (const Fault& f : faults_) {
    if (f.kind == Kind::ListFail && Matches(f, path)) return {static_cast<int>(f.count), f.error};
  }
  return {-1, 0};
}

}  // namespace lan
