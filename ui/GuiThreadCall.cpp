#include "ui/GuiThreadCall.h"

#include <QThread>

namespace lan::ui {

GuiThreadCall::GuiThreadCall(QObject* context) : context_(context) {}

bool GuiThreadCall::OnContextThread() const {
  return context_ != nullptr && QThread::currentThread() == context_->thread();
}

bool GuiThreadCall::shutDown() const {
  std::lock_guard lock(state_->mutex);
  return state_->shutDown;
}

void GuiThreadCall::Shutdown() {
  {
    std::lock_guard lock(state_->mutex);
    state_->shutDown = true;
  }
  state_->changed.notify_all();
}

void GuiThreadCall::Post(std::function<void()> work) {
  QObject* context = context_;
  if (context == nullptr || shutDown()) return;
  QMetaObject::invokeMethod(
      context,
      [state = state_, work = std::move(work)] {
        {
          std::lock_guard lock(state->mutex);
          if (state->shutDown) return;
        }
        work();
      },
      Qt::QueuedConnection);
}

bool GuiThreadCall::CallAndWait(std::function<void()> work, std::chrono::milliseconds timeout) {
  if (shutDown()) return false;
  if (OnContextThread()) {
    work();
    return true;
  }
  QObject* context = context_;
  if (context == nullptr) return false;
  auto done = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      context,
      [state = state_, done, work = std::move(work)] {
        {
          std::lock_guard lock(state->mutex);
          if (state->shutDown) return;
        }
        work();
        {
          std::lock_guard lock(state->mutex);
          *done = true;
        }
        state->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, timeout, [&] { return *done || state_->shutDown; });
  return *done;
}

}  // namespace lan::ui
