#pragma once
// BlackoutsDialog: announces the round's blackouts and the credits they paid. The mega and ultra
// dialogs are the same with their own count and share post.

#include <cstdint>

#include "engine/Object.h"
#include "round/RewardDialog.h"

namespace engine {
class Text;
}

namespace tb {

class BlackoutsDialog : public RewardDialog {
 public:
  engine::Handle<engine::Text> BlackoutsText;
  engine::Handle<engine::Text> CreditsText;

  // The count is always the round tally's own (the value passed is not used).
  void SetBlackouts(int32_t ignored);
  void SetCredits(int32_t credits);
  int32_t Blackouts() const { return _Blackouts; }
  int32_t Credits() const { return _Credits; }

 protected:
  // The tally's count of this dialog's kind of blackout.
  virtual int32_t TallyCount() const;
  bool PostShare(RewardShare& share, RewardShare::Done done) override;

 private:
  int32_t _Blackouts = 0;
  int32_t _Credits = 0;
};

}  // namespace tb
