#pragma once
// DataDirectory: where the game keeps its files (player record, social record, settings,
// downloaded bundles). One per process:
//
//   1. the directory set with SetOverride (the app's --data-dir), else
//   2. $XDG_DATA_HOME/tollivar-bingo (when XDG_DATA_HOME is an absolute path), else
//   3. $HOME/.local/share/tollivar-bingo (HOME from the environment, else the password database).
//
// The directory (and any missing parent) is created with mode 0700 on first use; an existing
// directory's mode is left alone.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DataDirectory {
 public:
  static constexpr const char* kApplicationName = "tollivar-bingo";

  // The data directory, created if missing. When it cannot be created the error is logged
  // (once) and the path is still returned: file operations under it then fail and say so.
  static std::filesystem::path path();
  // The same as a string (the name game code knows it by).
  static std::string persistentDataPath() { return path().string(); }
  // `name` inside the data directory.
  static std::filesystem::path File(std::string_view name) { return path() / name; }

  // Uses `directory` from now on (relative paths are taken from the current directory); an empty
  // path goes back to the environment's choice.
  static void SetOverride(const std::filesystem::path& directory);
  // Drops the override and the resolved directory: the next use reads the environment again.
  static void Reset();

  // The resolution rule on its own: `overrideDir` if not empty, then XDG_DATA_HOME, then HOME
  // (null or empty values count as unset). Empty when none gives an absolute directory.
  static std::filesystem::path Resolve(const std::filesystem::path& overrideDir,
                                       const char* xdgDataHome, const char* home);

  // Creates `directory` and its missing parents with mode 0700. True when it exists as a
  // directory afterwards; otherwise false with `*error` (when given) set.
  static bool CreatePrivate(const std::filesystem::path& directory, std::string* error = nullptr);
};

}  // namespace engine
