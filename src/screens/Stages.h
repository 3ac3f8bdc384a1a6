#pragma once
// Stages: the rooms' built-in stage models and the two backdrop materials of the stage preview
// ([0] unlocked, [1] locked). Scene data, filled by the scene builders.

#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Prefab.h"

namespace engine {
class Material;
}

namespace tb {

struct Stages {
  std::vector<engine::Prefab> StagePrefabs;  // by eRoom
  std::vector<std::shared_ptr<engine::Material>> StageMaterials;

  // The room's stage: the cached bundle's model for rooms whose art is downloaded (when the
  // bundle is there), the built-in one otherwise. Logs which one it took.
  engine::Prefab StageFor(eRoom room) const;
  // Places a preview of the room's stage where the preview camera looks, on the preview layer.
  engine::GameObject* InstantiatePreview(eRoom room) const;

  static constexpr int kPreviewLayer = 8;
  // Where the preview's stage stands in depth (world z; the camera looks along +z).
  static constexpr float kPreviewZ = 12.0f;
};

}  // namespace tb
