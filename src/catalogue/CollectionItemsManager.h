#pragma once
// CollectionItemsManager: the collection item catalogue (ten items per room), the sets with their
// completion rewards, and the items given for friend invitations. Ownership itself lives in the
// player record; this class only describes items and draws random ones.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalogue/Enums.h"
#include "catalogue/GameData.h"

namespace tb {

class CollectionItemsManager {
 public:
  struct CollectionItemInfo {
    eCollectionItem Item = eCollectionItem::MaxCollectionItems;  // equal to its table position
    eRoom Room = eRoom::SunnyDay;                                // item value / 10
    int32_t Cost = 0;  // price in coins; 0: cannot be bought
    eItemAcquisitionMethod Method = eItemAcquisitionMethod::BonusRound;
    std::string Name;
    std::string Model;  // asset in the downloaded bundle; empty: the built-in model
    std::string Description;
  };

  struct CollectionItemSetInfo {
    eRoom Room = eRoom::SunnyDay;
    std::string Name;
    int32_t Credits = 0;    // paid to Credits and TotalCredits
    int32_t Standards = 0;  // basic powerups
    int32_t Elites = 0;     // elite powerups
  };

  static constexpr int32_t CollectionItemsPerRoom = tb::CollectionItemsPerRoom;

  // The tables, index = eCollectionItem value / eRoom value.
  static const std::vector<CollectionItemInfo>& CollectionItems();
  static const std::vector<CollectionItemSetInfo>& CollectionItemSets();
  // The six friend-invite rewards, in the order they are earned.
  static const std::vector<eCollectionItem>& FriendCollectionItems();

  // The item's row; nullptr when the value has no row (MaxCollectionItems included). Rows live
  // as long as the program.
  static const CollectionItemInfo* GetCollectionItem(eCollectionItem item);
  // The item's room; SunnyDay when the item has no row.
  static eRoom GetCollectionItemRoom(eCollectionItem item);
  // The rows of `room`'s set in table order (ten; none for a value that is not a room).
  static std::span<const CollectionItemInfo> GetCollectionItemsInSet(eRoom room);
  // The room's bonus-round item; nullptr when it has none.
  static const CollectionItemInfo* GetBonusCollectionForRoom(eRoom room);
  // A uniformly drawn item of `room` found by `method`; nullptr when the room has none. What the
  // player already owns is not considered.
  static const CollectionItemInfo* GetRandomCollectionItem(eRoom room,
                                                           eItemAcquisitionMethod method);
  // The room's set row. A value that is not a room is a caller's error: it is logged and the
  // first set is returned.
  static const CollectionItemSetInfo& GetCollectionItemSet(eRoom room);
  static const std::string& GetCollectionItemSetName(eRoom room);
  static int32_t GetFriendCollectionItemCount();
  // MaxCollectionItems (no item) when `which` is outside 0..5.
  static eCollectionItem GetFriendCollectionItem(int32_t which);

  // Pays the completion reward of `room`'s set into `stats`: its credits to Credits and
  // TotalCredits, then its basic and elite powerups. Called by whoever completes a set (the round
  // settlement, the collection shop); it does not check that the set is complete.
  static void AwardCollectionItemSetReward(eRoom room, GameData::GameStats& stats);
};

}  // namespace tb
