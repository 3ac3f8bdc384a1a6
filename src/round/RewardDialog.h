#pragma once
// RewardDialog: the pattern most reward dialogs of the "RoundOver" scene follow. Show() opens
// the dialog and starts its close timer; it closes by itself after Rarevu::RoundOverWaitTime
// seconds, at once on the skip button, or when a share it started has ended. The settlement
// polls Visible and goes on once it is false.
//
// The dialog's behaviour sits on an object that stays active; what is seen is `Window`, shown
// and hidden with the dialog.

#include <functional>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "round/RewardShare.h"

namespace engine {
class GameObject;
class Button;
}  // namespace engine

namespace tb {

class RewardDialog : public engine::Behaviour {
 public:
  // True from Show() until the dialog has closed.
  bool Visible = false;

  // Scene references.
  engine::Handle<engine::GameObject> Window;
  engine::Handle<engine::GameObject> SkipButton;
  engine::Handle<engine::GameObject> ShareButton;
  // The social network; none: a share press acts as a refused login.
  std::shared_ptr<RewardShare> Share;

  void Show();
  // Closes the dialog: its own clean-up, then the close timer stops, Visible goes false and the
  // window hides.
  void HideAll();
  void SkipPressed();
  void SharePressed();
  // True while the close timer runs (it stops while a share is in progress).
  bool CloseTimerRunning() const { return CloseCo != 0; }

 protected:
  // The dialog's own clean-up before it hides.
  virtual void CleanUp() {}
  // Posts the dialog's value; false when the dialog has nothing to share (then it just closes).
  virtual bool PostShare(RewardShare& share, RewardShare::Done done) = 0;
  // Told how a share ended: login refused (loggedIn false) or the post's outcome.
  virtual void ShareEnded(bool /*loggedIn*/, bool /*posted*/) {}
  void OnDestroy() override;

  engine::CoroutineId CloseCo = 0;

 private:
  engine::Coroutine CloseSoon();
  // Share callbacks may arrive after the dialog is gone; they check this.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool sharing_ = false;
};

// Makes an item's model for a dialog: the built-in template of the item (the bundle's models
// show their built-in stand-in until the asset bundle is there), on the shadow-card layer,
// attached to `camera` at `position` with the dialogs' pose. Nullptr when there is no template.
engine::GameObject* CreateItemModel(const std::vector<engine::Prefab>& templates, int item,
                                    engine::GameObject* camera, engine::Vec3 position);

}  // namespace tb
