#pragma once
// BuyCardsController: the card purchase screen (scene "BuyCards"). The player picks 3 up to the
// cards the level allows (at most 10), sees the cost and starts the round ("Game"), paying it in
// credits. Without the credits the start stays disabled and a button leads to the store.

#include <array>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "screens/Stages.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class BuyCardsController : public engine::Behaviour {
 public:
  static constexpr int kSlots = 7;  // the 4th to 10th card

  tb::Stages Stages;
  engine::Handle<engine::GameObject> StageQuad;
  engine::Handle<engine::GameObject> XPBackground, CreditMeter;
  engine::Handle<engine::Button> StartButton;
  std::array<engine::Handle<engine::GameObject>, kSlots> Cards, CardsLocks;
  std::array<engine::Handle<engine::Text>, kSlots> CardsText;
  engine::Handle<engine::Text> CardCountText, CardCostText, TotalCostText;
  std::vector<std::shared_ptr<engine::Sprite>> StageSprites;
  engine::Handle<engine::Image> StageIcon;
  engine::Handle<engine::Text> StageNameText;
  // Shown instead of a working start while the credits do not cover the cards: leads to the store.
  engine::Handle<engine::GameObject> NotEnoughCredits;

  // Chosen number of cards, kept across visits during the run.
  static int _CardsCount;

  // ---- Bound to the controls
  void UpButtonPressed();
  void DownButtonPressed();
  void StartGamePressed();
  void BackButtonPressed();
  void GetCreditsPressed();

  // The room's card cost and the count's total.
  int CardCost() const;
  int TotalCost() const;
  bool CanAfford() const;
  void FillScreen();
  engine::GameObject* CurrentStage() const { return preview_.Get(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Handle<engine::GameObject> preview_;
  bool leaving_ = false;
};

}  // namespace tb
