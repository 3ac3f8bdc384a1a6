#pragma once
// AssetBundleCache: downloads bundle files and keeps them on disk between runs, keyed by address
// and version (under $XDG_CACHE_HOME/tollivar-bingo/bundles, else ~/.cache/tollivar-bingo/bundles).
//
//   auto req = Engine::Current().bundleCache().GetAssetBundle(url, version, crc);
//   while (!req->done) co_await NextFrame();
//   if (req->bundle) ...                      // else req->error, isNetworkError, isHttpError
//
// A cached request (version and CRC given) loads a stored copy of that version when there is one
// whose CRC is right; otherwise it downloads, rejects a file whose CRC-32 differs, and stores the
// accepted file atomically (temporary file, then rename), dropping the address's other versions.
// A half-written or rejected download is never kept, and a file that cannot be read as a bundle
// is never loaded. A cache directory that cannot be written only costs the caching: the bundle
// still loads for this run (with a warning). A plain request never touches the disk.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class AssetBundle;

struct AssetBundleRequest {
  std::string url;
  bool done = false;
  std::shared_ptr<AssetBundle> bundle;  // set on success
  std::string error;
  bool isNetworkError = false;
  bool isHttpError = false;
  bool fromCache = false;  // loaded from the disk copy
};

class AssetBundleCache {
 public:
  static constexpr std::size_t kMaxBundleBytes = 64u << 20;
  static constexpr double kConnectTimeout = 10.0;
  static constexpr double kTotalTimeout = 120.0;

  explicit AssetBundleCache(std::filesystem::path directory);
  // The XDG cache location (not created).
  static std::filesystem::path DefaultDirectory();

  // The cache can take requests (the engine's is at once).
  bool ready() const { return true; }
  const std::filesystem::path& directory() const { return dir_; }

  std::shared_ptr<AssetBundleRequest> GetAssetBundle(const std::string& url, uint32_t version,
                                                     uint32_t crc);
  std::shared_ptr<AssetBundleRequest> GetAssetBundle(const std::string& url);

  // Where (url, version) is kept.
  std::filesystem::path FileFor(const std::string& url, uint32_t version) const;

 private:
  void Store(const std::string& url, uint32_t version, const std::string& bytes);

  std::filesystem::path dir_;
};

}  // namespace engine
