// Blockmule: copies a file, one block of a file or a folder tree, resuming what an earlier copy
// left. The command line is the source path, shown in the window; nothing starts until Copy.

#include <cstdio>
#include <exception>

#include "blockmule/ui/CBlockmuleApp.h"

int main(int argc, char** argv) {
  try {
    lan::blockmule::CBlockmuleApp app;
    return app.Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Blockmule: internal failure: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Blockmule: internal failure\n");
  }
  return 70;
}
