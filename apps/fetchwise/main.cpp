// Fetchwise: copies files, folders and whole shares over a flaky network. Every argument is a
// source, shown in the window; nothing starts until the user presses Start.

#include <cstdio>
#include <exception>

#include "fetchwise/ui/CFetchwiseApp.h"

int main(int argc, char** argv) {
  try {
    lan::fetchwise::CFetchwiseApp app;
    return app.Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Fetchwise: internal failure: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Fetchwise: internal failure\n");
  }
  return 70;
}
