#pragma once
// StageSelectController: the stage select screen (scene "StageSelect"). A strip of the sixteen
// room buttons scrolled by swipe or arrows, with a 3D preview of the room in view, its lock
// state, card cost, payout bar and the player's collection progress there. An unlocked room's
// button leads to the card purchase ("BuyCards"); back (or Escape) to the main menu.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "screens/CarouselScroll.h"
#include "screens/Stages.h"

namespace engine {
class GameObject;
class MeshRenderer;
class RectTransform;
class Text;
}  // namespace engine

namespace tb {

class OptionsMenuController;

class StageSelectController : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> LeftButton, RightButton;
  engine::Handle<engine::GameObject> StagesPanel;
  // One per room, in room order; children "StageLock" (with "UnlockText"), "StageUnlock",
  // "CardCostText", "PayoutFillBG".
  std::vector<engine::Handle<engine::GameObject>> StageButtons;
  engine::Handle<engine::GameObject> CollectionItemTick;
  engine::Handle<engine::Text> CollectionItemText, CollectionItemCountText;
  engine::Handle<engine::RectTransform> CollectionItemCountBar;
  tb::Stages Stages;
  engine::Handle<engine::MeshRenderer> StageQuad;
  engine::Handle<OptionsMenuController> SettingsPanel;

  // Room in view, kept across visits during the run; -1 forces the preview to be built again.
  static int _SelectedStage;
  static int _lastSelectedStage;

  // ---- Bound to the controls
  void PreviousStagePressed();
  void NextStagePressed();
  // The room button of `room` (only unlocked rooms' buttons can be pressed).
  void StartStagePressed(int room);
  void BackButtonPressed();

  const CarouselScroll& Strip() const { return _Strip; }
  engine::GameObject* CurrentStage() const { return _CurrentStage.Get(); }
  // Fills the room buttons, the collection panel and the preview for the record as it is.
  void FillStageButtons();
  void FillCollectionPanel();
  void UpdateStage();

 protected:
  void Start() override;
  void Update() override;

 private:
  CarouselScroll _Strip;
  engine::Rect _OriginalCICBarRect;
  std::vector<engine::Rect> _OriginalPayoutRects;
  engine::Handle<engine::GameObject> _CurrentStage;
  bool leaving_ = false;
};

}  // namespace tb
