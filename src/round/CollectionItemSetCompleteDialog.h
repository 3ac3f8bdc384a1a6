#pragma once
// CollectionItemSetCompleteDialog: a room's collection set was just completed.

#include <string>

#include "engine/Object.h"
#include "round/RewardDialog.h"

namespace engine {
class Text;
}

namespace tb {

class CollectionItemSetCompleteDialog : public RewardDialog {
 public:
  engine::Handle<engine::Text> Description;

  void SetSetName(const std::string& name);
  const std::string& SetName() const { return _SetName; }

 protected:
  // Nothing to share: the share button (if any) only closes it.
  bool PostShare(RewardShare&, RewardShare::Done) override { return false; }

 private:
  std::string _SetName;
};

}  // namespace tb
