#include "common/fs/RoutingFileSystem.h"

#include "common/paths/Paths.h"

namespace lan {

FileSystem& RoutingFileSystem::For(const std::string& path) {
  return IsNetworkPath(path) ? network_ : local_;
}

}  // namespace lan
