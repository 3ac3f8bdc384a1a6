#pragma once
// The rooms' built-in stages: the backdrop behind the table, one per room in its own colours.

#include <vector>

#include "engine/Prefab.h"

namespace tb::content {

// The sets are modelled in big units and scaled to the table's: the back wall stands
// kStageWallZ * kStageSetScale in front of the stage's origin (the stage is placed turned half a
// turn about y) and is kStageWallWidth * kStageSetScale wide.
inline constexpr float kStageSetScale = 0.375f;
inline constexpr float kStageWallZ = -160.0f;
inline constexpr float kStageWallWidth = 420.0f;

// Indexed by eRoom (16 entries).
const std::vector<engine::Prefab>& BuiltInStagePrefabs();

}  // namespace tb::content
