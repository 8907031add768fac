#include "common/settings/SecretServiceKeyring.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <libsecret/secret.h>

namespace lan {
namespace {

#define LAN_SECRET_FUNCTIONS(X)                                                                   \
  X(secret_service_get_type) X(secret_service_open_sync) X(secret_service_search_sync)           \
  X(secret_service_store_sync) X(secret_service_clear_sync) X(secret_collection_for_alias_sync)  \
  X(secret_collection_get_locked) X(secret_item_get_locked) X(secret_item_get_secret)            \
  X(secret_item_get_attributes) X(secret_value_new) X(secret_value_get_text)                     \
  X(secret_value_unref) X(g_hash_table_new) X(g_hash_table_insert) X(g_hash_table_lookup)        \
  X(g_hash_table_unref) X(g_str_hash) X(g_str_equal) X(g_list_free_full) X(g_object_unref)       \
  X(g_error_free) X(g_cancellable_new) X(g_cancellable_cancel)

struct SecretLibrary {
#define LAN_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
  LAN_SECRET_FUNCTIONS(LAN_SECRET_MEMBER)
#undef LAN_SECRET_MEMBER
};

// libsecret and, through it, GLib; nothing when they are not installed.
const SecretLibrary* Library() {
  static const std::optional<SecretLibrary> loaded = []() -> std::optional<SecretLibrary> {
    void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    SecretLibrary l;
#define LAN_SECRET_LOAD(name)                                                 \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(handle, #name));         \
  if (l.name == nullptr) return std::nullopt;
    LAN_SECRET_FUNCTIONS(LAN_SECRET_LOAD)
#undef LAN_SECRET_LOAD
    return l;  // the handle stays open for the life of the process
  }();
  return loaded ? &*loaded : nullptr;
}

const SecretSchema kSchema = {
    "org.lansuite.SmbCredentials",
    SECRET_SCHEMA_NONE,
    {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Whether a session bus is there to ask. Without one GLib would try to launch a bus of its own
// (dbus-launch on X11), which is not ours to start.
bool HaveSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

using Status = SecretServiceKeyring::Status;

struct Outcome {
  Status status = Status::Unavailable;
  std::string why;
  std::optional<SmbCredentials> found;
};

// What the worker and the waiting caller share; whoever leaves last frees it.
struct Call {
  const SecretLibrary* api = nullptr;
  GCancellable* cancellable = nullptr;
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;
  Outcome outcome;
  ~Call() {
    if (cancellable != nullptr) api->g_object_unref(cancellable);
  }
};

// Runs `work` on a thread of its own and waits for it at most kTimeoutMs. A call still waiting
// on the bus then is cancelled and left to end by itself.
Outcome RunBounded(std::function<Outcome(const SecretLibrary&, SecretService*, GCancellable*)> work) {
  const SecretLibrary* api = Library();
  if (api == nullptr) return {Status::Unavailable, "libsecret is not installed", {}};
  if (!HaveSessionBus()) return {Status::Unavailable, "no session bus", {}};
  auto call = std::make_shared<Call>();
  call->api = api;
  call->cancellable = api->g_cancellable_new();
  try {
    std::thread([call, work = std::move(work)] {
      const SecretLibrary& l = *call->api;
      Outcome out;
      GError* error = nullptr;
      SecretService* service = l.secret_service_open_sync(l.secret_service_get_type(), nullptr,
                                                          SECRET_SERVICE_OPEN_SESSION,
                                                          call->cancellable, &error);
      if (service == nullptr) {
        out = {Status::Unavailable, error ? error->message : "no Secret Service", {}};
      } else {
        out = work(l, service, call->cancellable);
        l.g_object_unref(service);
      }
      if (error != nullptr) l.g_error_free(error);
      std::lock_guard lock(call->mutex);
      call->outcome = std::move(out);
      call->done = true;
      call->doneChanged.notify_all();
    }).detach();
  } catch (const std::exception&) {
    return {Status::Unavailable, "no thread for the Secret Service call", {}};
  }
  std::unique_lock lock(call->mutex);
  if (!call->doneChanged.wait_for(lock, std::chrono::milliseconds(SecretServiceKeyring::kTimeoutMs),
                                  [&] { return call->done; })) {
    api->g_cancellable_cancel(call->cancellable);
    return {Status::Unavailable, "the Secret Service did not answer in time", {}};
  }
  return std::move(call->outcome);
}

// A hash table of attribute texts; the texts must outlive it.
GHashTable* Attributes(const SecretLibrary& l, const SmbCredentials* credentials) {
  GHashTable* table = l.g_hash_table_new(l.g_str_hash, l.g_str_equal);
  if (credentials != nullptr) {
    l.g_hash_table_insert(table, const_cast<char*>("user"), const_cast<char*>(credentials->user.c_str()));
    l.g_hash_table_insert(table, const_cast<char*>("domain"),
                          const_cast<char*>(credentials->workgroup.c_str()));
  }
  return table;
}

Outcome Failure(const SecretLibrary& l, GError* error, const char* otherwise) {
  Outcome out{Status::Failed, error ? error->message : otherwise, {}};
  if (error != nullptr) l.g_error_free(error);
  return out;
}

}  // namespace

Status SecretServiceKeyring::Lookup(std::optional<SmbCredentials>& found, std::string& why) {
  Outcome out = RunBounded([](const SecretLibrary& l, SecretService* service, GCancellable* cancel) {
    GError* error = nullptr;
    GHashTable* any = Attributes(l, nullptr);
    // Locked entries are seen but not unlocked: that would ask the user.
    GList* items = l.secret_service_search_sync(
        service, &kSchema, any, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        cancel, &error);
    l.g_hash_table_unref(any);
    if (error != nullptr) return Failure(l, error, "");
    Outcome result{Status::Ok, {}, {}};
    bool lockedSeen = false;
    for (GList* i = items; i != nullptr && !result.found; i = i->next) {
      auto* item = static_cast<SecretItem*>(i->data);
      if (l.secret_item_get_locked(item)) {
        lockedSeen = true;
        continue;
      }
      SecretValue* value = l.secret_item_get_secret(item);
      if (value == nullptr) continue;
      const char* password = l.secret_value_get_text(value);
      GHashTable* attributes = l.secret_item_get_attributes(item);
      const auto* user = static_cast<const char*>(l.g_hash_table_lookup(attributes, "user"));
      const auto* domain = static_cast<const char*>(l.g_hash_table_lookup(attributes, "domain"));
      if (password != nullptr && user != nullptr && *user != '\0') {
        result.found = SmbCredentials{domain ? domain : "", user, password};
      }
      l.g_hash_table_unref(attributes);
      l.secret_value_unref(value);
    }
    l.g_list_free_full(items, l.g_object_unref);
    if (!result.found && lockedSeen) return Outcome{Status::Locked, "the desktop keyring is locked", {}};
    return result;
  });
  why = std::move(out.why);
  found = std::move(out.found);
  return out.status;
}

Status SecretServiceKeyring::Store(const SmbCredentials& credentials, std::string& why) {
  // Copied: a call that outlives its wait still reads them.
  Outcome out = RunBounded([credentials](const SecretLibrary& l, SecretService* service, GCancellable* cancel) {
    GError* error = nullptr;
    // Only an open collection is written to: a locked one would ask the user to unlock it.
    SecretCollection* collection = l.secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancel, &error);
    if (collection == nullptr) {
      if (error != nullptr) return Failure(l, error, "");
      return Outcome{Status::Unavailable, "the desktop keyring has no default collection", {}};
    }
    const bool locked = l.secret_collection_get_locked(collection);
    l.g_object_unref(collection);
    if (locked) return Outcome{Status::Locked, "the desktop keyring is locked", {}};
    // One entry of ours: an earlier one under another user or domain goes first.
    GHashTable* any = Attributes(l, nullptr);
    l.secret_service_clear_sync(service, &kSchema, any, cancel, &error);
    l.g_hash_table_unref(any);
    if (error != nullptr) return Failure(l, error, "");
    GHashTable* attributes = Attributes(l, &credentials);
    SecretValue* value = l.secret_value_new(credentials.password.c_str(),
                                            static_cast<gssize>(credentials.password.size()), "text/plain");
    const std::string label = "SMB password of " +
                              (credentials.workgroup.empty() ? "" : credentials.workgroup + "\\") +
                              credentials.user + " (Lanorama, Fetchwise)";
    const gboolean stored = l.secret_service_store_sync(service, &kSchema, attributes, SECRET_COLLECTION_DEFAULT,
                                                        label.c_str(), value, cancel, &error);
    l.secret_value_unref(value);
    l.g_hash_table_unref(attributes);
    if (!stored) return Failure(l, error, "the desktop keyring refused the entry");
    return Outcome{Status::Ok, {}, {}};
  });
  why = std::move(out.why);
  return out.status;
}

Status SecretServiceKeyring::Clear(std::string& why) {
  Outcome out = RunBounded([](const SecretLibrary& l, SecretService* service, GCancellable* cancel) {
    GError* error = nullptr;
    GHashTable* any = Attributes(l, nullptr);
    l.secret_service_clear_sync(service, &kSchema, any, cancel, &error);  // false: nothing there
    if (error != nullptr) {
      l.g_hash_table_unref(any);
      return Failure(l, error, "");
    }
    // Entries in a locked collection are passed over without a word: look whether any is left.
    GList* left = l.secret_service_search_sync(service, &kSchema, any, SECRET_SEARCH_ALL, cancel, &error);
    l.g_hash_table_unref(any);
    if (error != nullptr) return Failure(l, error, "");
    const bool locked = left != nullptr;
    l.g_list_free_full(left, l.g_object_unref);
    if (locked) return Outcome{Status::Locked, "the desktop keyring is locked", {}};
    return Outcome{Status::Ok, {}, {}};
  });
  why = std::move(out.why);
  return out.status;
}

}  // namespace lan
