// tollivar-save: inspect and write the game's save files.
//   tollivar-save dump FILE        print gamedata.bin or facebook.bin as JSON
//   tollivar-save write JSON OUT   write the record in the JSON file (or "-" for stdin) to OUT
// Exit codes: 0 done, 1 a damaged file, bad JSON or a failed write, 2 usage.
// It takes the game's limits: it reads no more than a save file can hold, and it never writes
// a file that the game would refuse and move aside.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"
#include "root/SaveFiles.h"

namespace {

constexpr const char* kUsage =
    "usage: tollivar-save dump FILE\n"
    "       tollivar-save write JSON OUT   (JSON may be - for standard input)\n";

// A record's JSON is larger than its file (dates as text), but not by this much.
constexpr size_t kMaxJsonSize = 4 * static_cast<size_t>(tb::SaveFiles::kMaxFileSize);

// Reads all of `path` ("-": standard input), or fails with a message once it passes `limit`
// (the input may be endless, as /dev/zero).
bool ReadAll(const std::string& path, size_t limit, std::string& out, std::string& error) {
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  out.clear();
  char buffer[64 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > limit) {
      error = path + " is larger than " + std::to_string(limit >> 20) +
              " MiB, more than the game reads";
      ok = false;
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  return ok;
}

int Dump(const std::string& path) {
  std::string bytes, error;
  if (!ReadAll(path, tb::SaveFiles::kMaxFileSize, bytes, error)) {
    std::cerr << "tollivar-save: " << error << "\n";
    return 1;
  }
  auto record = tb::NrbfGameData::ReadAny(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!record) {
    std::cerr << "tollivar-save: " << path << ": " << record.error() << "\n";
    return 1;
  }
  const auto json =
      std::visit([](const auto& r) { return tb::GameDataJson::ToFullJson(r); }, record.value());
  std::cout << json.dump(2) << "\n";
  return 0;
}

int Write(const std::string& json_path, const std::string& out_path) {
  std::string text, error;
  if (!ReadAll(json_path, kMaxJsonSize, text, error)) {
    std::cerr << "tollivar-save: " << error << "\n";
    return 1;
  }
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    std::cerr << "tollivar-save: " << json_path << ": not valid JSON\n";
    return 1;
  }
  auto record = tb::GameDataJson::FromFullJson(json);
  if (!record) {
    std::cerr << "tollivar-save: " << json_path << ": " << record.error() << "\n";
    return 1;
  }
  const auto bytes =
      std::visit([](const auto& r) { return tb::NrbfGameData::Write(r); }, record.value());
  // What the game would move aside is not written at all.
  if (bytes.size() > tb::SaveFiles::kMaxFileSize) {
    std::cerr << "tollivar-save: " << json_path << ": the record needs " << (bytes.size() >> 20)
              << " MiB, more than the " << (tb::SaveFiles::kMaxFileSize >> 20)
              << " MiB the game reads; nothing written\n";
    return 1;
  }
  if (auto check = tb::NrbfGameData::ReadAny(bytes); !check) {
    std::cerr << "tollivar-save: " << json_path << ": the game would not read the result ("
              << check.error() << "); nothing written\n";
    return 1;
  }
  std::filesystem::path out(out_path);
  if (out.filename().empty() || out.filename() == "." || out.filename() == "..") {
    std::cerr << "tollivar-save: " << out_path << " is not a file name\n";
    return 2;
  }
  // All or nothing, like the game's own saves, and never beside a running game: it would save
  // its own record over this one (or this one's over its). The lock is held while writing.
  const std::filesystem::path dir =
      out.has_parent_path() ? out.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  tb::DirectoryLock lock;
  std::string why;
  switch (tb::DirectoryLock::Acquire(dir, lock, &why)) {
    case tb::DirectoryLock::Result::Acquired:
      break;
    case tb::DirectoryLock::Result::Busy:
      std::cerr << "tollivar-save: " << dir.string()
                << " is in use by a running game; close it first (nothing written)\n";
      return 1;
    case tb::DirectoryLock::Result::Failed:
      std::cerr << "tollivar-save: " << why << " (nothing written)\n";
      return 1;
  }
  tb::SaveFiles files(dir);
  if (!files.WriteAtomically(out.filename().string(), bytes)) {
    std::cerr << "tollivar-save: cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Diagnostics go to stderr, never into the JSON on stdout.
  engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
    if (level != engine::LogLevel::Info) std::cerr << "tollivar-save: " << line << "\n";
  });
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 3 && args[0] == "write") return Write(args[1], args[2]);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
