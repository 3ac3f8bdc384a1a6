/*
 * Keeps typed key/value settings in memory and mirrors them to a private JSON file. Public methods
 * take mutex_ and the ones ending in Locked expect it to be held already. Changes mark dirty_ and
 * are written at once when autosave is on, otherwise on Save, Reopen or when autosave is turned
 * on. A save writes a temporary file and renames it over the old one. A load that finds a bad file
 * moves it aside, and if that fails writeBlocked_ stops later saves from overwriting it.
 */
#include "engine/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/DataDirectory.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Keys come from files too; a damaged one must not flood the log.
std::string KeyForLog(std::string_view key) {
  // Bytes outside printable ASCII become '?', so a newline in a key cannot split a log line. A
  // 70-byte key shows its first 64 bytes and then "...".
  std::string s;
  for (char c : key.substr(0, 64)) {
    const auto u = static_cast<unsigned char>(c);
    s.push_back(u >= 0x20 && u < 0x7F ? c : '?');
  }
  if (key.size() > 64) s += "...";
  return "'" + s + "'";
}

// Sole owner of a file descriptor, closed on every return path. A negative value means there is
// nothing to close, and copying is disabled so no descriptor is closed twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// write() may take only part of the text, so the loop goes on from the bytes already done. An
// interrupted call is retried.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// True only at end of file with at most `limit` bytes read. On false, `text` may hold a partial
// read.
bool ReadAll(int fd, std::string& text, size_t limit) {
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > limit) return false;
  }
}

std::string Errno() { return std::strerror(errno); }

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
  std::lock_guard lock(mutex_);
  LoadLocked();
}

Settings& Settings::Global() {
  static Settings global{DataDirectory::File(kFileName)};
  auto wanted = DataDirectory::File(kFileName);
  {
    // Reopen takes the same mutex, so this lock ends with the block before that call.
    std::lock_guard lock(global.mutex_);
    if (wanted == global.file_) return global;
  }
  global.Reopen(std::move(wanted));
  return global;
}

void Settings::Reopen(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  // LoadLocked clears the values, so unsaved changes go to the old path before file_ changes.
  if (dirty_) SaveLocked();
  file_ = std::move(file);
  LoadLocked();
}

// ---- Reads ----------------------------------------------------------------------------------

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // Types are not converted: a key holding a number gives the fallback here, just like a missing
  // key.
  if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) {
    return std::string(fallback);
  }
  return std::get<std::string>(it->second);
}

int Settings::GetInt(std::string_view key, int fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<long long>(it->second)) return fallback;
  const long long v = std::get<long long>(it->second);
  // Integers are stored as long long, so a file can hold 3000000000, which does not fit a 32-bit
  // int. The fallback is returned rather than a truncated number.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(v);
}

float Settings::GetFloat(std::string_view key, float fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !std::holds_alternative<double>(it->second)) return fallback;
  return static_cast<float>(std::get<double>(it->second));
}

bool Settings::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

std::vector<std::string> Settings::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

bool Settings::dirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

// ---- Writes ---------------------------------------------------------------------------------

void Settings::Put(std::string_view key, Value value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // Variants compare by type and value, so writing the same value again neither sets dirty_ nor
  // touches the disk, while replacing integer 1 with 1.0 counts as a change.
  if (it != values_.end() && it->second == value) return;
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
  if (autoSave_) SaveLocked();
}

void Settings::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

void Settings::SetInt(std::string_view key, int value) { Put(key, static_cast<long long>(value)); }

void Settings::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity. The library would write null, which the next load drops.
  if (!std::isfinite(value)) {
    Log::Warning("settings: refused a non-finite number for " + KeyForLog(key));
    return;
  }
  Put(key, static_cast<double>(value));
}

void Settings::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
  if (autoSave_) SaveLocked();
}

void Settings::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  if (autoSave_) SaveLocked();
}

void Settings::SetAutoSave(bool on) {
  std::lock_guard lock(mutex_);
  autoSave_ = on;
  if (on && dirty_) SaveLocked();
}

bool Settings::Save() {
  std::lock_guard lock(mutex_);
  return SaveLocked();
}

bool Settings::Load() {
  std::lock_guard lock(mutex_);
  // Unsaved changes are lost here, since loading clears the map first.
  return LoadLocked();
}

// ---- File -----------------------------------------------------------------------------------

bool Settings::SaveLocked() {
  const std::string where = file_.string();
  if (writeBlocked_) {
    Log::Error("settings: not saving over the unreadable " + where);
    return false;
  }
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& entry : values_) {
    const std::string& key = entry.first;  // lambdas cannot capture structured bindings in C++20
    std::visit([&](const auto& v) { doc[key] = v; }, entry.second);
  }
  // Bytes that are not UTF-8 are replaced rather than failing the whole save.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  // A bare name such as "prefs.json" has no parent, so "." is used. The temporary file sits in the
  // same directory because rename() is atomic only within one file system.
  const std::filesystem::path dir = file_.parent_path().empty() ? "." : file_.parent_path();
  std::string why;
  if (!DataDirectory::CreatePrivate(dir, &why)) {
    Log::Error("settings: cannot save " + where + ": " + why);
    return false;
  }
  std::string tempName = (dir / ("." + file_.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
  std::vector<char> temp(tempName.begin(), tempName.end());
  temp.push_back('\0');
  Fd fd(::mkstemp(temp.data()));  // mkstemp creates the file 0600
  if (fd.get() < 0) {
    Log::Error("settings: cannot save " + where + ": " + Errno());
    return false;
  }
  // Errno() is evaluated as the argument, before unlink can change errno.
  auto abandon = [&](const std::string& reason) {
    ::unlink(temp.data());
    Log::Error("settings: cannot save " + where + ": " + reason);
    return false;
  };
  if (::fchmod(fd.get(), 0600) != 0) return abandon(Errno());
  if (!WriteAll(fd.get(), text)) return abandon(Errno());
  // The data must reach the disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  if (::fsync(fd.get()) != 0) return abandon(Errno());
  // Closed by hand because close() can report a late write error; release() keeps the destructor
  // from closing it again.
  if (::close(fd.release()) != 0) return abandon(Errno());
  if (::rename(temp.data(), file_.c_str()) != 0) return abandon(Errno());
  // The rename itself must survive a crash too.
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
  dirty_ = false;
  return true;
}

void Settings::SetAsideLocked(int fd, const char* why) {
  // The damaged copy may still hold the token: keep it as private as the original.
  if (fd >= 0) ::fchmod(fd, 0600);
  const std::string base = file_.string() + ".damaged";
  std::string aside = base;
  std::error_code ec;
  // Tries ".damaged", then ".damaged-1", ".damaged-2" and so on. symlink_status does not follow
  // links, so a dangling link still counts as a taken name.
  for (int n = 1;
       std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
       ++n) {
    aside = base + "-" + std::to_string(n);
    if (n > 1000) break;
  }
  if (::rename(file_.c_str(), aside.c_str()) == 0) {
    Log::Warning("settings: " + file_.string() + " " + why + "; kept as " + aside +
                 ", starting with defaults");
    writeBlocked_ = false;
  } else {
    Log::Error("settings: " + file_.string() + " " + why + " and cannot be moved aside (" +
               Errno() + "); starting with defaults and not saving over it");
    writeBlocked_ = true;
  }
}

// A missing file counts as success with no values. False means the file was rejected and the map
// is empty, so getters return their fallbacks.
bool Settings::LoadLocked() {
  values_.clear();
  dirty_ = false;
  writeBlocked_ = false;
  // O_NOFOLLOW makes a link at the last path component fail with ELOOP, and O_NONBLOCK keeps the
  // open from hanging on a FIFO before the file type is checked.
  Fd fd(::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;  // first run: nothing to keep
    const std::string reason =
        (errno == ELOOP) ? "is a symbolic link" : "cannot be read (" + Errno() + ")";
    SetAsideLocked(-1, reason.c_str());
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetAsideLocked(-1, "is not a regular file");
    return false;
  }
  // A file found with 0644, for example, is tightened to 0600. If that fails, loading carries on
  // with a warning.
  if ((st.st_mode & 07777) != 0600) {
    if (::fchmod(fd.get(), 0600) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      Log::Info("settings: " + file_.string() + " had mode " + mode + "; set to 0600");
    } else {
      Log::Warning("settings: cannot make " + file_.string() + " private: " + Errno());
    }
  }
  std::string text;
  // The size check avoids reading a huge file at all; ReadAll applies the limit again in case the
  // file grows meanwhile.
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes ||
      !ReadAll(fd.get(), text, kMaxFileBytes)) {
    SetAsideLocked(fd.get(), "is unreadable or too large");
    return false;
  }
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a parse error gives a discarded value. An empty file ends up here too.
  if (doc.is_discarded() || !doc.is_object()) {
    SetAsideLocked(fd.get(), "is damaged");
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string()) {
      values_.emplace(key, value.get<std::string>());
    } else if (value.is_number_integer() && !value.is_number_unsigned()) {
      values_.emplace(key, value.get<long long>());
    } else if (value.is_number_unsigned()) {
      const auto u = value.get<unsigned long long>();
      // 9223372036854775807 is the largest value kept; one more would not fit long long.
      if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        values_.emplace(key, static_cast<long long>(u));
      } else {
        Log::Warning("settings: dropped out-of-range value of " + KeyForLog(key));
      }
    } else if (value.is_number_float()) {
      values_.emplace(key, value.get<double>());
    } else {
      // Booleans, nulls, arrays and nested objects end here; the other keys still load.
      Log::Warning("settings: dropped value of unknown type for " + KeyForLog(key));
    }
  }
  return true;
}

}  // namespace engine
