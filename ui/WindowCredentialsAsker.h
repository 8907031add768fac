#pragma once
// The copy windows' way of asking for credentials: the copy's thread waits while the window shows
// CredentialsDialog, and what the user keeps is stored as the suite's credentials. A window
// that is gone (or shut down) answers nothing, so a copy never waits on a closed window.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "common/fs/CredentialsAsker.h"
#include "ui/GuiThreadCall.h"

namespace lan::ui {

class WindowCredentialsAsker final : public CredentialsAsker {
 public:
  // How long a question may stay open before the copy goes on without an answer.
  static constexpr std::chrono::minutes kLongestWait{30};

  // Made before the window (the copier's file system is); the window is attached once it exists.
  void AttachTo(QWidget* window);
  // Asked on the window's thread before a question shows: a copy thread left behind by Stop
  // asks nobody once its job is over.
  void AskOnlyWhile(std::function<bool()> copying) { copying_ = std::move(copying); }
  // Before the window waits for its copy's threads: every question ends unanswered.
  void Shutdown();

  std::optional<SmbCredentials> Ask(const std::string& server, const std::string& share) override;

 private:
  QPointer<QWidget> window_;
  std::function<bool()> copying_;
  std::unique_ptr<GuiThreadCall> call_;
};

}  // namespace lan::ui
