// The main menu hub, and the registry of every scene by name.
#include <array>
#include <string>

#include "content/CardTableScene.h"
#include "content/FrontEndUI.h"
#include "content/GameScene.h"
#include "content/HeaderBar.h"
#include "content/HubScenes.h"
#include "content/Palette.h"
#include "content/Scenes.h"
#include "content/ShowcaseScene.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "online/OnlineSettings.h"
#include "screens/FrontEndAutoPlayer.h"
#include "screens/KeyboardNavigator.h"
#include "screens/MainMenuController.h"
#include "screens/OptionsMenuController.h"
#include "util/SwipeController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// ---------------------------------------------------------------------------------------------
void BuildMainMenuScene() {
  CreatePersistentObjects();
  // Lives until the function returns, so everything made below is built inside this scope.
  engine::BuildScope scope;
  GameObject* camera = MakeScreenCamera("Main Camera");
  // The controller sits on the camera's object, not on the canvas. It is added before the
  // interface because the button callbacks copy its pointer.
  auto* menu = camera->AddComponent<MainMenuController>();
  menu->ShopUrl = OnlineSettings::Current().merchandiseUrl;

  GameObject* canvas = MakeScreenCanvas("MenuCanvas");
  engine::Transform* c = &canvas->transform();
  // This navigator serves the menu itself. Buttons join it by being given `nav` when they are
  // made, and the dialogs further down have navigators of their own.
  KeyboardNavigator* nav = MakeNavigator(*canvas, *c);
  MakeLabel("Title", c, "TOLLIVAR BINGO", {0, 320}, {1300, 150}, 130, palette::kGold);

  // ---- Game modes: one card in view, the others slide in with a swipe or the arrows
  GameObject* modes = MakeRect("ModesPanel", c, {0, 90}, {10, 10});
  const std::array<const char*, 4> names = {"CLASSIC BINGO", "SPEED BINGO", "TOURNAMENTS",
                                            "TEAM BINGO"};
  const std::array<const char*, 4> blurbs = {"Sixteen rooms, up to ten cards",
                                             "Beat the clock in every room", "Play for the top",
                                             "Daub together with friends"};
  // Cards stand 1000 apart from x = 0, so at first the second card's near edge is at 670, beyond
  // the arrow buttons, which end at 500. Moving the parent by 1000 brings the next card to the
  // middle. The push order makes the index in ModeButtons the mode's number.
  for (size_t i = 0; i < names.size(); ++i) {
    engine::Image* card = MakeRoundedPanel("Mode" + std::to_string(i), &modes->transform(),
                                           {1000.0f * static_cast<float>(i), 0}, {660, 250},
                                           palette::kColumns[(i + 2) % 5]);
    MakeLabel("Name", &card->transform(), names[i], {0, 40}, {600, 100}, 72, palette::kCream);
    MakeLabel("Blurb", &card->transform(), blurbs[i], {0, -55}, {600, 60}, 34, palette::kCream);
    menu->ModeButtons.push_back(&card->gameObject());
  }
  menu->ModesPanel = modes;
  menu->LeftButton = &MakeBigButton(
                          "LeftButton", c, "<", {-440, 90}, {120, 120}, palette::kMagenta,
                          [menu] { menu->PreviousGameModePressed(); }, nav, Anchor::Center(), 70)
                          ->gameObject();
  menu->RightButton = &MakeBigButton(
                           "RightButton", c, ">", {440, 90}, {120, 120}, palette::kMagenta,
                           [menu] { menu->NextGameModePressed(); }, nav, Anchor::Center(), 70)
                           ->gameObject();
  // This panel and ComingSoonPanel have the same place and size, so one can stand in for the
  // other. Rooms open is the one visible at the start; if both were active they would overlap.
  engine::Image* info = MakeRoundedPanel("StageInfoPanel", c, {0, -100}, {560, 90}, palette::kPanel,
                                         Anchor::Center(), 30);
  MakeLabel("Caption", &info->transform(), "ROOMS OPEN", {-80, 0}, {320, 70}, 40, palette::kCream);
  engine::Text* stages =
      MakeLabel("StagesText", &info->transform(), "1/16", {170, 0}, {180, 70}, 48, palette::kGold);
  menu->StagesText = stages;
  menu->StageInfoPanel = &info->gameObject();
  engine::Image* soon = MakeRoundedPanel("ComingSoonPanel", c, {0, -100}, {560, 90},
                                         palette::kPanel, Anchor::Center(), 30);
  MakeLabel("Caption", &soon->transform(), "COMING SOON", {0, 0}, {500, 70}, 44, palette::kGold);
  menu->ComingSoonPanel = Hidden(&soon->gameObject());

  engine::Button* play = MakeBigButton(
      "PlayButton", c, "PLAY", {0, -270}, {600, 170}, palette::kMagenta,
      [menu] { menu->OnStageSelectPressed(); }, nav, Anchor::Center(), 96);
  // The last entry is the play button, because it has just been added. Making another button with
  // `nav` between these two statements would give that button the focus instead.
  nav->DefaultFocus = static_cast<int>(nav->Buttons.size()) - 1;

  // ---- Hub buttons at the screen's sides; each slides inward and a sweep covers the screen
  // Achievements and inbox sit at the left edge and slide right; team and collections the other
  // way round.
  auto hub = [&](const char* name, const char* caption, bool left, float y, Color colour,
                 void (MainMenuController::*pressed)()) {
    // The pivot lies on the same side as the anchor, so 40 is the gap between the screen's edge
    // and the button's near side. The x offset changes sign on the right, where inward means
    // negative.
    const Anchor edge =
        left ? Anchor{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}} : Anchor{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}};
    // The inner callback copies `pressed`, since that parameter is gone once `hub` returns, and
    // calls the member function on `menu` when the button is clicked.
    return &MakeBigButton(
                name, c, caption, {left ? 40.0f : -40.0f, y}, {330, 140}, colour,
                [menu, pressed] { (menu->*pressed)(); }, nav, edge, 40)
                ->gameObject();
  };
  // The four buttons use column colours 0, 3, 4 and 1 in the order achievements, inbox, team,
  // collections. SwipeTextures below repeats the same order, so a colour or position changed here
  // has to change there too for the sweep to match its button.
  menu->AchievementsButton = hub("AchievementsButton", "ACHIEVEMENTS", true, 130,
                                 palette::kColumns[0], &MainMenuController::OnAchievementsPressed);
  menu->InboxButton = hub("InboxButton", "INBOX", true, -60, palette::kColumns[3],
                          &MainMenuController::OnInboxPressed);
  menu->TeamButton = hub("TeamButton", "TEAM", false, 130, palette::kColumns[4],
                         &MainMenuController::OnTeamPressed);
  menu->CollectionsButton = hub("CollectionsButton", "COLLECTIONS", false, -60,
                                palette::kColumns[1], &MainMenuController::OnCollectionsPressed);
  MakeBigButton(
      "ShopButton", c, "T-SHIRT SHOP", {40, 40}, {360, 120}, palette::kTeal,
      [menu] { menu->OnTShirtButtonPressed(); }, nav, Anchor::BottomLeft(), 40);

  // ---- Sweeps of the hub transitions (hidden until used)
  menu->SwipeTextures = {SweepSprite(palette::kColumns[0], palette::kNight),
                         SweepSprite(palette::kColumns[3], palette::kNight),
                         SweepSprite(palette::kColumns[4], palette::kNight),
                         SweepSprite(palette::kColumns[1], palette::kNight)};
  // Side 0 is the left sweep and side 1 the right. Both cover the full screen, so they start
  // hidden; left active they would lie over the menu.
  for (int side = 0; side < 2; ++side) {
    engine::Image* sweep = MakePanel(side == 0 ? "LeftSwipe" : "RightSwipe", c, Vec2(0), Vec2(0),
                                     Color::White(), Anchor::Stretch());
    auto* swipe = sweep->gameObject().AddComponent<SwipeController>();
    (side == 0 ? menu->LeftSwipeController : menu->RightSwipeController) = swipe;
    Hidden(&sweep->gameObject());
  }

  // ---- Dialogs
  engine::Image* bonus =
      MakePanel("LoginBonusDialog", c, Vec2(0), Vec2(0), kDim, Anchor::Stretch());
  // The box is a child of the dimmed full-screen panel, so showing or hiding that panel takes the
  // box and its buttons along.
  engine::Image* bbox =
      MakeRoundedPanel("Box", &bonus->transform(), {0, -40}, {1000, 560}, palette::kPanelSolid);
  menu->LoginBonusTitle = MakeLabel("Title", &bbox->transform(), "10 FREE CREDITS", {0, 180},
                                    {900, 120}, 90, palette::kGold);
  menu->LoginBonusText =
      MakeText("Text", &bbox->transform(), "", {0, 40}, {860, 150}, 38, palette::kCream);
  // Called after LoginBonusTitle and LoginBonusText have been set, so both texts exist when the
  // offer is described.
  menu->DescribeLoginOffer();
  // The dialog has its own navigator, which keeps its two buttons out of the menu's list and gives
  // it its own Esc button.
  KeyboardNavigator* bonusNav = MakeNavigator(bonus->gameObject(), bbox->transform());
  MakeBigButton(
      "LoginButton", &bbox->transform(), "LOG IN", {-230, -170}, {400, 130}, palette::kGreen,
      [menu] { menu->OnLoginPressed(); }, bonusNav, Anchor::Center(), 52);
  engine::Button* guest = MakeBigButton(
      "GuestButton", &bbox->transform(), "PLAY AS GUEST", {230, -170}, {400, 130},
      palette::kSecondaryButton, [menu] { menu->OnPlayAsGuestPressed(); }, bonusNav,
      Anchor::Center(), 40);
  // Esc declines the offer, as the guest button does.
  bonusNav->CancelButton = guest;
  menu->LoginBonusDialog = Hidden(&bonus->gameObject());
  // The second variant of the offer (a web build's) is not used on the desktop.
  menu->LoginBonusDialogWeb = Hidden(MakeRect("LoginBonusDialogWeb", c, Vec2(0), Vec2(0)));

  engine::Image* low = MakePanel("LowCreditsDialog", c, Vec2(0), Vec2(0), kDim, Anchor::Stretch());
  engine::Image* lbox =
      MakeRoundedPanel("Box", &low->transform(), {0, -40}, {900, 480}, palette::kPanelSolid);
  menu->LowMessageText = MakeText("Text", &lbox->transform(), "You are running low on credits.",
                                  {0, 90}, {800, 150}, 44, palette::kCream);
  KeyboardNavigator* lowNav = MakeNavigator(low->gameObject(), lbox->transform());
  MakeBigButton(
      "StoreButton", &lbox->transform(), "STORE", {-200, -130}, {340, 120}, palette::kGreen,
      [menu] { menu->LowCreditsDialogStoreButtonPressed(); }, lowNav, Anchor::Center(), 48);
  // The close button is also what Esc presses here, so leaving by keyboard runs the same
  // CloseLowCreditsDialog as a click.
  lowNav->CancelButton = MakeBigButton(
      "CloseButton", &lbox->transform(), "CLOSE", {200, -130}, {340, 120},
      palette::kSecondaryButton, [menu] { menu->CloseLowCreditsDialog(); }, lowNav,
      Anchor::Center(), 48);
  menu->LowCreditsDialog = Hidden(&low->gameObject());

  // Made after the two dialogs on the same canvas, so it covers them as well as the menu when it
  // is shown.
  engine::Image* blocker =
      MakePanel("ServerBlocker", c, Vec2(0), Vec2(0), Color{0, 0, 0, 0.8f}, Anchor::Stretch());
  MakeLabel("Text", &blocker->transform(), "LOADING YOUR GAME...", {0, 0}, {1200, 120}, 72,
            palette::kGold);
  menu->ServerBlocker = Hidden(&blocker->gameObject());

  // The options panel is built before the header because the header is given its object. The
  // header also receives `nav`, so it shares the menu's navigator.
  menu->SettingsPanel = BuildOptionsPanel(*canvas);
  BuildHeaderBar("mainmenu", &menu->SettingsPanel->gameObject(), *canvas, nav);

  // The bot exists only when there is an input for it, so a normal run has no such object. It is
  // given the login dialog and its guest button, as well as play, because that dialog can stand
  // between it and the play button.
  if (auto input = AutoPlayInput()) {
    auto* bot = GameObject::Create("FrontEndAutoPlayer")->AddComponent<FrontEndAutoPlayer>();
    bot->Input = std::move(input);
    bot->PlayButton = &play->gameObject();
    bot->LoginBonusDialog = &bonus->gameObject();
    bot->GuestButton = &guest->gameObject();
  }
}

// Declared here so that RegisterScenes can name them. Each needs a definition in this namespace
// with the same signature, or the program does not link.
void BuildBootScene();
void BuildRoundOverScene();
void BuildStageSelectScene();
void BuildBuyCardsScene();
void BuildTutorialScene();
void BuildCreditsScene();
void BuildInboxScene();
void BuildTeamScene();

// Ties each scene name to the function that builds it; the functions are passed, not called. The
// card table and hub scenes are added by their own registration functions, the latter bringing
// "Inventory", "Achievements" and "Collections". Names have to match the strings used to load a
// scene.
void RegisterScenes() {
  engine::SceneManager::Register("Boot", BuildBootScene);
  engine::SceneManager::Register("MainMenu", BuildMainMenuScene);
  engine::SceneManager::Register("StageSelect", BuildStageSelectScene);
  engine::SceneManager::Register("BuyCards", BuildBuyCardsScene);
  engine::SceneManager::Register("Game", BuildGameScene);
  engine::SceneManager::Register("RoundOver", BuildRoundOverScene);
  engine::SceneManager::Register("Tutorial", BuildTutorialScene);
  engine::SceneManager::Register("Credits", BuildCreditsScene);
  engine::SceneManager::Register("Inbox", BuildInboxScene);
  engine::SceneManager::Register("Team", BuildTeamScene);
  RegisterCardTableScenes();
  engine::SceneManager::Register("Showcase", BuildShowcaseScene);
  RegisterHubScenes();
}

// Tells whether automatic play may begin in the given scene. The comparison is exact, case
// included: "Game" is accepted, while "game" and "Tutorial" are not. The list is separate from the
// registry above, so a renamed scene must be changed in both.
bool AutoPlayStartsIn(std::string_view scene) {
  for (const std::string_view playable :
       {"Boot", "MainMenu", "StageSelect", "BuyCards", "Game", "RoundOver"}) {
    if (scene == playable) return true;
  }
  return false;
}

}  // namespace tb::content
