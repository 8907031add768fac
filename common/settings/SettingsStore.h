#pragma once
// Where the programs keep their settings: 32-bit values, strings and byte blocks under a key
// path ("Software\QV\Lanorama\Settings") and a value name, as the registry holds them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lan {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // Creates the key (and its parents) if missing; false when the store cannot.
  virtual bool CreateKey(const std::string& keyPath) = 0;

  virtual std::optional<uint32_t> ReadDword(const std::string& keyPath,
                                            const std::string& name) const = 0;
  virtual std::optional<std::string> ReadString(const std::string& keyPath,
                                                const std::string& name) const = 0;
  virtual std::optional<std::vector<uint8_t>> ReadBytes(const std::string& keyPath,
                                                        const std::string& name) const = 0;

  virtual bool WriteDword(const std::string& keyPath, const std::string& name, uint32_t value) = 0;
  virtual bool WriteString(const std::string& keyPath, const std::string& name,
                           const std::string& value) = 0;
  virtual bool WriteBytes(const std::string& keyPath, const std::string& name,
                          const std::vector<uint8_t>& value) = 0;
};

}  // namespace lan
