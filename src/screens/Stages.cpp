/*
 * Picks a room's stage prefab from one of two sources and places an instance of it for the
 * preview. Rooms held by the asset manager try the cached bundle first and fall through to the
 * built-in list when the bundle or the asset is missing. With neither source, an empty prefab
 * comes back and no preview is made.
 */
#include "screens/Stages.h"

#include "catalogue/RoomsManager.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "online/BundleService.h"
#include "root/AssetManagement.h"
#include "root/Utils.h"

namespace tb {

engine::Prefab Stages::StageFor(eRoom room) const {
  const auto index = static_cast<size_t>(ToInt(room));
  if (AssetManagement::IsStageInAssetManager(room)) {
    const std::string name = RoomsManager::GetRoomPrefabName(room).value_or("") + ".prefab";
    if (auto bundle = BundleService::GetCache("bundle2")) {
      if (engine::Prefab stage = bundle->LoadAsset(name)) {
        engine::Log::Info("LoadStage " + name);
        return stage;
      }
    }
    // Without the downloaded bundle the preview still shows the room.
    engine::Log::Warning("LoadStage " + name + " is not in a cached bundle; built-in stage");
  }
  // An index past the list or an empty slot falls through to the empty prefab, which
  // InstantiatePreview turns into null.
  if (index < StagePrefabs.size() && StagePrefabs[index]) {
    engine::Log::Info("LoadStage from IsStageInAssetManager " + StagePrefabs[index].name());
    return StagePrefabs[index];
  }
  return {};
}

engine::GameObject* Stages::InstantiatePreview(eRoom room) const {
  const engine::Prefab stage = StageFor(room);
  if (!stage) return nullptr;
  engine::GameObject* instance =
      stage.Instantiate({0.0f, -8.89f, kPreviewZ}, engine::QuatFromEuler({0, 180, 0}));
  if (instance) Utils::SetLayerRecurse(*instance, kPreviewLayer);
  return instance;
}

}  // namespace tb
