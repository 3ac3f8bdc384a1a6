#pragma once
// AssetBundle: named model templates (meshes, materials, textures) read from a bundle file, the
// game's downloadable content. The file format is ours (docs/bundle-format.md): a magic, a format
// version and a zlib-compressed payload of textures, meshes, materials and node trees; meshes,
// materials and textures are shared between the assets that use them.
//
//   auto bundle = AssetBundle::Read(bytes, &error);         // null, with the reason, if damaged
//   Prefab stage = bundle->LoadAsset("CosmicStage.prefab");  // names compare case-insensitively
//
// Reading checks every count, index and size against the file: a damaged or hostile file gives
// an error, never a crash or an unbounded allocation.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Prefab.h"

namespace engine {

class AssetBundle {
 public:
  static constexpr char kMagic[9] = "TBBUNDLE";
  static constexpr uint32_t kFormatVersion = 1;
  static constexpr uint32_t kMaxPayloadBytes = 64u << 20;

  static std::shared_ptr<AssetBundle> Read(std::string_view file, std::string* error = nullptr);
  // The bundle file of `assets` (name, model); meshes, materials and textures shared by pointer
  // are written once.
  static std::string Write(const std::vector<std::pair<std::string, ModelNode>>& assets);

  // The model template of that name (case-insensitive), or an invalid Prefab.
  Prefab LoadAsset(std::string_view name) const;
  bool Contains(std::string_view name) const { return LoadAsset(name).valid(); }
  std::vector<std::string> GetAllAssetNames() const;

 private:
  std::vector<std::pair<std::string, Prefab>> assets_;  // lower-cased name, template
};

// CRC-32 (the zlib / PNG polynomial) of `bytes`.
uint32_t Crc32(std::string_view bytes);

}  // namespace engine
