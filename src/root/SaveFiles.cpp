/*
 * Reads and replaces the two record files, and locks the directory they live in. Direct saves and
 * background saves meet in WriteFile: the first run on the caller's thread, the second pass a copy
 * of the record through queued_ to WriterLoop. mutex_ guards the queue, the failure list and the
 * flags, and the one condition variable wakes both the writer and the callers waiting in Flush. A
 * load flushes, reads the bytes and decodes them, and moves the file aside if that fails. Names a
 * load puts in blocked_ are refused by later saves, so loading has to come before the first save
 * for that protection to work.
 */
#include "root/SaveFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// The default WriteFunction. One write may take only part of the data: if 60 of 100 bytes are
// accepted, the next round offers the remaining 40 from offset 60. A result of 0 counts as
// failure, so the loop cannot spin without progress.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Closes a descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    // Cleared whatever close returned, so the destructor cannot close the same number again after
    // another thread has been given it for a new file.
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

// Has to be called straight after the failing call, before another one changes errno.
std::string ErrnoText() { return std::strerror(errno); }

// "YYYYMMDD-HHMMSS" in UTC.
std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

ssize_t ReadSome(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }

}  // namespace

SaveFiles::SaveFiles(std::filesystem::path directory, WriteFunction write, ReadFunction read)
    : directory_(std::move(directory)),
      write_(write ? std::move(write) : WriteFunction(WriteAll)),
      read_(read ? std::move(read) : ReadFunction(ReadSome)) {}

SaveFiles::~SaveFiles() {
  // Empties the queue without waiting out the gather time and logs failures that nobody has seen
  // yet.
  Flush();
  if (writer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex, so the writer cannot miss it between testing its condition and going
      // to sleep. The lock is dropped before join, because the writer needs it to leave its loop.
      stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
}

bool SaveFiles::SaveGameDataInBackground(const GameData& record) {
  const std::string file(kGameDataFile);
  if (Blocked(file)) {
    engine::Log::Error("Not saving " + file + ": an older save there could not be read");
    return false;
  }
  // Copied before the lock is taken, which keeps the locked stretch short. The caller may change
  // its record as soon as this returns.
  GameData copy = record;
  std::vector<std::string> failures;
  {
    std::lock_guard lock(mutex_);
    // Only the first save in an empty queue starts the gather time; later ones do not extend it.
    // With 100 ms, saves at 0, 40 and 90 ms become one write at about 100 ms, holding the record
    // of the last.
    if (queued_.empty()) firstQueued_ = std::chrono::steady_clock::now();
    queued_.insert_or_assign(file, std::move(copy));
    // Failures of earlier writes are taken out here and logged after the lock is released, each
    // one once.
    failures.swap(failures_);
    // The writer thread starts with the first background save, so an object that only loads never
    // has one.
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  }
  changed_.notify_all();
  for (const auto& f : failures) engine::Log::Error(f);
  return true;
}

bool SaveFiles::Flush() {
  std::vector<std::string> failures;
  {
    std::unique_lock lock(mutex_);
    // Tells the writer to stop gathering. It is a count, so one caller leaving does not cancel the
    // hurry for another.
    ++flushing_;
    changed_.notify_all();
    // Both conditions are needed: the writer takes a save out of the queue before writing it, so
    // an empty queue alone does not mean the data is on disk.
    changed_.wait(lock, [this] { return queued_.empty() && !writing_; });
    --flushing_;
    failures.swap(failures_);
  }
  for (const auto& f : failures) engine::Log::Error(f);
  return failures.empty();
}

void SaveFiles::SetGatherTime(std::chrono::steady_clock::duration wait) {
  // The writer thread reads gather_ too. A gathering wait already under way keeps its old
  // deadline.
  std::lock_guard lock(mutex_);
  gather_ = wait;
}

void SaveFiles::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    // Reached only with an empty queue, so a stop request never drops a save that is still
    // waiting.
    if (queued_.empty()) return;  // stopping, nothing left
    // Gathers newer saves until the deadline, counted from the first one queued. A flush or a stop
    // ends the wait early.
    changed_.wait_until(lock, firstQueued_ + gather_,
                        [this] { return stopping_ || flushing_ > 0 || queued_.empty(); });
    if (queued_.empty()) continue;
    auto next = queued_.extract(queued_.begin());
    // Set under the same lock that took the entry out, so Flush cannot see an empty queue and an
    // idle writer in between. The mutex is then released for the slow part, and a newer save of
    // the same file can queue up meanwhile.
    writing_ = true;
    lock.unlock();
    std::string error;
    // Calls WriteFile directly: WriteAtomically would call Flush, which would wait for this very
    // thread, and it reads blocked_, which belongs to the main thread.
    const bool ok = WriteFile(next.key(), NrbfGameData::Write(next.mapped()), error);
    lock.lock();
    writing_ = false;
    if (!ok) failures_.push_back("Saving " + next.key() + " failed: " + error);
    changed_.notify_all();
  }
}

bool SaveFiles::Blocked(const std::string& file) const {
  return std::find(blocked_.begin(), blocked_.end(), file) != blocked_.end();
}

SaveFiles::Status SaveFiles::ReadFile(std::string_view name, std::vector<uint8_t>& bytes,
                                      std::string& message) const {
  const fs::path path = directory_ / name;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    // A missing file may also be reported as an error code, so that one code falls through to
    // Missing. Other errors leave open whether a record is there, which makes the file Unreadable.
    if (ec && ec != std::errc::no_such_file_or_directory) {
      message = "cannot look at the file: " + ec.message();
      return Status::Unreadable;
    }
    return Status::Missing;
  }
  // Checked before opening, since opening something like a named pipe for reading could block
  // until a writer appears.
  if (!fs::is_regular_file(status)) {
    message = "not a regular file";
    return Status::Unreadable;
  }
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    message = "cannot open the file: " + ErrnoText();
    return Status::Unreadable;
  }
  bytes.clear();
  uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read_(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      message = "cannot read the file: " + ErrnoText();
      return Status::Unreadable;
    }
    if (n == 0) break;
    // Tested before the bytes are added, so memory stays bounded. A file of exactly 16 MiB passes;
    // one byte more makes it Damaged, and LoadRecord then moves it aside.
    if (bytes.size() + static_cast<size_t>(n) > kMaxFileSize) {
      message = "the file is too large to be a save";
      return Status::Damaged;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  // Loaded means here only that the bytes were read, even if there are none; whether they hold a
  // record is decided in LoadRecord.
  return Status::Loaded;
}

fs::path SaveFiles::SetAside(std::string_view name, const std::string& why) {
  const fs::path from = directory_ / name;
  const std::string base = std::string(name) + ".damaged-" + TimeStamp();
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path to = directory_ / (attempt == 0 ? base : base + "-" + std::to_string(attempt));
    // A rename would silently replace an existing file, so taken names are skipped. A second
    // damaged file within the same second gets the suffix "-1", and the last name tried ends in
    // "-99".
    if (fs::exists(to, ec)) continue;
    fs::rename(from, to, ec);
    if (!ec) {
      engine::Log::Error(std::string(name) + " holds no readable record (" + why + "); kept as " +
                         to.filename().string() + ", starting from a new record");
      return to;
    }
    // A failed rename is not repeated under another name; the file stays and its name is blocked
    // below.
    break;
  }
  engine::Log::Error(std::string(name) + " holds no readable record (" + why +
                     ") and could not be moved aside" + (ec ? " (" + ec.message() + ")" : "") +
                     "; it will not be overwritten");
  if (std::find(blocked_.begin(), blocked_.end(), name) == blocked_.end()) {
    blocked_.emplace_back(name);
  }
  return {};
}

template <typename T, typename ReadFn>
SaveFiles::Load<T> SaveFiles::LoadRecord(std::string_view name, ReadFn&& read) {
  Flush();  // read what was saved, not what was on disk before it
  Load<T> result;
  std::vector<uint8_t> bytes;
  result.status = ReadFile(name, bytes, result.message);
  if (result.status == Status::Missing) return result;
  if (result.status == Status::Unreadable) {
    // Nothing says the record in it is lost: leave it for the player to put right.
    engine::Log::Error(std::string(name) + " cannot be read (" + result.message +
                       "); it is left as it is and this run does not save over it");
    if (std::find(blocked_.begin(), blocked_.end(), name) == blocked_.end()) {
      blocked_.emplace_back(name);
    }
    return result;
  }
  // An oversized file arrives here already Damaged and skips decoding. Bytes that do not decode
  // become Damaged below, so both cases end in SetAside with a reason, and the record stays a
  // default one.
  if (result.status == Status::Loaded) {
    auto record = read(std::span<const uint8_t>(bytes));
    if (record) {
      result.record = std::move(record).value();
      return result;
    }
    result.status = Status::Damaged;
    result.message = record.error();
  }
  result.moved_to = SetAside(name, result.message);
  return result;
}

SaveFiles::Load<GameData> SaveFiles::LoadGameData() {
  return LoadRecord<GameData>(
      kGameDataFile, [](std::span<const uint8_t> b) { return NrbfGameData::ReadGameData(b); });
}

SaveFiles::Load<FacebookData> SaveFiles::LoadFacebookData() {
  return LoadRecord<FacebookData>(
      kFacebookFile, [](std::span<const uint8_t> b) { return NrbfGameData::ReadFacebookData(b); });
}

bool SaveFiles::SaveGameData(const GameData& record) {
  return WriteAtomically(kGameDataFile, NrbfGameData::Write(record));
}

bool SaveFiles::SaveFacebookData(const FacebookData& record) {
  return WriteAtomically(kFacebookFile, NrbfGameData::Write(record));
}

// Must not be called on the writer thread, because the Flush inside waits for that thread to
// finish.
bool SaveFiles::WriteAtomically(std::string_view name, std::span<const uint8_t> bytes) {
  const std::string file(name);
  if (Blocked(file)) {
    engine::Log::Error("Not saving " + file + ": an older save there could not be read");
    return false;
  }
  // A background save of the same file handed over earlier must not land after this one.
  Flush();
  std::string error;
  if (WriteFile(file, bytes, error)) return true;
  engine::Log::Error("Saving " + file + " failed: " + error);
  return false;
}

bool SaveFiles::WriteFile(const std::string& file, std::span<const uint8_t> bytes,
                          std::string& error) {
  // The temporary file is made in the same directory as the target, which keeps the rename within
  // one file system, where it replaces the target in one step.
  const fs::path target = directory_ / file;
  std::error_code ec;
  fs::create_directories(directory_, ec);
  if (ec) {
    error = "cannot create " + directory_.string() + ": " + ec.message();
    return false;
  }

  // A name of its own, created exclusively (O_EXCL, so never through a symlink): a second saver
  // writes its own file, and whichever rename comes last wins with a whole record.
  std::string temp_name = (directory_ / ("." + file + std::string(kTempInfix) + "XXXXXX")).string();
  // mkostemp fills in the six X characters in place, so temp_name holds the real name only after
  // this call. It creates the file for its owner alone, hence the fchmod below.
  FileDescriptor fd(::mkostemp(temp_name.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot create a temporary file: " + ErrnoText();
    return false;
  }
  const fs::path temp(temp_name);
  // Removes the temporary file on each failure after its creation. Callers build the message
  // first, so the removal cannot change the errno it reports.
  auto fail = [&](const std::string& what) {
    error = what;
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  };
  ::fchmod(fd.get(), 0644);  // as an ordinary created file
  if (!write_(fd.get(), bytes)) return fail("write error: " + ErrnoText());
  // Has to come before the rename: otherwise a crash could leave the target's name on a file whose
  // contents never reached the disk.
  if (::fsync(fd.get()) != 0) return fail("cannot flush to disk: " + ErrnoText());
  // Closed by hand rather than by the destructor, because close can still report a write error and
  // the old file must then stay.
  if (!fd.Close()) return fail("close error: " + ErrnoText());
  fs::rename(temp, target, ec);
  if (ec) return fail("cannot replace the old file: " + ec.message());
  // Make the rename itself durable.
  FileDescriptor dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result is not checked, as the target already holds the new record by now.
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

void SaveFiles::RemoveStaleTemporaries() {
  std::error_code ec;
  // If the directory cannot be opened, the error code leaves the iterator at its end and the loop
  // does nothing.
  for (const auto& entry : fs::directory_iterator(directory_, ec)) {
    const std::string n = entry.path().filename().string();
    bool stale = false;
    for (std::string_view file : {kGameDataFile, kFacebookFile}) {
      const std::string prefix = "." + std::string(file) + std::string(kTempInfix);
      // Older versions wrote one shared "gamedata.bin.tmp".
      stale = stale || n.rfind(prefix, 0) == 0 || n == std::string(file) + ".tmp";
    }
    if (!stale) continue;
    std::error_code ignored;
    // Directories are skipped explicitly, since remove would also delete an empty one.
    if (!entry.is_directory(ignored) && fs::remove(entry.path(), ignored)) {
      engine::Log::Info("Removed " + n + ", left by an unfinished save");
    }
  }
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is given up first, or its descriptor would leak. The self-check keeps
    // an object assigned to itself from losing its lock.
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DirectoryLock::~DirectoryLock() { Release(); }

void DirectoryLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

DirectoryLock::Result DirectoryLock::Acquire(const fs::path& directory, DirectoryLock& out,
                                             std::string* error) {
  // A lock already in `out` is given up even if the new attempt fails. If it were kept, locking
  // the same directory again through a new descriptor would report Busy against ourselves.
  out.Release();
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + directory.string() + ": " + ErrnoText();
    return Result::Failed;
  }
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // Taken from errno at once, because building the message and closing the descriptor may change
    // it.
    const bool busy = errno == EWOULDBLOCK;
    if (error)
      *error = busy ? directory.string() + " is in use"
                    : "cannot lock " + directory.string() + ": " + ErrnoText();
    ::close(fd);
    return busy ? Result::Busy : Result::Failed;
  }
  out.fd_ = fd;
  return Result::Acquired;
}

}  // namespace tb
