#include "blockmule/engine/CopierSettings.h"

#include <new>

namespace lan::blockmule {
namespace {

bool ReadSwitch(SettingsStore& store, const char* name, bool fallback) {
  std::optional<uint32_t> v = store.ReadDword(kSettingsKey, name);
  if (!v) {
    store.WriteDword(kSettingsKey, name, fallback ? 1 : 0);
    return fallback;
  }
  return *v != 0;
}

PathHistory ReadHistory(SettingsStore& store, const char* name) {
  std::optional<std::string> v = store.ReadString(kSettingsKey, name);
  if (!v) {
    store.WriteString(kSettingsKey, name, "\n\n\n");
    return {};
  }
  return PathHistory::Parse(*v);
}

}  // namespace

std::optional<std::string> CopierSettings::Load(SettingsStore& store, PathHistory& sources,
                                                PathHistory& dests) {
  if (!store.CreateKey(kSettingsKey)) return std::string(kSettingsError);
  stayOnTop = ReadSwitch(store, "StayOnTop", false);
  compareBeginnings = ReadSwitch(store, "Compare", true);
  minimizeToTray = ReadSwitch(store, "Tray", true);
  bringToFront = ReadSwitch(store, "Bring", true);
  // The buffer: 102400 bytes, or as much less (in steps of 1024) as can be had.
  for (uint32_t size = kDefaultBufferSize; size > 0; size -= 1024) {
    try {
      buffer.assign(size, 0);
      break;
    } catch (const std::bad_alloc&) {
      buffer.clear();
    }
  }
  if (buffer.empty()) return std::string(kNoBufferMemory);
  sources = ReadHistory(store, "SourcePaths");
  dests = ReadHistory(store, "DestPaths");
  std::optional<uint32_t> minutes = store.ReadDword(kSettingsKey, "ReconnectTime");
  if (!minutes) store.WriteDword(kSettingsKey, "ReconnectTime", 60);
  reconnectMinutes = minutes.value_or(60);
  return std::nullopt;
}

bool CopierSettings::StoreSwitch(SettingsStore& store, const std::string& name, bool on) {
  if (name == "StayOnTop") stayOnTop = on;
  if (name == "Compare") compareBeginnings = on;
  if (name == "Tray") minimizeToTray = on;
  if (name == "Bring") bringToFront = on;
  return store.CreateKey(kSettingsKey) && store.WriteDword(kSettingsKey, name, on ? 1 : 0);
}

bool CopierSettings::StoreReconnectTime(SettingsStore& store, uint32_t minutes) {
  reconnectMinutes = minutes;
  return store.CreateKey(kSettingsKey) && store.WriteDword(kSettingsKey, "ReconnectTime", minutes);
}

bool CopierSettings::ApplyBufferSize(uint32_t bytes) {
  if (bytes == 0) return false;
  try {
    std::vector<unsigned char> fresh(bytes);
    buffer.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool StorePathHistories(SettingsStore& store, const PathHistory& sources, const PathHistory& dests) {
  return store.CreateKey(kSettingsKey) &&
         store.WriteString(kSettingsKey, "SourcePaths", sources.Stored()) &&
         store.WriteString(kSettingsKey, "DestPaths", dests.Stored());
}

}  // namespace lan::blockmule
