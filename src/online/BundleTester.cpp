/*
 * Runs one bundle through configuration, download, lookup and instantiation as a single sequence.
 */
#include "online/BundleTester.h"

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "online/BundleConfig.h"
#include "online/BundleService.h"

namespace tb {

void BundleTester::Start() { StartCoroutine(Run()); }

engine::Coroutine BundleTester::Run() {
  engine::Log::Info("BundleTester.Start");
  // Set before the download because the address is built from these settings inside it.
  BundleConfig::REMOTE_ROOT = RootPath;
  BundleConfig::FORCE_EDITOR_REMOTE = EditorRemote;
  co_await BundleService::GetAssentBundle(BundleName, false);
  if (auto bundle = BundleService::GetCache(BundleName)) {
    if (auto prefab = bundle->LoadAsset(PrefabName)) {
      prefab.Instantiate();
      co_return;
    }
  }
  // Reached when either the bundle or the prefab is missing.
  engine::Log::Error("BundleTester.LoadError");
}

}  // namespace tb
