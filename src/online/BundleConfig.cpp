/*
 * Picks the platform at compile time and looks up its bundle version and checksum.
 */
#include "online/BundleConfig.h"

namespace tb {

RuntimePlatform BundleConfig::CurrentPlatform() {
#if defined(__EMSCRIPTEN__)
  return RuntimePlatform::WebGLPlayer;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

void BundleConfig::SetBuildCrc(uint32_t crc) {
  for (auto& [platform, value] : BUNDLE_HASHES) value = crc;
}

uint32_t BundleConfig::Version(RuntimePlatform p) {
  auto it = BUNDLE_VERSIONS.find(p);
  // Uses find because operator[] would insert an entry; OSXPlayer is not listed, so it gets 0 even
  // after SetBuildCrc.
  return it == BUNDLE_VERSIONS.end() ? 0 : it->second;
}

uint32_t BundleConfig::Hash(RuntimePlatform p) {
  auto it = BUNDLE_HASHES.find(p);
  return it == BUNDLE_HASHES.end() ? 0 : it->second;
}

}  // namespace tb
