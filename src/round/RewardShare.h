#pragma once
// RewardShare: what the reward dialogs need of the social network to post a reward. The dialogs
// only know this interface; the online layer's social-network manager answers it, wired in by
// the scene builder. Each operation calls `done` once, with the success flag, on a later frame
// or at once.

#include <cstdint>
#include <functional>

#include "catalogue/Enums.h"

namespace tb {

class RewardShare {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~RewardShare() = default;

  // Logs the player in to the social network (or finds them logged in).
  virtual void InitAndLogin(Done done) = 0;
  virtual void ShareBlackoutBingos(int32_t blackouts, Done done) = 0;
  virtual void ShareMegaBlackoutBingos(int32_t count, Done done) = 0;
  virtual void ShareUltraBlackoutBingos(int32_t count, Done done) = 0;
  virtual void ShareLevelUp(int32_t level, Done done) = 0;
  virtual void ShareAchievement(eAchievement achievement, Done done) = 0;
  virtual void ShareCollectionItemFound(eCollectionItem item, Done done) = 0;
};

}  // namespace tb
