/*
 * Builds bundle addresses by joining a root, a platform folder and a bundle name, then normalising
 * the result. RuntimePath is the entry that chooses between the remote root and a folder under the
 * working directory.
 */
#include "online/BundlePaths.h"

#include <algorithm>
#include <cctype>

namespace tb {

std::string BundlePaths::SubPath(RuntimePlatform target) {
  switch (target) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
      return "osx";
    case RuntimePlatform::IPhonePlayer:
      return "ios";
    case RuntimePlatform::Android:
      return "android";
    case RuntimePlatform::WebGLPlayer:
      return "webgl";
    default:
      return "windows";
  }
}

// An empty first part adds no separator, so the result stays relative; a separator at the start of
// b is not looked for.
std::string BundlePaths::Join(std::string_view a, std::string_view b) {
  std::string out(a);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
  out += b;
  return out;
}

std::string BundlePaths::EDITOR_BUNDLE_PATH(RuntimePlatform target) {
  return Join("_bundles", SubPath(target));
}

std::string BundlePaths::EDITOR_BUNDLE_PATH(RuntimePlatform target, std::string_view bundleName) {
  return Join(EDITOR_BUNDLE_PATH(target), bundleName);
}

// The platform argument is ignored: the path is for the platform the program runs on.
std::string BundlePaths::RuntimePath(RuntimePlatform, std::string_view bundleName) {
  const RuntimePlatform running = BundleConfig::CurrentPlatform();
  if (!BundleConfig::IsEditor() || BundleConfig::FORCE_EDITOR_REMOTE) {
    return RuntimeRemotePath(running, bundleName);
  }
  return RuntimeEditorPath(running, bundleName);
}

std::string BundlePaths::RuntimeRemotePath(RuntimePlatform platform, std::string_view bundleName) {
  // Lower-casing covers the root and the bundle name too, so on WebGL "DemoBundle" is requested as
  // "webgl/demobundle" below the root.
  return FixPath(Join(Join(BundleConfig::REMOTE_ROOT, SubPath(platform)), bundleName));
}

std::string BundlePaths::RuntimeEditorPath(RuntimePlatform platform, std::string_view bundleName) {
  // With the error code, a failed lookup gives an empty path instead of throwing.
  std::error_code ec;
  const std::string project = std::filesystem::current_path(ec).string();
  return FixPath(Join(project, EDITOR_BUNDLE_PATH(platform, bundleName)));
}

std::string BundlePaths::FixPath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  // The cast matters because std::tolower is undefined for negative char values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string BundlePaths::ToAssetPath(const std::filesystem::path& file) {
  std::string out = file.filename().string();
  // Climbs from the innermost directory, prepending names in their original case:
  // "/p/Assets/ui/a.png" becomes "Assets/ui/a.png".
  for (auto dir = file.parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    std::string name = dir.filename().string();
    out = name + "/" + out;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "assets") break;
  }
  return out;
}

}  // namespace tb
