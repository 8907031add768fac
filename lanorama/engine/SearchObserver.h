#pragma once
// What the search engine needs from its window; the main window, the console and the tests
// implement it. Calls come from the coordinator's and the workers' threads.

#include <string>

namespace lan::lanorama {

class SearchObserver {
 public:
  virtual ~SearchObserver() = default;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void StartRefresh() = 0;
  virtual void StopRefresh() = 0;
  // A message box with an OK button; an empty caption is the program's name.
  virtual void ShowError(const std::string& text, const std::string& caption) = 0;
};

}  // namespace lan::lanorama
