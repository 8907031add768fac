#include "common/fs/SmbLibrary.h"

#include <dlfcn.h>

#include <string>

namespace lan {
namespace {

struct Loaded {
  SmbLibrary api;
  bool ok = false;
  std::string error;
};

const Loaded& Load() {
  static const Loaded loaded = [] {
    Loaded l;
    void* handle = dlopen("libsmbclient.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* e = dlerror();
      l.error = e ? e : "libsmbclient.so.0 cannot be loaded";
      return l;
    }
#define LAN_SMB_LOAD(name)                                                     \
  l.api.name = reinterpret_cast<decltype(l.api.name)>(dlsym(handle, #name));   \
  if (l.api.name == nullptr) {                                                 \
    l.error = "libsmbclient has no " #name;                                    \
    return l;                                                                  \
  }
    LAN_SMB_FUNCTIONS(LAN_SMB_LOAD)
#undef LAN_SMB_LOAD
#define LAN_SMB_OPTIONAL(name) l.api.name = reinterpret_cast<decltype(l.api.name)>(dlsym(handle, #name));
    LAN_SMB_OPTIONAL(smbc_getFunctionReaddirPlus2)
    LAN_SMB_OPTIONAL(smbc_getFunctionTelldir)
    LAN_SMB_OPTIONAL(smbc_getFunctionLseekdir)
#undef LAN_SMB_OPTIONAL
    l.ok = true;
    return l;  // the handle stays open for the life of the process
  }();
  return loaded;
}

}  // namespace

const SmbLibrary* SmbLibrary::Get() {
  const Loaded& l = Load();
  return l.ok ? &l.api : nullptr;
}

const char* SmbLibrary::LoadError() { return Load().error.c_str(); }

}  // namespace lan
