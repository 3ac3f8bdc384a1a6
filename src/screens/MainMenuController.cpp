/*
 * Runs the hub: a carousel of game modes, the login offer and the buttons that lead to other
 * scenes. Start loads the saved data first, then sets up the carousel and begins the login steps,
 * whose answers arrive later through callbacks. Successful logins store the access token and then
 * load the server data behind a blocker. Update moves the carousel, while the four hub buttons
 * share one transition that loads its scene once the sweep has ended.
 */
#include "screens/MainMenuController.h"

#include "catalogue/RoomsManager.h"
#include "catalogue/Saturating.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/SocialSdk.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "online/Backend.h"
#include "online/DataServer.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "screens/FEUICommon.h"
#include "screens/InventoryController.h"
#include "screens/OptionsMenuController.h"
#include "screens/ScreenActions.h"
#include "screens/TutorialController.h"
#include "util/SwipeController.h"

namespace tb {

bool MainMenuController::_ShownInvite = false;
bool MainMenuController::_StartedInvite = false;

namespace {
using ui::ButtonSound;
using ui::SetActive;

FacebookManager& Fb() { return Rarevu::Instance().FacebookManager(); }

}  // namespace

// Callbacks capture this handle and not the bare pointer, because an answer can arrive after the
// hub has been left. They look the screen up again and do nothing with it when it is gone.
engine::Handle<MainMenuController> MainMenuController::Self() {
  return engine::Handle<MainMenuController>(this);
}

// ---- Start-up

void MainMenuController::Start() {
  Rarevu& root = Rarevu::Instance();
  // Both loads come first: the room count, the tutorial option and the LoggedInBefore tests below
  // read what they bring in.
  root.LoadGame();
  root.LoadFacebookData();
  // The header bar's screen name is set by the header itself when it is attached.
  SetActive(LeftButton, false);
  SetActive(StageInfoPanel, true);
  SetActive(ComingSoonPanel, false);
  // At least one mode is counted, so the carousel has a valid mode 0 even without buttons.
  _Modes.Count = std::max(1, static_cast<int>(ModeButtons.size()));
  _Modes.Spacing = 1000.0f;
  _Modes.Speed = 3000.0f;
  _Modes.JumpTo(0);
  // Mode 0 has nothing before it, so the left button starts hidden; the right one depends on there
  // being a next mode.
  SetActive(RightButton, _Modes.HasNext());
  ShowModeButtons();
  if (auto* t = StagesText.Get()) {
    const auto& stats = root.GameData().Stats;
    t->text = std::to_string(RoomsManager::GetUnlockedRoomCount(stats)) + "/" +
              std::to_string(RoomsManager::GetMaxRooms());
  }
  AudioManager::Instance().PlayMusic(AudioManager::SFX_MAINMENU_MUSIC, AudioManager::MUSIC_VOLUME);
  // Only a player who has logged in before waits behind the blocker. Once the server data is
  // loaded, coming back to the hub skips the wait.
  if (root.FacebookData().LoggedInBefore && !root.ServerDataLoaded) {
    SetActive(ServerBlocker, true);
    GetRemoteData();
  } else {
    SetActive(ServerBlocker, false);
  }
  HandleFacebookLogin();
  if (auto* panel = SettingsPanel.Get()) {
    const auto self = Self();
    // The touch that closed the panel must not go on to count as a swipe of the carousel.
    panel->SetCloseCallback([self] {
      if (auto* m = self.Get()) m->_Modes.TouchValid = false;
    });
  }
  Utils::RunAfterDelay(*this, kAcceptRequestsAfter, [self = Self()] {
    if (auto* m = self.Get()) m->AutoAcceptAppRequests();
  });
  const auto tutorial = root.GameData().GetOption("tutorial");
  // An absent option counts as not done, so the tutorial opens unless the option is exactly 1 or
  // the player is logged in. OnLoginAnswer sets it to 1.
  if ((!tutorial || *tutorial != 1) && !Fb().IsLoggedIn()) TutorialController::LoadTutorial(1);
}

void MainMenuController::StoreToken() {
  engine::Engine* e = engine::Engine::TryCurrent();
  engine::SocialSdk* sdk = e ? e->socialSdk() : nullptr;
  const auto token = sdk ? sdk->CurrentAccessToken() : std::nullopt;
  // Without an engine, SDK or token this writes an empty string, so an earlier token is not left
  // in the settings.
  engine::Settings::Global().SetString(DataServer::TokenKey, token ? token->tokenString : "");
}

void MainMenuController::GetRemoteData() {
  Rarevu& root = Rarevu::Instance();
  if (Fb().IsLoggedIn()) SetActive(LoginBonusDialog, false);
  // Data already loaded is not fetched again, but the blocker is lowered in case it is still up.
  if (root.ServerDataLoaded) {
    SetActive(ServerBlocker, false);
    engine::Log::Info("Get remote data server data was already loaded");
    return;
  }
  SetActive(ServerBlocker, true);
  root.LoadGameServer([self = Self()](bool success) {
    MainMenuController* m = self.Get();
    if (!m) return;
    // Lowered on failure too, or a player whose load failed could not use the hub. The login
    // dialog closes only on success.
    SetActive(m->ServerBlocker, false);
    if (success) {
      SetActive(m->LoginBonusDialog, false);
      engine::Log::Info("Load game server success");
    } else {
      engine::Log::Info("Load game server NOT success");
    }
  });
}

// The answer comes through the callback, so the dialogs change some time after this returns. A
// valid token closes both of them; an invalid one opens LoginBonusDialog.
void MainMenuController::CheckNeedForLoginBonusDisplay() {
  engine::Log::Info("CheckNeedForLoginBonus called");
  DataServer::CheckIsTokenValid(*this, [self = Self()](bool valid) {
    engine::Log::Info(std::string("Is valid callback return ") + (valid ? "True" : "False"));
    if (auto* m = self.Get()) {
      // The texts are set before the dialog opens, so it appears with the right offer.
      if (!valid) m->DescribeLoginOffer();
      SetActive(m->LoginBonusDialog, !valid);
      if (valid) SetActive(m->LoginBonusDialogWeb, false);
    }
  });
}

void MainMenuController::DescribeLoginOffer() {
  // A player who logged in before was paid the bonus then: asking again must not promise it.
  const bool paid = Rarevu::Instance().FacebookData().LoggedInBefore;
  if (auto* t = LoginBonusTitle.Get()) {
    // The amount is written out in the title and in the text below, while the payment uses
    // kLoginBonus; change them together.
    t->text = paid ? "LOG IN AGAIN" : "10 FREE CREDITS";
  }
  if (auto* t = LoginBonusText.Get()) {
    t->text = paid ? "Log in to keep your game safe online and play with your friends."
                   : "Log in once and get 10 credits. Your game is kept safe online and your "
                     "friends can join you.";
  }
}

// Picks one route by the login state. Logged in without a profile picture, it loads the details
// and the server data. With a picture but no initialisation, it initialises and continues in the
// callback. Already initialised, a returning player is logged in again. The remaining cases go
// straight to the token check, which decides whether the offer shows.
void MainMenuController::HandleFacebookLogin() {
  FacebookManager& fb = Fb();
  // Read once and captured by value, so a login that sets the flag while an answer is pending does
  // not change the route taken.
  const bool before = Rarevu::Instance().FacebookData().LoggedInBefore;
  const auto self = Self();
  if (fb.IsLoggedIn()) {
    if (!fb.GetPlayerProfileSprite()) {
      fb.LoadPlayerDetails(nullptr);
      // The token is stored before the server load starts, here and after each login, so the saved
      // one is current by then.
      StoreToken();
      GetRemoteData();
      return;
    }
    if (!fb.IsInitialised()) {
      // The first callback continues the login. The second stops game time while its flag is false
      // and runs it again when it turns true.
      fb.Initialise(
          [self, before](bool ok) {
            engine::Log::Info(std::string("Facebook initialisation returned ") +
                              (ok ? "True" : "False"));
            if (!ok || !self.Get()) return;
            // A player who never logged in gets at most the offer; only a returning one is logged
            // in without pressing the button.
            if (!before) {
              self.Get()->CheckNeedForLoginBonusDisplay();
              return;
            }
            Fb().Login([self](bool loggedIn) {
              MainMenuController* m = self.Get();
              if (!m) return;
              if (!loggedIn) {
                engine::Log::Info("Error logging into facebook");
                return;
              }
              m->StoreToken();
              m->GetRemoteData();
              Fb().LoadPlayerDetails(nullptr);
            });
          },
          [](bool shown) { engine::Time::SetTimeScale(shown ? 1.0f : 0.0f); });
      return;
    }
    if (before) {
      fb.Login([self](bool loggedIn) {
        MainMenuController* m = self.Get();
        if (!m) return;
        if (loggedIn) {
          engine::Log::Info("Logged into facebook in HandleFacebookLogin");
          m->StoreToken();
          m->GetRemoteData();
          Fb().LoadPlayerDetails(nullptr);
        } else {
          engine::Log::Info("Error: Could not log into Facebook");
        }
        // Reached after a success as well, so a token found not valid still brings up the offer.
        m->CheckNeedForLoginBonusDisplay();
      });
      return;
    }
  }
  CheckNeedForLoginBonusDisplay();
}

void MainMenuController::OnLoginPressed() {
  engine::Log::Info("On Login pressed");
  Fb().Login([self = Self()](bool success) {
    if (auto* m = self.Get()) m->OnLoginAnswer(success);
  });
}

void MainMenuController::OnLoginAnswer(bool success) {
  Rarevu& root = Rarevu::Instance();
  // Set before the result is looked at: even a failed login keeps Start from opening the tutorial
  // again.
  root.GameData().SetOption("tutorial", 1);
  if (!success) {
    engine::Log::Info("Could not log into facebook in loginpressed");
    return;
  }
  if (!root.FacebookData().LoggedInBefore) {
    // The first login ever on this installation pays the bonus.
    SetActive(LoginBonusDialogWeb, false);
    SetActive(LoginBonusDialog, false);
    // Set and saved before the credits are added, so the bonus is paid once. A later login finds
    // the flag true and goes straight to the token.
    root.FacebookData().LoggedInBefore = true;
    root.SaveFacebookData();
    auto& stats = root.GameData().Stats;
    // Both counters rise by the same bonus, and they stop at their limit instead of wrapping
    // round.
    stats.Credits = SaturatingAdd(stats.Credits, kLoginBonus);
    stats.TotalCredits = SaturatingAdd(stats.TotalCredits, kLoginBonus);
    root.SaveGame(false);
    // The header draws its counters only when told they changed.
    FEUICommon::Dirty = true;
  }
  StoreToken();
  GetRemoteData();
}

void MainMenuController::OnPlayAsGuestPressed() {
  ButtonSound();
  SetActive(LoginBonusDialogWeb, false);
  SetActive(LoginBonusDialog, false);
}

void MainMenuController::AutoAcceptAppRequests() {
  FacebookManager& fb = Fb();
  // Asked for even when logged out; only the requests below need a login.
  Backend::GetFriendsInvitedCount(*this, fb, nullptr);
  if (!fb.IsLoggedIn()) return;
  fb.GetAppRequests([self = Self()](bool) {
    MainMenuController* m = self.Get();
    if (!m) return;
    // Walks a clone of the list, so requests deleted meanwhile do not disturb the loop.
    for (const FacebookManager::AppRequest& request : Fb().CloneAppRequests()) {
      // Gifts and other typed requests are not invitations; a request without a sender cannot
      // be credited to anyone.
      if (!request.Data.empty() || !request.From) continue;
      // Copied out because the answer may come after the loop and its list are gone.
      const std::string name = request.From->Name;
      const std::string id = request.From->ID;
      const std::string requestId = request.ID;
      engine::Log::Info(">>>> Found request from user " + name + "(" + id + ")");
      Backend::AcceptFriendRequest(*m, Fb(), id, [name, id, requestId](int result) {
        // A negative result keeps the request, so a later visit can try it again. Zero or more
        // deletes it.
        if (result < 0) return;
        engine::Log::Info(">>>> Deleting request from " + name + "(" + id + ")");
        Fb().DeleteAppRequest(requestId, nullptr);
      });
    }
  });
}

// ---- The carousel

void MainMenuController::Update() {
  // Each of these three early returns also holds a scroll in progress where it is, since Advance
  // is not reached.
  if (auto* panel = SettingsPanel.Get(); panel && panel->IsShowing()) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape)) return;
  if (TutorialController::IsOpen()) return;
  // The pointer is read only at rest. Reading it can start a scroll, which is why IsScrolling is
  // asked again on the next line.
  if (!_Modes.IsScrolling()) _Modes.ReadPointer();
  if (!_Modes.IsScrolling()) return;
  ShowModeButtons();
  // True means the scroll has arrived: only now do the arrows and panels change, and the buttons
  // are set again for the mode at rest.
  if (_Modes.Advance(engine::Time::deltaTime())) {
    ShowModePanels();
    ShowModeButtons();
  }
  if (auto* strip = ModesPanel.Get()) {
    engine::Vec3 p = strip->transform().localPosition();
    // The strip moves against the scroll: at Scroll 1000 it stands at x = -1000, which brings the
    // mode 1000 units to the right into view.
    p.x = -_Modes.Scroll;
    strip->transform().SetLocalPosition(p);
  }
}

void MainMenuController::ShowModeButtons() {
  // Only the mode in view shows, and during a scroll the one coming in; the strip's neighbours
  // would otherwise peek in under the hub buttons.
  const int next = _Modes.Selected + static_cast<int>(_Modes.Direction);
  // With mode 1 selected and a direction of +1, next is 2: buttons 1 and 2 show during the scroll,
  // only 1 at rest. A next beyond either end matches no button.
  for (size_t i = 0; i < ModeButtons.size(); ++i) {
    const int k = static_cast<int>(i);
    SetActive(ModeButtons[i], k == _Modes.Selected || (_Modes.IsScrolling() && k == next));
  }
}

void MainMenuController::ShowModePanels() {
  SetActive(LeftButton, _Modes.HasPrevious());
  SetActive(RightButton, _Modes.HasNext());
  // Modes 0 and 1 have stages to show; from index 2 on the coming-soon panel takes their place.
  const bool playable = _Modes.Selected < 2;
  SetActive(StageInfoPanel, playable);
  SetActive(ComingSoonPanel, !playable);
}

void MainMenuController::PreviousGameModePressed() {
  ButtonSound();
  _Modes.StartBackward();
}

void MainMenuController::NextGameModePressed() {
  _Modes.TouchValid = false;
  ButtonSound();
  _Modes.StartForward();
}

// ---- Buttons

void MainMenuController::OnStageSelectPressed() {
  ButtonSound();
  engine::SceneManager::LoadScene("StageSelect");
}

void MainMenuController::OnTShirtButtonPressed() {
  ButtonSound();
  engine::Engine* e = engine::Engine::TryCurrent();
  // Without an engine or platform the call is not tried. Each failure is only logged and the
  // player stays on the hub.
  if (!e || !e->platform() || !e->platform()->OpenURL(ShopUrl)) {
    engine::Log::Info("The shop could not be opened in a browser");
  }
}

void MainMenuController::CloseLowCreditsDialog() {
  _Modes.TouchValid = false;
  ButtonSound();
  SetActive(LowCreditsDialog, false);
}

void MainMenuController::LowCreditsDialogStoreButtonPressed() {
  ButtonSound();
  // Both must be set before the scene loads: the inventory's Start opens the panel named in
  // EntryDialog, and its Back button uses PreviousScreen.
  InventoryController::PreviousScreen = "mainmenu";
  InventoryController::EntryDialog = "credits";
  engine::SceneManager::LoadScene("Inventory");
}

// The four hub buttons differ in side and picture. These first two slide by +kHubSlide with the
// left panel, Team and Collections by -kHubSlide with the right one. The number is the index into
// SwipeTextures.
void MainMenuController::OnAchievementsPressed() {
  HubTransition(AchievementsButton, kHubSlide, true, 0, "Achievements");
}
void MainMenuController::OnInboxPressed() {
  HubTransition(InboxButton, kHubSlide, true, 1, "Inbox");
}
void MainMenuController::OnTeamPressed() {
  HubTransition(TeamButton, -kHubSlide, false, 2, "Team");
}
void MainMenuController::OnCollectionsPressed() {
  HubTransition(CollectionsButton, -kHubSlide, false, 3, "Collections");
}

// Slides the pressed button while a panel sweeps in over the same time. The scene change waits in
// arrive, which the panel receives as its end callback; without a panel it runs at once.
void MainMenuController::HubTransition(engine::Handle<engine::GameObject> button, float slide,
                                       bool fromLeft, int sprite, const char* scene) {
  _Modes.TouchValid = false;
  ButtonSound();
  // A second press during the sweep would start another slide from a moved position and ask for
  // another scene. The flag is cleared only when the scene turns out not to be registered.
  if (leaving_) return;
  leaving_ = true;
  // Read before the coroutine starts, which may move the button at once; arrive puts it back here.
  const float startX = button.Get() ? button.Get()->transform().localPosition().x : 0.0f;
  const engine::CoroutineId sliding = StartCoroutine(MoveTo(button, slide, kHubTime));
  SwipeController* panel = (fromLeft ? LeftSwipeController : RightSwipeController).Get();
  const std::string name = scene;
  // The sweep ends at 0 from either side: it starts at -kHubSweep on the left and at +kHubSweep on
  // the right.
  const float from = fromLeft ? -kHubSweep : kHubSweep;
  auto arrive = [self = Self(), name, button, startX, sliding,
                 panel = engine::Handle<SwipeController>(panel)] {
    if (engine::SceneManager::IsRegistered(name)) {
      engine::SceneManager::LoadScene(name);
      return;
    }
    // A screen this build does not have: say so and come back.
    engine::Log::Error("Cannot open " + name + ": the game has no such screen");
    MainMenuController* m = self.Get();
    if (!m) return;
    m->leaving_ = false;
    if (auto* p = panel.Get()) p->gameObject().SetActive(false);
    // Stopped before the button is put back: MoveTo keeps its own x and would overwrite the
    // restored position on its next step.
    m->StopCoroutine(sliding);
    if (auto* b = button.Get()) {
      engine::Vec3 p = b->transform().localPosition();
      p.x = startX;
      b->transform().SetLocalPosition(p);
    }
  };
  if (panel) {
    panel->Swipe(SwipeTextures[static_cast<size_t>(sprite)], from, 0.0f, kHubTime, arrive);
  } else {
    arrive();
  }
}

// Moves the object's local x by offset at a constant speed, one step per frame. An offset of 300
// over 0.5 seconds gives 600 units a second, so a frame of 0.1 seconds moves it by 60.
engine::Coroutine MainMenuController::MoveTo(engine::Handle<engine::GameObject> obj, float offset,
                                             float duration) {
  engine::GameObject* o = obj.Get();
  if (!o) co_return;
  // Zero would divide by zero below and a negative duration would reverse the movement, so both
  // jump to the end at once.
  if (duration <= 0.0f) {
    engine::Vec3 p = o->transform().localPosition();
    p.x += offset;
    o->transform().SetLocalPosition(p);
    co_return;
  }
  const float velocity = offset / duration;
  float x = o->transform().localPosition().x;
  const float target = x + offset;
  while (true) {
    // Looked up again after each wait, because the object may have been destroyed between frames.
    o = obj.Get();
    if (!o) co_return;
    x += velocity * engine::Time::deltaTime();
    // Only x is driven from here; y and z are read afresh, so other changes to them survive.
    engine::Vec3 p = o->transform().localPosition();
    p.x = x;
    o->transform().SetLocalPosition(p);
    // The sign of the velocity tells which side of the target counts as arrived; the last step may
    // end a little past it.
    if ((velocity > 0 && x >= target) || (velocity < 0 && x <= target)) co_return;
    co_await engine::NextFrame();
  }
}

}  // namespace tb
