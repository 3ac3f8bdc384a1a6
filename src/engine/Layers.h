#pragma once
// Layers: the fixed table of layer names (0..31) and masks built from them.
//
// Every GameObject is on one layer. Cameras draw the layers of their culling mask; raycasts test
// the layers of their layer mask. The table is fixed here so scenes and game code agree on it.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  static constexpr int kDefault = 0;
  static constexpr int kTransparentFX = 1;
  static constexpr int kIgnoreRaycast = 2;  // left out of raycasts unless a mask names it
  static constexpr int kWater = 4;
  static constexpr int kUI = 5;
  static constexpr int kShadowCard = 8;  // only the shadow-card camera draws it

  static constexpr uint32_t kEverything = 0xFFFFFFFFu;
  static constexpr uint32_t kNothing = 0u;
  // What a raycast tests when the caller gives no mask.
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycast);

  // Index of a named layer, or -1 for a name that is not in the table.
  static int NameToLayer(std::string_view name);
  // Name of a layer, or "" for an unnamed or out-of-range index.
  static std::string_view LayerToName(int layer);
  // Mask with the bits of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t Bit(int layer) {
    return (layer >= 0 && layer < 32) ? (1u << layer) : 0u;
  }
  static constexpr bool Contains(uint32_t mask, int layer) { return (mask & Bit(layer)) != 0; }
};

}  // namespace engine
