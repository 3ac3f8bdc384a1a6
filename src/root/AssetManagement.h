#pragma once
// Which rooms' stages come from the downloaded bundle.

#include "catalogue/Enums.h"

namespace tb {

struct AssetManagement {
  // True: the stage model is the bundle asset named after the room; false: the built-in stage.
  static constexpr bool IsStageInAssetManager(eRoom room) {
    switch (room) {
      case eRoom::SunnyDay:
      case eRoom::AvalanceClub:
      case eRoom::PharaohsTomb:
      case eRoom::KnightsOfTheRound:
      case eRoom::CarnivalCapers:
      case eRoom::LostTemple:
        return false;
      default:
        return true;
    }
  }
};

}  // namespace tb
