#pragma once
// PowerupInfoController: a powerup's picture, name and description. Shown from the inventory's
// tiles and, in the game scene, when the meter first offers a powerup; closing it there resumes
// the round.

#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class GameController;

class PowerupInfoController : public engine::Behaviour {
 public:
  engine::Handle<engine::Image> PowerupIcon;
  engine::Handle<engine::Text> PowerupNameText;
  engine::Handle<engine::Text> PowerupDescriptionText;
  // Index = powerup value - 1.
  std::vector<std::shared_ptr<engine::Sprite>> PowerupSprites;

  void SetPowerup(ePowerup powerup);
  void Show() { gameObject().SetActive(true); }
  bool Showing() const { return gameObject().activeSelf(); }
  // Button sound; resumes the round when there is one; hides the panel.
  void CloseButtonPressed();

 private:
  // On the main camera in the game scene only; looked up again whenever it is gone.
  GameController* GetGameController();
  engine::Handle<GameController> _GameController;
};

}  // namespace tb
