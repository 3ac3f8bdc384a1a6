/*
 * Downloads asset bundles over HTTP and keeps versioned ones on disk for later runs. Both request
 * forms return a shared request object at once, and the same two helpers complete it: Failed ends
 * it on a transport or status error, Finish checks the bytes and parses them. A versioned request
 * tries its disk file first and goes to the network only when that gives no bundle; the download
 * is written to disk after it has parsed. File names join a hash of the address with the version,
 * so the hash part also finds the older versions to delete.
 */
#include "engine/AssetBundleCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/AssetBundle.h"
#include "engine/Http.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The result becomes part of file names that outlive the process, so any change to how it is
// computed makes the copies already stored unreachable.
uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (char c : s) {
    // The cast keeps bytes above 0x7F from being sign-extended into the upper bits where char is
    // signed.
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Hex(uint64_t v) {
  // Sixteen digits and the terminator. Zero padding gives a fixed width: 255 becomes
  // 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string HexCrc(uint32_t v) {
  char buf[11];
  std::snprintf(buf, sizeof buf, "0x%08x", v);
  return buf;
}

// Returns nothing for a missing, oversized or partly read file, which the caller treats as a cache
// miss. The size is checked before the buffer is allocated.
std::optional<std::string> ReadFile(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (ec || size > AssetBundleCache::kMaxBundleBytes) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (!in) return std::nullopt;
  return bytes;
}

// A network or HTTP error ends `req` with its kind and text; true when it did.
bool Failed(AssetBundleRequest& req, const HttpResponse& resp) {
  if (resp.networkError) {
    req.isNetworkError = true;
    req.error = resp.error;
  } else if (resp.httpError()) {
    req.isHttpError = true;
    req.error = "HTTP/1.1 " + std::to_string(resp.status);
  } else {
    return false;
  }
  req.done = true;
  return true;
}

// Ends the request with either a bundle or an error text. The CRC covers the raw bytes and is
// compared before parsing; without an expected value that check is skipped.
void Finish(AssetBundleRequest& req, const std::string& bytes, std::optional<uint32_t> crc) {
  if (crc && Crc32(bytes) != *crc) {
    req.error = "CRC mismatch: the bundle's CRC-32 is " + HexCrc(Crc32(bytes)) + ", expected " +
                HexCrc(*crc);
    req.done = true;
    return;
  }
  std::string why;
  req.bundle = AssetBundle::Read(bytes, &why);
  if (!req.bundle) req.error = "the bundle cannot be read: " + why;
  req.done = true;
}

}  // namespace

AssetBundleCache::AssetBundleCache(fs::path directory) : dir_(std::move(directory)) {}

fs::path AssetBundleCache::DefaultDirectory() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative value is passed over, since the cache would then move with the working directory.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "tollivar-bingo" / "bundles";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".cache" / "tollivar-bingo" / "bundles";
  return fs::temp_directory_path() / "tollivar-bingo-bundles";
}

fs::path AssetBundleCache::FileFor(const std::string& url, uint32_t version) const {
  return dir_ / (Hex(Fnv1a(url)) + "-v" + std::to_string(version) + ".bundle");
}

std::shared_ptr<AssetBundleRequest> AssetBundleCache::GetAssetBundle(const std::string& url) {
  auto req = std::make_shared<AssetBundleRequest>();
  req->url = url;
  HttpRequest r;
  r.url = url;
  r.connectTimeoutSeconds = kConnectTimeout;
  r.totalTimeoutSeconds = kTotalTimeout;
  r.maxBodyBytes = kMaxBundleBytes;
  // The lambda shares ownership of the request, so the caller may drop its pointer before the
  // answer arrives.
  Http::Send(std::move(r), [req](const HttpResponse& resp) {
    if (Failed(*req, resp)) return;
    Finish(*req, resp.body, std::nullopt);
  });
  return req;
}

std::shared_ptr<AssetBundleRequest> AssetBundleCache::GetAssetBundle(const std::string& url,
                                                                     uint32_t version,
                                                                     uint32_t crc) {
  const fs::path file = FileFor(url, version);
  // A hit is complete on return: done is already true and no HTTP request is sent.
  if (auto bytes = ReadFile(file)) {
    auto req = std::make_shared<AssetBundleRequest>();
    req->url = url;
    Finish(*req, *bytes, crc);
    if (req->bundle) {
      req->fromCache = true;
      return req;
    }
    // A damaged copy is dropped and fetched again.
    Log::Warning("Bundle cache: the stored copy of " + std::string(Http::WithoutQuery(url)) +
                 " is damaged (" + req->error + "); downloading it again");
    std::error_code ec;
    fs::remove(file, ec);
  }
  auto req = std::make_shared<AssetBundleRequest>();
  req->url = url;
  HttpRequest r;
  r.url = url;
  r.connectTimeoutSeconds = kConnectTimeout;
  r.totalTimeoutSeconds = kTotalTimeout;
  r.maxBodyBytes = kMaxBundleBytes;
  // The completion holds no pointer to the cache, which may be replaced meanwhile.
  const fs::path dir = dir_;
  Http::Send(std::move(r), [dir, req, url, version, crc](const HttpResponse& resp) {
    if (Failed(*req, resp)) return;
    Finish(*req, resp.body, crc);
    if (req->bundle) AssetBundleCache(dir).Store(url, version, resp.body);
  });
  return req;
}

void AssetBundleCache::Store(const std::string& url, uint32_t version, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  const fs::path target = FileFor(url, version);
  // mkstemp overwrites the X characters in place, so tmpl then holds the real name. The file sits
  // beside its target because a rename is atomic only within one filesystem.
  std::string tmpl = (dir_ / ".download-XXXXXX").string();
  const int fd = ec ? -1 : ::mkstemp(tmpl.data());
  if (fd < 0) {
    Log::Warning("Bundle cache: cannot write to " + dir_.string() +
                 "; the bundle is used for this run only");
    return;
  }
  size_t off = 0;
  bool ok = true;
  // write may accept fewer bytes than asked, so the loop continues from the offset reached.
  while (off < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n <= 0) {
      ok = false;
      break;
    }
    off += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that after a crash the final name does not refer to data that
  // never reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    fs::rename(tmpl, target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmpl, ec);
    Log::Warning("Bundle cache: cannot write to " + dir_.string() +
                 "; the bundle is used for this run only");
    return;
  }
  // Other versions of the same address are stale now.
  const std::string prefix = Hex(Fnv1a(url)) + "-v";
  // Reached only after a successful rename; a failed write leaves the older versions in place.
  for (const auto& e : fs::directory_iterator(dir_, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix) && e.path() != target) fs::remove(e.path(), ec);
  }
}

}  // namespace engine
