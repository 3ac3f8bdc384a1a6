#pragma once
// SaveFiles: the player record ("gamedata.bin") and the social record ("facebook.bin") in the
// data directory. The game root loads and saves through it.
//
// A save never leaves a half-written file: it writes a temporary file of its own beside the
// target (a new name, created exclusively, never through a symlink), flushes it to disk and
// renames it over the target, so a crash, a full disk or a second saver mid-save keeps a whole
// record; a failed save is logged and reported, and the game goes on.
// A file whose bytes do not hold a readable record is never overwritten: it is moved aside under
// a name with the time ("gamedata.bin.damaged-20261223-051500"), logged, and the caller keeps
// its default record. A file that cannot be read at all (permissions, an I/O error, a directory
// in its place) is not damaged: it stays where it is, and saves to it are refused for the run.
// No file at all is the first run: no error.
//
// While the game runs it holds a DirectoryLock on the data directory, so a second instance, or
// the save tool, finds it taken instead of saving beside it.

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/FacebookData.h"
#include "catalogue/GameData.h"

namespace tb {

class SaveFiles {
 public:
  static constexpr std::string_view kGameDataFile = "gamedata.bin";
  static constexpr std::string_view kFacebookFile = "facebook.bin";
  // A save's temporary file is "." + the file's name + kTempInfix + six random characters.
  static constexpr std::string_view kTempInfix = ".tmp-";
  // Files larger than this cannot be a record: they are treated as damaged.
  static constexpr uintmax_t kMaxFileSize = 16u << 20;

  // Unreadable: the file is there but could not be read; it is kept and not saved over.
  enum class Status { Loaded, Missing, Damaged, Unreadable };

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
  // Reads up to `size` bytes as ::read does. Tests replace it to make a read fail.
  using ReadFunction = std::function<ssize_t(int fd, void* buffer, size_t size)>;

  explicit SaveFiles(std::filesystem::path directory, WriteFunction write = {},
                     ReadFunction read = {});

  const std::filesystem::path& Directory() const { return directory_; }

  Load<GameData> LoadGameData();
  Load<FacebookData> LoadFacebookData();
  // False (and logged) when the file could not be written; the previous file is then intact.
  bool SaveGameData(const GameData& record);
  bool SaveFacebookData(const FacebookData& record);

  // Replaces the file `name` in the directory with `bytes`, all or nothing.
  bool WriteAtomically(std::string_view name, std::span<const uint8_t> bytes);

  // Deletes the temporary files that saves killed half-way left behind. Only for the holder of
  // the directory's lock: another saver's temporary file would go too.
  void RemoveStaleTemporaries();

 private:
  // Reads the file; Missing when it does not exist, Unreadable (with a reason) when it cannot
  // be read, Damaged when it is too large to be a record.
  Status ReadFile(std::string_view name, std::vector<uint8_t>& bytes, std::string& message) const;
  // Moves a damaged file aside; returns the new path, or empty when it could not be moved (then
  // saves to that name are refused so that they cannot destroy it).
  std::filesystem::path SetAside(std::string_view name, const std::string& why);
  template <typename T, typename ReadFn>
  Load<T> LoadRecord(std::string_view name, ReadFn&& read);

  std::filesystem::path directory_;
  WriteFunction write_;
  ReadFunction read_;
  // Files that must not be saved over this run: damaged ones that could not be moved aside,
  // and unreadable ones.
  std::vector<std::string> blocked_;
};

// An advisory lock (flock) on a directory, held as long as the object lives and released when
// the process ends, however it ends. The game holds it on its data directory for the whole run;
// the save tool holds it while it writes into one.
class DirectoryLock {
 public:
  enum class Result { Acquired, Busy, Failed };

  DirectoryLock() = default;
  DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  // Takes the lock on `directory` without waiting. Busy: someone else holds it. Failed: the
  // directory cannot be opened or locked (`error` says why).
  static Result Acquire(const std::filesystem::path& directory, DirectoryLock& out,
                        std::string* error = nullptr);

  bool held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace tb
