#pragma once
// Settings: the persistent key/value store (strings, ints, floats by key), one file in the data
// directory. The social-network access token lives here, so:
//   - the file is private (mode 0600; an existing file with another mode is set to 0600),
//   - every change is written at once, atomically (temporary file, fsync, rename),
//   - values never reach the log; keys may.
// A damaged file is moved aside (settings.json.damaged…) with a warning and the store starts
// empty; nothing here throws or aborts.
//
//   auto& settings = engine::Settings::Global();
//   settings.SetString("FacebookToken", token);
//   if (settings.HasKey("FacebookToken")) ...

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Settings {
 public:
  static constexpr const char* kFileName = "settings.json";
  static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

  // A store kept in `file` (loaded now).
  explicit Settings(std::filesystem::path file);
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The process-wide store in DataDirectory::path(). When the data directory changes (tests,
  // --data-dir) the store reopens there.
  static Settings& Global();

  // ---- Reads: a value of another type, or a missing key, gives `fallback`.
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool HasKey(std::string_view key) const;
  std::vector<std::string> Keys() const;

  // ---- Writes: saved at once (see SetAutoSave). A non-finite float is refused.
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store now. False (logged) when it could not be written.
  bool Save();
  // Re-reads the file, dropping unsaved changes. False when the file was damaged or unreadable
  // (the store is then empty).
  bool Load();
  // Off: changes stay in memory until Save.
  void SetAutoSave(bool on);
  bool dirty() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<std::string, long long, double>;
  void Put(std::string_view key, Value value);
  bool LoadLocked();
  bool SaveLocked();
  void SetAsideLocked(int fd, const char* why);
  void Reopen(std::filesystem::path file);

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool autoSave_ = true;
  bool dirty_ = false;
  // Set when an unreadable file could not be moved aside: saving would destroy it.
  bool writeBlocked_ = false;
};

}  // namespace engine
