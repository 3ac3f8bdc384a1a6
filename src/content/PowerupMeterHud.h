#pragma once
// The powerup meter on the HUD, bottom left: the bar frame (normal and lit), the fill and
// cooldown bars, the four captions, the round powerup button with the offered powerup's icon and
// its active, triggered and electricity decorations, and the out-of-powerups cover. The 32 icons
// come from the generated sheet "PowerupIcons" (sprite i is powerup i + 1).

#include <memory>
#include <vector>

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

namespace tb {
class GameController;
class PowerupMeterController;
}  // namespace tb

namespace tb::content {

// The 32 powerup icons, in powerup value order (empty when the sheet cannot be read).
std::vector<std::shared_ptr<engine::Sprite>> LoadPowerupIcons();

// Builds the meter under `uiCanvas` and gives it to the controller (PowerupMeterController).
PowerupMeterController* BuildPowerupMeter(GameController& controller, engine::GameObject& uiCanvas);
// The panel that tells a powerup's name and use the first time it is offered (the round waits
// until it is closed); fills PowerupInfoPanel and ShowPowerupInfoPanel.
void BuildPowerupInfoPanel(GameController& controller, engine::GameObject& uiCanvas,
                           std::vector<std::shared_ptr<engine::Sprite>> icons);

}  // namespace tb::content
