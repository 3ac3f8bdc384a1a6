#pragma once
// BundleService: downloads a bundle through the engine's bundle cache and keeps the loaded
// bundle in memory for the rest of the run, by name. A failed download leaves the name absent
// and is not retried.

#include <map>
#include <memory>
#include <string>

#include "engine/Coroutine.h"

namespace engine {
class AssetBundle;
}

namespace tb {

class BundleService {
 public:
  static std::map<std::string, std::shared_ptr<engine::AssetBundle>>& Bundles();
  static bool HasCache(const std::string& bundleName);
  static std::shared_ptr<engine::AssetBundle> GetCache(const std::string& bundleName);
  // The download as a timed sequence (start it on the root, or await it).
  static engine::Coroutine GetAssentBundle(std::string bundleName, bool forceRemote);
};

}  // namespace tb
