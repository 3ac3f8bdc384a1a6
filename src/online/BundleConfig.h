#pragma once
// BundleConfig: where the downloadable bundles live and which version and CRC-32 each platform's
// build of them has. The game root sets REMOTE_ROOT at start-up; the app applies the CRC the
// content build wrote (tools/bundlepack) with SetBuildCrc.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tb {

enum class RuntimePlatform {
  OSXEditor,
  OSXPlayer,
  WindowsPlayer,
  WindowsEditor,
  IPhonePlayer,
  Android,
  LinuxPlayer,
  LinuxEditor,
  WebGLPlayer,
};

struct BundleConfig {
  static inline std::string REMOTE_ROOT;
  static inline bool FORCE_EDITOR_REMOTE = false;
  static inline std::map<RuntimePlatform, uint32_t> BUNDLE_VERSIONS = {
      {RuntimePlatform::Android, 2},       {RuntimePlatform::IPhonePlayer, 1},
      {RuntimePlatform::WindowsEditor, 1}, {RuntimePlatform::WindowsPlayer, 1},
      {RuntimePlatform::WebGLPlayer, 2},   {RuntimePlatform::LinuxPlayer, 1},
  };
  // 0 until the build's values are applied: such a platform downloads without the disk cache.
  static inline std::map<RuntimePlatform, uint32_t> BUNDLE_HASHES = {
      {RuntimePlatform::Android, 0},       {RuntimePlatform::IPhonePlayer, 0},
      {RuntimePlatform::WindowsEditor, 0}, {RuntimePlatform::WindowsPlayer, 0},
      {RuntimePlatform::WebGLPlayer, 0},   {RuntimePlatform::LinuxPlayer, 0},
  };

  // The platform this build runs on.
  static RuntimePlatform CurrentPlatform();
  // Whether this run is the development editor (never, in this game).
  static bool IsEditor() { return false; }
  // Every platform's entry takes `crc` (the content build packs one bundle for all of them).
  static void SetBuildCrc(uint32_t crc);
  static uint32_t Version(RuntimePlatform p);
  static uint32_t Hash(RuntimePlatform p);
};

}  // namespace tb
