#pragma once
// A share that lets one file be read only as the user the window asks for (as the copier's file
// system does where the stored credentials and the guest are refused), over a slow link: each
// read of it takes a while, so a copy lasts long enough to have a speed.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/fs/CredentialsAsker.h"
#include "tests/support/ForwardingFileSystem.h"

namespace bmtest {

class PasswordShareFileSystem final : public lan::test::ForwardingFileSystem {
 public:
  PasswordShareFileSystem(lan::FileSystem& inner, std::string file, lan::CredentialsAsker* asker,
                          std::chrono::milliseconds perRead)
      : ForwardingFileSystem(inner), file_(std::move(file)), asker_(asker), perRead_(perRead) {}

  lan::FsResult<std::unique_ptr<lan::File>> Open(const std::string& path, lan::OpenMode mode) override {
    if (path != file_ || mode != lan::OpenMode::Read) return inner_.Open(path, mode);
    if (!granted_ && asker_ != nullptr && !asked_.exchange(true)) {
      const std::optional<lan::SmbCredentials> answer = asker_->Ask("FILMBOX", "films");
      granted_ = answer && answer->user == "kino" && answer->password == "secret";
    }
    if (!granted_) return {nullptr, EACCES};
    lan::FsResult<std::unique_ptr<lan::File>> opened = inner_.Open(path, mode);
    if (opened.ok()) opened.value = std::make_unique<SlowFile>(std::move(opened.value), perRead_);
    return opened;
  }

  void Grant() { granted_ = true; }
  bool asked() const { return asked_; }

 private:
  class SlowFile final : public lan::File {
   public:
    SlowFile(std::unique_ptr<lan::File> inner, std::chrono::milliseconds perRead)
        : inner_(std::move(inner)), perRead_(perRead) {}
    lan::FsResult<size_t> Read(void* buffer, size_t count) override {
      std::this_thread::sleep_for(perRead_);
      return inner_->Read(buffer, count);
    }
    lan::FsResult<size_t> Write(const void* data, size_t count) override { return inner_->Write(data, count); }
    int Seek(int64_t position) override { return inner_->Seek(position); }
    lan::FsResult<int64_t> Tell() override { return inner_->Tell(); }
    lan::FsResult<int64_t> Length() override { return inner_->Length(); }
    int Flush() override { return inner_->Flush(); }
    int Close() override { return inner_->Close(); }
    lan::FsResult<lan::FileStatus> Status() override { return inner_->Status(); }
    int SetTimes(const lan::FileTimes& times) override { return inner_->SetTimes(times); }
    int SetReadOnly(bool readOnly) override { return inner_->SetReadOnly(readOnly); }
    int Truncate(int64_t length) override { return inner_->Truncate(length); }

   private:
    std::unique_ptr<lan::File> inner_;
    std::chrono::milliseconds perRead_;
  };

  std::string file_;
  lan::CredentialsAsker* asker_;
  std::chrono::milliseconds perRead_;
  std::atomic<bool> granted_{false}, asked_{false};
};

}  // namespace bmtest
