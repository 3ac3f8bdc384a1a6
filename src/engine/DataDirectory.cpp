/*
 * Chooses one directory for the process's files, creates it and remembers both results in a
 * mutex-guarded static. The choice is made lazily by path() and kept until SetOverride or Reset
 * clears it, which makes the next path() choose and create again. Resolve and CreatePrivate touch
 * neither the lock nor the static, so path() can call them while it holds the mutex.
 */
#include "engine/DataDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

// The process-wide choice of directory.
struct Config {
  std::mutex mutex;
  std::filesystem::path overrideDir;
  std::filesystem::path resolved;  // empty until first use
  bool created = false;            // `resolved` exists (or failing to create it was logged)
};

Config& TheConfig() {
  static Config config;
  return config;
}

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// The strings that `entry` points to live in `buffer`, so pw_dir is turned into a path before the
// buffer goes. A zero return with a null `result` means the user has no entry.
std::filesystem::path HomeFromPasswd() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      Set(result->pw_dir)) {
    return result->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path DataDirectory::Resolve(const std::filesystem::path& overrideDir,
                                             const char* xdgDataHome, const char* home) {
  if (!overrideDir.empty()) return overrideDir;
  // Relative XDG paths are invalid by the base-directory rules and are ignored.
  if (Set(xdgDataHome) && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / kApplicationName;
  }
  if (Set(home) && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / ".local" / "share" / kApplicationName;
  }
  return {};
}

bool DataDirectory::CreatePrivate(const std::filesystem::path& directory, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (directory.empty()) return fail("no directory given");
  std::filesystem::path partial;
  // Tests each prefix in turn: "/a/b" is checked as "/", "/a" and "/a/b", and those not found are
  // made on the way.
  for (const auto& part : directory) {
    partial /= part;
    struct stat st {};
    if (::stat(partial.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fail(partial.string() + " is not a directory");
      continue;
    }
    if (errno != ENOENT) return fail(partial.string() + ": " + std::strerror(errno));
    // Another process can create the directory between the stat and the mkdir, so EEXIST is not a
    // failure.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail("cannot create " + partial.string() + ": " + std::strerror(errno));
    }
    // The umask may have taken more than it should.
    ::chmod(partial.c_str(), 0700);
  }
  if (error) error->clear();
  return true;
}

std::filesystem::path DataDirectory::path() {
  Config& config = TheConfig();
  std::lock_guard lock(config.mutex);
  if (config.resolved.empty()) {
    config.resolved =
        Resolve(config.overrideDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (config.resolved.empty()) {
      const auto home = HomeFromPasswd();
      // An empty `home` arrives as "", which Resolve counts as unset, so `resolved` stays empty
      // and the current directory is tried next.
      config.resolved = Resolve({}, nullptr, home.c_str());
    }
    if (config.resolved.empty()) {
      std::error_code ec;
      config.resolved = std::filesystem::current_path(ec) / (std::string(".") + kApplicationName);
      Log::Warning("no home directory; keeping data in " + config.resolved.string());
    }
    config.created = false;
  }
  if (!config.created) {
    std::string why;
    if (!CreatePrivate(config.resolved, &why)) Log::Error("data directory unusable: " + why);
    // Set after a failure too, so the error is logged once and creation is not tried again on each
    // call.
    config.created = true;
  }
  return config.resolved;
}

void DataDirectory::SetOverride(const std::filesystem::path& directory) {
  Config& config = TheConfig();
  std::lock_guard lock(config.mutex);
  std::error_code ec;
  // Made absolute now, so a later change of the current directory does not move the data.
  config.overrideDir = directory.empty() ? directory : std::filesystem::absolute(directory, ec);
  if (ec) config.overrideDir = directory;
  config.resolved.clear();
  config.created = false;
}

void DataDirectory::Reset() {
  Config& config = TheConfig();
  std::lock_guard lock(config.mutex);
  config.overrideDir.clear();
  config.resolved.clear();
  config.created = false;
}

}  // namespace engine
