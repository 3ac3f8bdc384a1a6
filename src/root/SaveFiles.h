#pragma once
// SaveFiles: the player record ("gamedata.bin") and the social record ("facebook.bin") in the
// data directory. The game root loads and saves through it.
//
// A save never leaves a half-written file: it writes a temporary file beside the target,
// flushes it to disk and renames it over the target, so a crash or a full disk mid-save keeps
// the previous save whole; a failed save is logged and reported, and the game goes on.
// A file that does not hold a readable record is never overwritten: it is moved aside under a
// name with the time ("gamedata.bin.damaged-20261223-051500"), logged, and the caller keeps its
// default record. No file at all is the first run: no error.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/FacebookData.h"
#include "catalogue/GameData.h"

namespace tb {

class SaveFiles {
 public:
  static constexpr std::string_view kGameDataFile = "gamedata.bin";
  static constexpr std::string_view kFacebookFile = "facebook.bin";
  // Suffix of the temporary file a save writes first.
  static constexpr std::string_view kTempSuffix = ".tmp";
  // Files larger than this cannot be a record: they are treated as damaged.
  static constexpr uintmax_t kMaxFileSize = 16u << 20;

  enum class Status { Loaded, Missing, Damaged };

  template <typename T>
  struct Load {
    Status status = Status::Missing;
    T record{};                      // the record read; a default one unless Loaded
    std::string message;             // why a file was refused
    std::filesystem::path moved_to;  // where a damaged file now is (empty if it stayed)
  };

  // Writes all of `bytes` to the open file `fd`; false on failure. Tests replace it to make a
  // save fail half-way.
  using WriteFunction = std::function<bool(int fd, std::span<const uint8_t> bytes)>;

  explicit SaveFiles(std::filesystem::path directory, WriteFunction write = {});

  const std::filesystem::path& Directory() const { return directory_; }

  Load<GameData> LoadGameData();
  Load<FacebookData> LoadFacebookData();
  // False (and logged) when the file could not be written; the previous file is then intact.
  bool SaveGameData(const GameData& record);
  bool SaveFacebookData(const FacebookData& record);

  // Replaces the file `name` in the directory with `bytes`, all or nothing.
  bool WriteAtomically(std::string_view name, std::span<const uint8_t> bytes);

 private:
  // Reads the file; Missing when it does not exist, Damaged (with a reason) when it cannot be
  // read.
  Status ReadFile(std::string_view name, std::vector<uint8_t>& bytes, std::string& message) const;
  // Moves a damaged file aside; returns the new path, or empty when it could not be moved (then
  // saves to that name are refused so that they cannot destroy it).
  std::filesystem::path SetAside(std::string_view name, const std::string& why);
  template <typename T, typename ReadFn>
  Load<T> LoadRecord(std::string_view name, ReadFn&& read);

  std::filesystem::path directory_;
  WriteFunction write_;
  std::vector<std::string> blocked_;  // damaged files that could not be moved aside
};

}  // namespace tb
