#pragma once
// BundlePaths: the download address of a bundle for a platform.

#include <filesystem>
#include <string>
#include <string_view>

#include "online/BundleConfig.h"

namespace tb {

struct BundlePaths {
  // The platform folder: "osx", "ios", "android", "webgl", and "windows" for every other
  // platform (Linux included).
  static std::string SubPath(RuntimePlatform target);
  static std::string EDITOR_BUNDLE_PATH(RuntimePlatform target);
  static std::string EDITOR_BUNDLE_PATH(RuntimePlatform target, std::string_view bundleName);
  static std::string RuntimePath(RuntimePlatform platform, std::string_view bundleName);
  static std::string RuntimeRemotePath(RuntimePlatform platform, std::string_view bundleName);
  static std::string RuntimeEditorPath(RuntimePlatform platform, std::string_view bundleName);
  // Every directory separator becomes "/", then the whole text is lower-cased.
  static std::string FixPath(std::string_view path);
  // The file's name behind its enclosing directories up to and including the first one named
  // "assets" (any case), or up to the file system root.
  static std::string ToAssetPath(const std::filesystem::path& file);
  // a + b with one separator between them.
  static std::string Join(std::string_view a, std::string_view b);
};

}  // namespace tb
