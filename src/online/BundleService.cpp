/*
 * Fetches bundles by name and shares them through one static map. GetAssentBundle waits for the
 * engine's cache to be ready, works out the address, requests the bundle and stores it on success.
 * It returns no result itself, so callers await it and then look the name up with GetCache, where
 * null means the load failed.
 */
#include "online/BundleService.h"

#include "engine/AssetBundle.h"
#include "engine/AssetBundleCache.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "online/BundleConfig.h"
#include "online/BundlePaths.h"

namespace tb {

using engine::Log;

std::map<std::string, std::shared_ptr<engine::AssetBundle>>& BundleService::Bundles() {
  static std::map<std::string, std::shared_ptr<engine::AssetBundle>> bundles;
  return bundles;
}

bool BundleService::HasCache(const std::string& bundleName) {
  return Bundles().contains(bundleName);
}

std::shared_ptr<engine::AssetBundle> BundleService::GetCache(const std::string& bundleName) {
  auto it = Bundles().find(bundleName);
  return it == Bundles().end() ? nullptr : it->second;
}

engine::Coroutine BundleService::GetAssentBundle(std::string bundleName, bool) {
  Log::Info("BundleService.GetAssentBundle");
  // A bundle already held ends the sequence without a request.
  if (HasCache(bundleName)) co_return;
  while (!engine::Engine::Current().bundleCache().ready()) co_await engine::NextFrame();
  const RuntimePlatform platform = BundleConfig::CurrentPlatform();
  const std::string address = BundlePaths::RuntimePath(platform, bundleName);
  const uint32_t version = BundleConfig::Version(platform);
  const uint32_t crc = BundleConfig::Hash(platform);
  auto& cache = engine::Engine::Current().bundleCache();
  // Version and checksum are passed only when both are non-zero; if either is 0, the request goes
  // by address alone.
  auto request = version != 0 && crc != 0 ? cache.GetAssetBundle(address, version, crc)
                                          : cache.GetAssetBundle(address);
  Log::Info("BundleService " + address);
  while (!request->done) co_await engine::NextFrame();
  if (!request->bundle) {
    Log::Error("BundleService Error : " + request->error);
    Log::Error(std::string("BundleService isNetworkError : ") +
               (request->isNetworkError ? "True" : "False"));
    Log::Error(std::string("BundleService isHttpError : ") +
               (request->isHttpError ? "True" : "False"));
    co_return;
  }
  Log::Warning("BundleService Success");
  // emplace keeps an existing entry, and another sequence may have stored this name during the
  // waits, so the old one is removed first.
  Bundles().erase(bundleName);
  Bundles().emplace(bundleName, request->bundle);
}

}  // namespace tb
