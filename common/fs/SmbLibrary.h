#pragma once
// libsmbclient, loaded on first use: the programs start without its ~100 dependent libraries
// and pay for them only when a network path is opened.

#include <libsmbclient.h>

#define LAN_SMB_FUNCTIONS(X)                                                                    \
  X(smbc_new_context) X(smbc_free_context) X(smbc_init_context) X(smbc_setDebug)                \
  X(smbc_setOptionUserData) X(smbc_getOptionUserData) X(smbc_setFunctionAuthDataWithContext)    \
  X(smbc_setOptionFullTimeNames) X(smbc_setTimeout) X(smbc_getFunctionOpen)                     \
  X(smbc_getFunctionRead) X(smbc_getFunctionWrite) X(smbc_getFunctionLseek)                     \
  X(smbc_getFunctionFstat) X(smbc_getFunctionClose) X(smbc_getFunctionStat)                     \
  X(smbc_getFunctionOpendir) X(smbc_getFunctionReaddir) X(smbc_getFunctionReaddirPlus)         \
  X(smbc_getFunctionClosedir) X(smbc_getFunctionMkdir) X(smbc_getFunctionRmdir)                 \
  X(smbc_getFunctionUnlink) X(smbc_getFunctionUtimes) X(smbc_getFunctionSetxattr)               \
  X(smbc_getFunctionGetxattr) X(smbc_getFunctionFtruncate) X(smbc_setOptionProtocols) X(smbc_getFunctionAddCachedServer)     \
  X(smbc_setFunctionAddCachedServer) X(smbc_getFunctionRemoveCachedServer)                      \
  X(smbc_setFunctionRemoveCachedServer) X(smbc_getFunctionRemoveUnusedServer)

namespace lan {

struct SmbLibrary {
#define LAN_SMB_MEMBER(name) decltype(&::name) name = nullptr;
  LAN_SMB_FUNCTIONS(LAN_SMB_MEMBER)
#undef LAN_SMB_MEMBER
  // Not in every library; nothing when missing.
  decltype(&::smbc_getFunctionReaddirPlus2) smbc_getFunctionReaddirPlus2 = nullptr;
  decltype(&::smbc_getFunctionTelldir) smbc_getFunctionTelldir = nullptr;
  decltype(&::smbc_getFunctionLseekdir) smbc_getFunctionLseekdir = nullptr;

  // The loaded library, or nothing when it is not installed (then every SMB call fails with
  // ENOSYS and the reason is in LoadError()).
  static const SmbLibrary* Get();
  static const char* LoadError();
};

}  // namespace lan
