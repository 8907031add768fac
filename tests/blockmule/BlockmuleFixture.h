#pragma once
// A block copier on real local files, with a fault-injecting file system, a fake clock and a
// window that records what it was told and answers questions from a script.

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "blockmule/engine/BlockCopier.h"
#include "common/clock/FakeClock.h"
#include "common/fs/FaultyFileSystem.h"
#include "common/fs/LocalFileSystem.h"
#include "common/settings/MemorySettingsStore.h"
#include "tests/support/TempDir.h"

namespace lan::test {

class RecordingUi final : public blockmule::CopyUi {
 public:
  void ProgramMessage(const std::string& text, blockmule::Icon) override { Add("Blockmule: " + text); }
  void WindowMessage(const std::string& text, const std::string& caption, blockmule::Icon) override {
    Add(caption + ": " + text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    std::lock_guard lock(mutex);
    questions.push_back(caption + ": " + text);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void SetCaption(const std::string& c) override {
    {
      std::lock_guard lock(mutex);
      captions.push_back(c);
    }
    if (onCaption) onCaption(c);
  }
  void SetStaticText(int id, const std::string& text) override {
    if (onStaticText) onStaticText(id, text);
  }
  void SetProgress(int, int) override {}
  void BringToFront() override {}
  void RemoveTrayIcon() override {}
  void Beep() override {}
  void PumpPendingMessages() override {
    if (onPump) onPump();
  }
  void SetCopyRunning(bool) override {}

  void Add(const std::string& m) {
    std::lock_guard lock(mutex);
    messages.push_back(m);
    if (onMessage) onMessage(m);
  }

  std::mutex mutex;
  std::vector<std::string> messages, questions, captions;
  std::deque<bool> answers;
  std::function<void()> onPump;
  std::function<void(const std::string&)> onCaption;
  std::function<void(int, const std::string&)> onStaticText;
  std::function<void(const std::string&)> onMessage;
};

class BlockmuleFixture : public ::testing::Test {
 protected:
  BlockmuleFixture() {
    settings.Load(store, sources, dests);
    copier.state().sourcePath = src;
    copier.state().destPath = dst;
  }
  // Distinct bytes everywhere, so that a byte from the wrong offset shows.
  static std::string Pattern(size_t size, unsigned seed = 1) {
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 7;
    for (auto& c : s) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    }
    return s;
  }
  static ::testing::AssertionResult Same(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size() << ", first difference at " << i;
  }
  std::string Last() const { return ui.messages.empty() ? "" : ui.messages.back(); }

  TempDir dir;
  std::string src = dir / "source.bin";
  std::string dst = dir / "dest.bin";
  FakeClock clock;
  FaultyFileSystem faulty{LocalFileSystem::Instance()};
  MemorySettingsStore store;
  blockmule::CopierSettings settings;
  blockmule::PathHistory sources, dests;
  RecordingUi ui;
  blockmule::BlockCopier copier{ui, faulty, clock, store, settings, sources, dests};
};

}  // namespace lan::test
