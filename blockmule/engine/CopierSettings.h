#pragma once
// The block copier's options: four switches, the reconnect time and the two path histories in
// the settings store, and the copy buffer held only for the life of the process.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "blockmule/engine/PathHistory.h"
#include "common/settings/SettingsStore.h"

namespace lan::blockmule {

constexpr const char* kSettingsKey = "Software\\Tinkerby's Soft";
constexpr const char* kSettingsError = "Ошибка создания настроек в реестре!";
constexpr const char* kNoBufferMemory = "Нет памяти для буфера";
constexpr const char* kNoBufferMemoryTrySmaller = "Нет памяти для буфера. Установите меньшее значение.";
constexpr uint32_t kDefaultBufferSize = 102400;

struct CopierSettings {
  bool stayOnTop = false;
  // Read by the worker while the window may switch them.
  std::atomic<bool> compareBeginnings{true};
  bool minimizeToTray = true;
  std::atomic<bool> bringToFront{true};
  uint32_t reconnectMinutes = 60;
  std::vector<unsigned char> buffer;  // the one copy buffer; its size is the buffer size

  uint32_t bufferSize() const { return static_cast<uint32_t>(buffer.size()); }

  // Reads the switches, the reconnect time and both histories, writing defaults for what is
  // missing; allocates the buffer. The message to show when it fails, else nothing.
  std::optional<std::string> Load(SettingsStore& store, PathHistory& sources, PathHistory& dests);
  // Writes one switch ("StayOnTop", "Compare", "Tray", "Bring") or the reconnect time.
  bool StoreSwitch(SettingsStore& store, const std::string& name, bool on);
  bool StoreReconnectTime(SettingsStore& store, uint32_t minutes);
  // A new buffer of `bytes`; false (the old one stays) when it cannot be had or is empty.
  bool ApplyBufferSize(uint32_t bytes);
};

// Writes both histories; false when the settings cannot be written.
bool StorePathHistories(SettingsStore& store, const PathHistory& sources, const PathHistory& dests);

}  // namespace lan::blockmule
