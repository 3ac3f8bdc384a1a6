/*
 * Converts between layer names and indices by scanning one constant table, and builds masks from
 * those indices.
 */
#include "engine/Layers.h"

#include <array>

namespace engine {
namespace {
constexpr std::array<std::string_view, 32> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "ShadowCard",
};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Table entries without an initializer are empty views, so an empty name would otherwise match
  // the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i) {
    if (kNames[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return kNames[static_cast<size_t>(layer)];
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

}  // namespace engine
