#pragma once
// InboxController: the inbox hub screen (scene "Inbox"), a placeholder for now: it only leads back
// to the main menu (its button, or Escape).

#include "engine/Behaviour.h"

namespace tb {

class InboxController : public engine::Behaviour {
 public:
  void OnBackToMainMenu();

 protected:
  void Update() override;
};

}  // namespace tb
