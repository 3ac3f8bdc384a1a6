#pragma once
// The rooms' built-in stages: the backdrop behind the table, one per room in its own colours.

#include <vector>

#include "engine/Prefab.h"

namespace tb::content {

// Indexed by eRoom (16 entries).
const std::vector<engine::Prefab>& BuiltInStagePrefabs();

}  // namespace tb::content
