#pragma once
// MainMenuController: the hub screen (scene "MainMenu"). On start it restores the player record
// and the social record, loads the server copy when the player has logged in before, resumes
// the social login or offers the login bonus (10 credits, once), accepts pending friend
// invitations two seconds later and opens the short tutorial on a first run without a login.
// Its controls: the game-mode carousel (swipe or arrows), PLAY (to stage select), the four hub
// buttons that leave with a full-screen sweep, the merchandise shop in the system browser and
// the options panel. It sits on the screen's camera.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "screens/CarouselScroll.h"

namespace engine {
class GameObject;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class OptionsMenuController;
class SwipeController;

class MainMenuController : public engine::Behaviour {
 public:
  static constexpr int MinSwipe = static_cast<int>(CarouselScroll::MinSwipe);
  static constexpr float kHubSlide = 500.0f;
  static constexpr float kHubSweep = 1920.0f;
  static constexpr float kHubTime = 0.5f;
  static constexpr int kLoginBonus = 10;
  static constexpr float kAcceptRequestsAfter = 2.0f;

  engine::Handle<engine::GameObject> AchievementsButton, CollectionsButton, TeamButton, InboxButton;
  engine::Handle<SwipeController> LeftSwipeController, RightSwipeController;
  engine::Handle<engine::Text> StagesText;
  engine::Handle<engine::GameObject> StageInfoPanel, ComingSoonPanel;
  engine::Handle<engine::GameObject> LeftButton, RightButton;
  engine::Handle<engine::GameObject> ModesPanel;
  std::vector<engine::Handle<engine::GameObject>> ModeButtons;
  engine::Handle<OptionsMenuController> SettingsPanel;
  engine::Handle<engine::GameObject> LowCreditsDialog;
  engine::Handle<engine::Text> LowMessageText;
  engine::Handle<engine::GameObject> LoginBonusDialog, LoginBonusDialogWeb;
  // The offer's title and text: the bonus is promised only while a first login would pay it.
  engine::Handle<engine::Text> LoginBonusTitle, LoginBonusText;
  engine::Handle<engine::GameObject> ServerBlocker;
  // Transition art: [0] achievements, [1] inbox, [2] team, [3] collections.
  std::array<std::shared_ptr<engine::Sprite>, 4> SwipeTextures;
  // The merchandise shop (a setting).
  std::string ShopUrl;

  static bool _ShownInvite;
  static bool _StartedInvite;

  // ---- Bound to the controls
  void OnStageSelectPressed();
  void PreviousGameModePressed();
  void NextGameModePressed();
  void OnAchievementsPressed();
  void OnCollectionsPressed();
  void OnTeamPressed();
  void OnInboxPressed();
  void OnTShirtButtonPressed();
  void OnLoginPressed();
  void OnPlayAsGuestPressed();
  void CloseLowCreditsDialog();
  void LowCreditsDialogStoreButtonPressed();
  // The low-credits dialog belongs to the scene; nothing of this screen opens it.
  void ShowLowCreditsDialog(int credits, int powerups) {
    (void)credits;
    (void)powerups;
  }

  // ---- Steps of the start-up, reachable for tests
  void GetRemoteData();
  void CheckNeedForLoginBonusDisplay();
  // Fills the login offer's title and text for this player.
  void DescribeLoginOffer();
  void HandleFacebookLogin();
  void AutoAcceptAppRequests();
  // The application came back from the background.
  static void OnApplicationResumed() { _StartedInvite = false; }

  // ---- The carousel
  const CarouselScroll& Modes() const { return _Modes; }
  int SelectedGameMode() const { return _Modes.Selected; }
  float ModePanelScroll() const { return _Modes.Scroll; }
  bool TouchValid() const { return _Modes.TouchValid; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void StoreToken();
  void ShowModePanels();
  void ShowModeButtons();
  void HubTransition(engine::Handle<engine::GameObject> button, float slide, bool fromLeft,
                     int sprite, const char* scene);
  void OnLoginAnswer(bool success);
  static engine::Coroutine MoveTo(engine::Handle<engine::GameObject> obj, float offset,
                                  float duration);
  engine::Handle<MainMenuController> Self();

  CarouselScroll _Modes;
  bool leaving_ = false;
};

}  // namespace tb
