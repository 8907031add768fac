#include "common/settings/MemorySettingsStore.h"

#include <cctype>

namespace lan {

std::string MemorySettingsStore::NormalKey(const std::string& keyPath) {
  std::string out;
  for (char c : keyPath) {
    char n = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += n;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

bool MemorySettingsStore::CreateKey(const std::string& keyPath) {
  std::lock_guard lock(mutex_);
  if (failing_) return false;
  keys_[NormalKey(keyPath)];
  return true;
}

template <class T>
std::optional<T> MemorySettingsStore::Read(const std::string& keyPath,
                                           const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto key = keys_.find(NormalKey(keyPath));
  if (key == keys_.end()) return std::nullopt;
  auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&value->second)) return *v;
  return std::nullopt;  // stored under another type
}

bool MemorySettingsStore::Write(const std::string& keyPath, const std::string& name, Value value) {
  std::lock_guard lock(mutex_);
  if (failing_) return false;
  keys_[NormalKey(keyPath)][name] = std::move(value);
  return true;
}

std::optional<uint32_t> MemorySettingsStore::ReadDword(const std::string& k,
                                                       const std::string& n) const {
  return Read<uint32_t>(k, n);
}
std::optional<std::string> MemorySettingsStore::ReadString(const std::string& k,
                                                           const std::string& n) const {
  return Read<std::string>(k, n);
}
std::optional<std::vector<uint8_t>> MemorySettingsStore::ReadBytes(const std::string& k,
                                                                   const std::string& n) const {
  return Read<std::vector<uint8_t>>(k, n);
}
bool MemorySettingsStore::WriteDword(const std::string& k, const std::string& n, uint32_t v) {
  return Write(k, n, v);
}
bool MemorySettingsStore::WriteString(const std::string& k, const std::string& n,
                                      const std::string& v) {
  return Write(k, n, v);
}
bool MemorySettingsStore::WriteBytes(const std::string& k, const std::string& n,
                                     const std::vector<uint8_t>& v) {
  return Write(k, n, v);
}

void MemorySettingsStore::SetFailing(bool failing) {
  std::lock_guard lock(mutex_);
  failing_ = failing;
}

bool MemorySettingsStore::HasKey(const std::string& keyPath) const {
  std::lock_guard lock(mutex_);
  return keys_.count(NormalKey(keyPath)) != 0;
}

std::map<std::string, MemorySettingsStore::Value> MemorySettingsStore::Snapshot() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, Value> out;
  for (const auto& [key, values] : keys_) {
    for (const auto& [name, value] : values) out[key + "\\" + name] = value;
  }
  return out;
}

}  // namespace lan
