#include "lanorama/engine/ObserverGate.h"

namespace lan::lanorama {

template <class Call>
void ObserverGate::Pass(Call&& call) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    ++underWay_;
  }
  auto leave = [this] {
    std::lock_guard lock(mutex_);
    if (--underWay_ == 0) left_.notify_all();
  };
  try {
    call();
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void ObserverGate::Close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  left_.wait(lock, [this] { return underWay_ == 0; });
}

void ObserverGate::SetStatusText(const std::string& text) {
  Pass([&] { observer_.SetStatusText(text); });
}

void ObserverGate::StartRefresh() {
  Pass([&] { observer_.StartRefresh(); });
}

void ObserverGate::StopRefresh() {
  Pass([&] { observer_.StopRefresh(); });
}

void ObserverGate::ShowError(const std::string& text, const std::string& caption) {
  Pass([&] { observer_.ShowError(text, caption); });
}

}  // namespace lan::lanorama
