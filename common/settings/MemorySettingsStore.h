#pragma once

#include <map>
#include <mutex>
#include <variant>

#include "common/settings/SettingsStore.h"

namespace lan {

// Settings kept in memory, for tests and the console front ends. Key paths compare without
// regard to case or to the slash form, as registry paths do. SetFailing(true) makes every
// create and write fail, as a registry without rights would.
class MemorySettingsStore final : public SettingsStore {
 public:
  using Value = std::variant<uint32_t, std::string, std::vector<uint8_t>>;

  bool CreateKey(const std::string& keyPath) override;
  std::optional<uint32_t> ReadDword(const std::string& keyPath,
                                    const std::string& name) const override;
  std::optional<std::string> ReadString(const std::string& keyPath,
                                        const std::string& name) const override;
  std::optional<std::vector<uint8_t>> ReadBytes(const std::string& keyPath,
                                                const std::string& name) const override;
  bool WriteDword(const std::string& keyPath, const std::string& name, uint32_t value) override;
  bool WriteString(const std::string& keyPath, const std::string& name,
                   const std::string& value) override;
  bool WriteBytes(const std::string& keyPath, const std::string& name,
                  const std::vector<uint8_t>& value) override;

  void SetFailing(bool failing);
  bool HasKey(const std::string& keyPath) const;
  // Every value, by "key\name", for tests to inspect.
  std::map<std::string, Value> Snapshot() const;

 private:
  static std::string NormalKey(const std::string& keyPath);
  template <class T>
  std::optional<T> Read(const std::string& keyPath, const std::string& name) const;
  bool Write(const std::string& keyPath, const std::string& name, Value value);

  mutable std::mutex mutex_;
  bool failing_ = false;
  std::map<std::string, std::map<std::string, Value>> keys_;
};

}  // namespace lan
