#include <gtest/gtest.h>

#include "catalogue/Enums.h"
#include "test_golden.h"

namespace tb {
namespace {

// Every member's value and name as written; the values are stored, so none may move.
template <typename E>
void ExpectMembers(const char* enumeration, int32_t past_the_end) {
  SCOPED_TRACE(enumeration);
  const auto& members = test::Golden("enums.json")[enumeration];
  ASSERT_FALSE(members.empty());
  for (const auto& m : members) {
    EXPECT_EQ(ToString(static_cast<E>(m[0].get<int32_t>())), m[1].get<std::string>());
  }
  EXPECT_EQ(static_cast<int32_t>(members.size()), past_the_end);
  EXPECT_EQ(ToString(static_cast<E>(past_the_end)), "");
  EXPECT_EQ(ToString(static_cast<E>(-1)), "");
}

TEST(Enums, MembersMatchTheGoldenCopy) {
  ExpectMembers<eRoom>("eRoom", ToInt(eRoom::MaxRooms) + 1);
  ExpectMembers<ePowerup>("ePowerup", ToInt(ePowerup::MaxPowerups) + 1);
  ExpectMembers<ePowerupType>("ePowerupType", 3);
  ExpectMembers<eCollectionItem>("eCollectionItem", ToInt(eCollectionItem::MaxCollectionItems) + 1);
  ExpectMembers<eItemAcquisitionMethod>("eItemAcquisitionMethod", 4);
  ExpectMembers<eRewardType>("eRewardType", 5);
  ExpectMembers<eAchievement>("eAchievement", ToInt(eAchievement::MaxAchievements) + 1);
  ExpectMembers<eFBShareType>("eFBShareType", 8);
  // The count members sit where the golden copy has them.
  EXPECT_EQ(ToString(eRoom::MaxRooms), "MaxRooms");
  EXPECT_EQ(ToString(eCollectionItem::TheOswentEmerald), "TheOswentEmerald");
}

}  // namespace
}  // namespace tb
