#pragma once
// FEUICommon: the header bar of every front-end screen. It shows the player's credits, coins,
// basic and elite powerup totals, level and experience, the three-hour free-credit timer with its
// collect button, running-low markers, and opens the store panels and the options panel.
//
// Any code that changes currencies or powerups sets the class-wide Dirty flag; every header then
// redraws its currency texts on the next frame. Each screen names itself in CurrentScreen.

#include <string>

#include "catalogue/DateTime.h"
#include "catalogue/GameData.h"
#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace tb {

class InventoryController;

class FEUICommon : public engine::Behaviour {
 public:
  // A free-credit bonus can be collected this often.
  static constexpr double FreeCreditsSeconds = 10800;
  // Below this a currency's running-low marker shows.
  static constexpr int32_t RunningLowBelow = 10;

  // "mainmenu", "stageselect", "buycards", "inventory", ...; set by each screen at start.
  static inline std::string CurrentScreen;
  static inline bool Dirty = false;

  engine::Handle<engine::Text> CreditsText, CoinsText, BasicPowerupsText, ElitePowerupsText;
  engine::Handle<engine::GameObject> RunningLowCredits, RunningLowStandard, RunningLowElite;
  engine::Handle<engine::GameObject> CollectCreditsButton;
  engine::Handle<engine::RectTransform> XPBar;
  engine::Handle<engine::Text> XPText;
  engine::Handle<engine::RectTransform> CreditTimerBar;
  engine::Handle<engine::Text> CreditTimerText;
  engine::Handle<engine::Text> LevelText;
  engine::Handle<engine::Text> CollectionCreditsText;
  // The options panel; shown through its PausePanel side when it has one.
  engine::Handle<engine::GameObject> SettingsDialog;
  // Set only on the inventory screen.
  engine::Handle<tb::InventoryController> InventoryController;

  // Bound to the header's buttons.
  void CollectCreditsPressed();
  void CreditsButtonPressed();
  void StandardPowerupsButtonPressed();
  void ElitePowerupsButtonPressed();
  void SettingsButtonPressed();

  void DrawXP();
  void DrawLevel();
  void DrawCurrencies();
  void DrawTimer();

  // Seconds since the last collection, 0..FreeCreditsSeconds. A collection time in the future
  // (the clock was set back) counts as collected now.
  static double FreeCreditsElapsed(const GameData& data, const DateTime& now);
  // The header's timer text for `elapsed` seconds of the wait: the time left as HH:MM:SS.
  static std::string TimerText(double elapsed);
  // Pays the free-credit bonus, restarts the timer and saves (locally and to the server).
  static int32_t CollectFreeCredits();

 protected:
  void Start() override;
  void Update() override;

 private:
  void OpenStore(const char* which);
  engine::Rect _OriginalXPBarRect, _OriginalCreditTimerBarRect;
};

}  // namespace tb
