#pragma once
// The search's way to its window that can be closed: once Close() has returned, no call reaches
// the window any more, so a search that is left behind at the program's end (still caught in a
// call of a network that ignores the stop) can never touch a window that is gone.

#include <condition_variable>
#include <mutex>

#include "lanorama/engine/SearchObserver.h"

namespace lan::lanorama {

class ObserverGate final : public SearchObserver {
 public:
  explicit ObserverGate(SearchObserver& observer) : observer_(observer) {}

  void SetStatusText(const std::string& text) override;
  void StartRefresh() override;
  void StopRefresh() override;
  void ShowError(const std::string& text, const std::string& caption) override;

  // Lets no new call through and waits for those under way. The window's port must return from
  // a call once the window is closing (FrameSearchObserver::Shutdown), or this waits for it.
  void Close();

 private:
  // Makes the call unless the gate is closed, counting it as under way meanwhile.
  template <class Call>
  void Pass(Call&& call);

  SearchObserver& observer_;
  std::mutex mutex_;
  std::condition_variable left_;
  bool closed_ = false;
  int underWay_ = 0;
};

}  // namespace lan::lanorama
