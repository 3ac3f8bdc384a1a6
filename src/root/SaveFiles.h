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
// The game saves in the background: the record is encoded at once, and a writer thread does the
// write, the flush to disk and the rename, so a frame never waits for the disk. A newer save of a
// file replaces an older one still waiting (it holds everything the older one did). The writer
// gathers the saves of a short while (kGatherTime) into one write: the end of a round saves the
// record a few dozen times within a second, each write is two flushes to disk. Loads, Flush()
// and the destructor write what is waiting at once and wait for it, so what the game saved is
// what it reads back and a save is never dropped on the way out.
//
// While the game runs it holds a DirectoryLock on the data directory, so a second instance, or
// the save tool, finds it taken instead of saving beside it.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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
  // How long a background save waits for newer ones before it is written.
  static constexpr std::chrono::milliseconds kGatherTime{100};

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
  // Waits for the background saves.
  ~SaveFiles();
  SaveFiles(const SaveFiles&) = delete;
  SaveFiles& operator=(const SaveFiles&) = delete;

  const std::filesystem::path& Directory() const { return directory_; }

  Load<GameData> LoadGameData();
  Load<FacebookData> LoadFacebookData();
  // False (and logged) when the file could not be written; the previous file is then intact.
  bool SaveGameData(const GameData& record);
  bool SaveFacebookData(const FacebookData& record);
  // Hands the save to the writer thread and returns at once. False (and logged) only when the
  // file must not be saved over this run; a write that fails later is logged by Flush() or the
  // next save, and leaves the previous file intact.
  bool SaveGameDataInBackground(const GameData& record);
  // Waits until every save handed over so far is on disk or has failed (and logs the failures).
  // True when all of them were written.
  bool Flush();
  // Tests set a longer wait to see which saves went to disk together.
  void SetGatherTime(std::chrono::steady_clock::duration wait);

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

  // The write, flush and rename of WriteAtomically, with no checks and no log; the reason of a
  // failure goes to `error`. Runs on the writer thread too.
  bool WriteFile(const std::string& file, std::span<const uint8_t> bytes, std::string& error);
  bool Blocked(const std::string& file) const;
  void WriterLoop();

  std::filesystem::path directory_;
  WriteFunction write_;
  ReadFunction read_;
  // Files that must not be saved over this run: damaged ones that could not be moved aside,
  // and unreadable ones. Main thread only.
  std::vector<std::string> blocked_;

  // Background saves: the newest record of each file not yet taken by the writer (a copy, which
  // the writer encodes: the copy costs the frame far less than the encoding), the failures not
  // yet logged, and whether the writer is busy with one.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, GameData> queued_;
  std::vector<std::string> failures_;
  bool writing_ = false;
  bool stopping_ = false;
  int flushing_ = 0;  // callers waiting in Flush(): write what is queued now
  std::chrono::steady_clock::duration gather_ = kGatherTime;
  std::chrono::steady_clock::time_point firstQueued_;  // when the queue last became non-empty
  std::thread writer_;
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
