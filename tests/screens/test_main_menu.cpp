// The main menu's start: the social-login decision tree, the login bonus, the token check, the
// first-run tutorial, app requests, the carousel and the hub transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/SaveFiles.h"
#include "screens/FEUICommon.h"
#include "screens/FrontEndFixture.h"
#include "screens/MainMenuController.h"
#include "screens/OptionsMenuController.h"
#include "screens/TutorialController.h"

using namespace tb;
using tbtest::FrontEndTest;

namespace {

class MainMenuTest : public FrontEndTest {
 protected:
  MainMenuController* Menu() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<MainMenuController>() : nullptr;
  }
  bool Shown(const engine::Handle<engine::GameObject>& h) const {
    return h.Get() && h.Get()->activeSelf();
  }
  // The player has been through the tutorial before.
  void TutorialSeen() {
    Rarevu::Instance().LoadGame();
    Rarevu::Instance().GameData().SetOption("tutorial", 1);
  }
  // The social double reports a login and the manager holds the player's picture.
  void PictureLoaded() {
    sdk->loggedIn = true;
    http->answers["pic.png"] = {200, tbtest::kPicturePng};
    bool done = false;
    Rarevu::Instance().FacebookManager().LoadPlayerDetails([&done](bool) { done = true; });
    for (int i = 0; i < 30 && !done; ++i) engine.RunFrames(1);
    ASSERT_TRUE(Rarevu::Instance().FacebookManager().GetPlayerProfileSprite());
  }
};

enum class Token { Valid, Invalid, Unverifiable, None };

struct StartCase {
  const char* name;
  bool loggedIn;
  bool pictureLoaded;
  bool initialised;
  bool loggedInBefore;
  Token token;
  // What the menu does
  int inits;
  int logins;  // login dialogs the network shows (none while it is logged in already)
  bool loadsServer;
  bool checksToken;
  bool bonusDialog;
  bool storesToken;
};

const StartCase kStartCases[] = {
    // A cold start: not logged in, so straight to the token check.
    {"cold, valid token", false, false, false, false, Token::Valid, 0, 0, false, true, false,
     false},
    {"cold, invalid token", false, false, false, false, Token::Invalid, 0, 0, false, true, true,
     false},
    {"cold, server unreachable", false, false, false, false, Token::Unverifiable, 0, 0, false, true,
     true, false},
    {"cold, no token", false, false, false, false, Token::None, 0, 0, false, false, true, false},
    // Logged in before at a cold start: the stored token loads the server copy.
    {"cold, logged in before", false, false, false, true, Token::Valid, 0, 0, true, true, false,
     false},
    // Logged in without the picture: details, token, server copy; no token check.
    {"logged in, no picture", true, false, true, false, Token::Valid, 0, 0, true, false, false,
     true},
    {"logged in, picture, not initialised, before", true, true, false, true, Token::Valid, 1, 0,
     true, false, false, true},
    {"logged in, picture, not initialised, first time", true, true, false, false, Token::Invalid, 1,
     0, false, true, true, false},
    {"logged in, picture, initialised, before", true, true, true, true, Token::Valid, 0, 0, true,
     true, false, true},
    {"logged in, picture, initialised, first time", true, true, true, false, Token::Invalid, 0, 0,
     false, true, true, false},
};
class StartUpTest : public MainMenuTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpTest, DecisionTree) {
  const StartCase& c = GetParam();
  {
    TutorialSeen();
    Rarevu::Instance().FacebookData().LoggedInBefore = c.loggedInBefore;
    Rarevu::Instance().SaveFacebookData();
    if (c.pictureLoaded) PictureLoaded();
    sdk->loggedIn = c.loggedIn;
    sdk->initialized = c.initialised;
    sdk->initCalls = 0;
    sdk->loginCalls = 0;
    engine::Settings::Global().DeleteKey("FacebookToken");
    if (c.token != Token::None) engine::Settings::Global().SetString("FacebookToken", "stored");
    switch (c.token) {
      case Token::Valid:
        http->answers["/isvalid"] = {200, "ok"};
        break;
      case Token::Invalid:
        http->answers["/isvalid"] = {401, "no"};
        break;
      default:
        http->answers["/isvalid"] = {0, "", true};
        break;
    }
    http->answers["/load"] = {404, ""};
    http->urls.clear();
    Load("MainMenu", 2);
    ASSERT_NE(Menu(), nullptr);
    // The server load is under way in the first frames: the blocker covers the menu.
    EXPECT_EQ(Shown(Menu()->ServerBlocker), c.loadsServer);
    engine.RunFrames(10);
    EXPECT_EQ(sdk->initCalls, c.inits);
    EXPECT_EQ(sdk->loginCalls, c.logins);
    EXPECT_EQ(http->Count("/load") > 0, c.loadsServer);
    EXPECT_EQ(http->Count("/isvalid") > 0, c.checksToken);
    EXPECT_EQ(Shown(Menu()->LoginBonusDialog), c.bonusDialog);
    EXPECT_FALSE(Shown(Menu()->ServerBlocker)) << "the blocker goes once the server answers";
    const std::string stored = engine::Settings::Global().GetString("FacebookToken");
    if (c.storesToken) {
      EXPECT_EQ(stored, sdk->token);
    } else {
      EXPECT_NE(stored, sdk->token);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& param) {
                           std::string n = param.param.name;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

TEST_F(MainMenuTest, FirstLoginPaysTenCreditsOnceAndACancelPaysNothing) {
  TutorialSeen();
  Load("MainMenu");
  auto& stats = Rarevu::Instance().GameData().Stats;
  const int credits = stats.Credits, total = stats.TotalCredits;

  sdk->loginSucceeds = false;
  Menu()->OnLoginPressed();
  engine.RunFrames(2);
  EXPECT_EQ(stats.Credits, credits);
  EXPECT_FALSE(Rarevu::Instance().FacebookData().LoggedInBefore);

  sdk->loginSucceeds = true;
  Menu()->OnLoginPressed();
  engine.RunFrames(2);
  EXPECT_EQ(stats.Credits, credits + 10);
  EXPECT_EQ(stats.TotalCredits, total + 10);
  // The header's counter shows the bonus, not the count from before the login.
  engine::Text* counter = nullptr;
  engine::GameObject::ForEachLoaded([&](engine::GameObject& o) {
    if (auto* h = o.GetComponent<FEUICommon>()) counter = h->CreditsText.Get();
    return counter == nullptr;
  });
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->text, std::to_string(credits + 10));
  EXPECT_TRUE(Rarevu::Instance().FacebookData().LoggedInBefore);
  EXPECT_EQ(engine::Settings::Global().GetString("FacebookToken"), sdk->token);
  EXPECT_FALSE(Shown(Menu()->LoginBonusDialog));
  EXPECT_EQ(Rarevu::Instance().GameData().GetOption("tutorial"), 1);

  // Logged out of the network and in again: the record remembers, no second bonus.
  sdk->LogOut();
  Menu()->OnLoginPressed();
  engine.RunFrames(2);
  EXPECT_EQ(stats.Credits, credits + 10);

  // The social record on disk carries the flag to the next run.
  tb::FacebookData before = Rarevu::Instance().FacebookData();
  Rarevu::Instance().FacebookData().LoggedInBefore = false;
  Rarevu::Instance().LoadFacebookData();
  EXPECT_TRUE(Rarevu::Instance().FacebookData().LoggedInBefore);
  EXPECT_EQ(before, Rarevu::Instance().FacebookData());
}

TEST_F(MainMenuTest, GuestButtonHidesTheOffer) {
  TutorialSeen();
  Load("MainMenu", 10);
  ASSERT_TRUE(Shown(Menu()->LoginBonusDialog));  // no token: not valid
  Menu()->OnPlayAsGuestPressed();
  EXPECT_FALSE(Shown(Menu()->LoginBonusDialog));
  EXPECT_FALSE(Shown(Menu()->LoginBonusDialogWeb));
}

// Esc declines the login offer as the guest button does, and pays nothing; over the first-run
// tutorial one Esc leaves the tutorial only and the offer stays for the next.
TEST_F(MainMenuTest, EscapeDeclinesTheLoginOfferAfterTheTutorial) {
  Load("MainMenu", 10);
  ASSERT_TRUE(Loaded("Tutorial"));
  ASSERT_TRUE(Shown(Menu()->LoginBonusDialog));
  const auto& stats = Rarevu::Instance().GameData().Stats;
  const int credits = stats.Credits;
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(Loaded("Tutorial"));
  EXPECT_TRUE(Shown(Menu()->LoginBonusDialog)) << "one Esc closed two things";
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(Shown(Menu()->LoginBonusDialog));
  EXPECT_EQ(stats.Credits, credits);
  EXPECT_FALSE(Rarevu::Instance().FacebookData().LoggedInBefore);
  EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(MainMenuTest, EscapeClosesTheLowCreditsDialog) {
  TutorialSeen();
  Load("MainMenu", 10);
  Menu()->OnPlayAsGuestPressed();
  engine::GameObject* low = Menu()->LowCreditsDialog.Get();
  ASSERT_NE(low, nullptr);
  low->SetActive(true);
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(low->activeSelf());
  EXPECT_EQ(Active(), "MainMenu");
}

// A player whose stored token has lapsed is asked to log in again, but the offer promises the
// 10 credits only while logging in would pay them; and that login pays nothing.
TEST_F(MainMenuTest, TheLoginOfferPromisesCreditsOnlyBeforeTheFirstLogin) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "logged in before" : "never logged in");
    TutorialSeen();
    Rarevu::Instance().FacebookData().LoggedInBefore = before;
    Rarevu::Instance().SaveFacebookData();
    sdk->loggedIn = false;  // a cold start
    sdk->initialized = false;
    engine::Settings::Global().SetString("FacebookToken", "stale");
    http->answers["/isvalid"] = {401, "no"};
    http->answers["/load"] = {404, ""};
    Load("MainMenu", 10);
    ASSERT_TRUE(Shown(Menu()->LoginBonusDialog));
    const std::string offer =
        Menu()->LoginBonusTitle.Get()->text + " " + Menu()->LoginBonusText.Get()->text;
    EXPECT_EQ(offer.find("10") != std::string::npos, !before) << offer;
    const auto& stats = Rarevu::Instance().GameData().Stats;
    const int credits = stats.Credits;
    sdk->loginSucceeds = true;
    Menu()->OnLoginPressed();
    engine.RunFrames(2);
    EXPECT_EQ(stats.Credits, credits + (before ? 0 : 10));
  }
}

TEST_F(MainMenuTest, FirstRunOpensTheShortTutorialOnceAndSavesThatItDid) {
  Load("MainMenu");
  EXPECT_TRUE(Loaded("Tutorial"));
  EXPECT_EQ(TutorialController::Mini, 1);
  EXPECT_EQ(Rarevu::Instance().GameData().GetOption("tutorial"), 1);
  auto* tutorial = engine::FindObjectOfType<TutorialController>();
  ASSERT_NE(tutorial, nullptr);
  tutorial->ExitPressed();
  engine.RunFrames(2);
  EXPECT_FALSE(Loaded("Tutorial"));
  // The flag is in the file for the next run, and this run does not open it again.
  EXPECT_TRUE(Rarevu::Instance().FlushSaves());
  EXPECT_EQ(SaveFiles(dataDir).LoadGameData().record.GetOption("tutorial"), 1);
  Load("MainMenu");
  EXPECT_FALSE(Loaded("Tutorial"));
}

TEST_F(MainMenuTest, NoTutorialForALoggedInPlayer) {
  PictureLoaded();
  Load("MainMenu");
  EXPECT_FALSE(Loaded("Tutorial"));
}

TEST_F(MainMenuTest, PlainInvitationsAreAcceptedAndDeletedAfterTwoSecondsGiftsAreNot) {
  TutorialSeen();
  PictureLoaded();
  sdk->appRequests =
      R"({"data":[{"id":"r1","from":{"id":"200","name":"Bob"},"message":"join"},
                  {"id":"r2","from":{"id":"300","name":"Cy"},"data":"gift"},
                  {"id":"r3","from":{"id":"400","name":"Di"}}]})";
  http->answers["invited.php?fbidinvited=100&fbidinvitor=200"] = {200, "OK"};
  http->answers["invited.php?fbidinvited=100&fbidinvitor=400"] = {500, "error"};
  Load("MainMenu", 60);
  EXPECT_EQ(sdk->ApiCount("apprequests"), 0) << "not before two seconds";
  engine.RunFrames(90);
  EXPECT_EQ(sdk->ApiCount("apprequests"), 1);
  EXPECT_EQ(http->Count("fbidinvitor=200"), 1);
  EXPECT_EQ(http->Count("fbidinvitor=300"), 0);
  EXPECT_EQ(http->Count("fbidinvitor=400"), 1);
  EXPECT_EQ(sdk->ApiCount("r1"), 1) << "accepted, so deleted";
  EXPECT_EQ(sdk->ApiCount("r2"), 0) << "a gift is left alone";
  EXPECT_EQ(sdk->ApiCount("r3"), 0) << "an error leaves it for the next visit";
}

// ---- The carousel, through the real screen and pointer

TEST_F(MainMenuTest, SwipeMustTravelMoreThanMinSwipe) {
  TutorialSeen();
  Load("MainMenu");
  ASSERT_GE(Menu()->ModeButtons.size(), 3u);
  const int64_t f = engine.frameCount() + 1;
  input->Drag(f, {700, 300}, {680, 300}, 2);  // exactly 20 px: no swipe
  engine.RunFrames(40);
  EXPECT_EQ(Menu()->SelectedGameMode(), 0);
  EXPECT_FALSE(Menu()->TouchValid());
  input->Drag(engine.frameCount() + 1, {700, 300}, {679, 300}, 2);  // 21 px to the left
  engine.RunFrames(3);
  EXPECT_TRUE(Menu()->Modes().IsScrolling());
  // Input during the scroll is ignored.
  input->Drag(engine.frameCount() + 1, {700, 300}, {500, 300}, 2);
  engine.RunFrames(40);
  EXPECT_EQ(Menu()->SelectedGameMode(), 1);
  EXPECT_FLOAT_EQ(Menu()->ModePanelScroll(), 1000.0f);
  EXPECT_FLOAT_EQ(Menu()->ModesPanel.Get()->transform().localPosition().x, -1000.0f);
  EXPECT_TRUE(Shown(Menu()->StageInfoPanel));
  EXPECT_TRUE(Shown(Menu()->LeftButton));
}

TEST_F(MainMenuTest, ArrowsScrollAndTheThirdModeIsComingSoon) {
  TutorialSeen();
  Load("MainMenu");
  MainMenuController* m = Menu();
  EXPECT_FALSE(Shown(m->LeftButton));
  m->PreviousGameModePressed();  // on mode 0: nothing
  EXPECT_FALSE(m->Modes().IsScrolling());
  m->NextGameModePressed();
  m->NextGameModePressed();  // ignored: a scroll is running
  engine.RunFrames(30);
  EXPECT_EQ(m->SelectedGameMode(), 1);
  m->NextGameModePressed();
  engine.RunFrames(30);
  EXPECT_EQ(m->SelectedGameMode(), 2);
  EXPECT_FALSE(Shown(m->StageInfoPanel));
  EXPECT_TRUE(Shown(m->ComingSoonPanel));
  const int last = static_cast<int>(m->ModeButtons.size()) - 1;
  while (m->SelectedGameMode() < last) {
    m->NextGameModePressed();
    engine.RunFrames(30);
  }
  EXPECT_FALSE(Shown(m->RightButton));
  m->NextGameModePressed();
  EXPECT_FALSE(m->Modes().IsScrolling());
}

TEST_F(MainMenuTest, PlayLeadsToStageSelect) {
  TutorialSeen();
  Load("MainMenu");
  Menu()->OnStageSelectPressed();
  engine.RunFrames(2);
  EXPECT_EQ(Active(), "StageSelect");
}

TEST_F(MainMenuTest, HubButtonsSweepThenLoadTheirScreen) {
  TutorialSeen();
  Load("MainMenu");
  Menu()->OnTeamPressed();
  engine.RunFrames(20);
  EXPECT_EQ(Active(), "MainMenu") << "the sweep takes half a second";
  engine.RunFrames(20);
  EXPECT_EQ(Active(), "Team");

  for (const auto& [press, scene] :
       {std::pair{&MainMenuController::OnAchievementsPressed, "Achievements"},
        std::pair{&MainMenuController::OnCollectionsPressed, "Collections"},
        std::pair{&MainMenuController::OnInboxPressed, "Inbox"}}) {
    Load("MainMenu");
    (Menu()->*press)();
    engine.RunFrames(45);
    EXPECT_EQ(Active(), scene);
  }
}

TEST_F(MainMenuTest, OptionsPanelClosesOnEscapeAndRunsItsCloseActionOnce) {
  TutorialSeen();
  Load("MainMenu");
  OptionsMenuController* panel = Menu()->SettingsPanel.Get();
  ASSERT_NE(panel, nullptr);
  int closed = 0;
  panel->SetCloseCallback([&closed] { ++closed; });
  PressOptions();
  EXPECT_TRUE(panel->IsShowing());
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(panel->IsShowing());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Active(), "MainMenu");
}

// Every button on the menu's panels shows a plate of its own: the quieter choices (play as guest,
// close, full screen, the tutorial's skip) drawn in the panel's own navy read as plain text.
TEST_F(MainMenuTest, EveryButtonOnAMenuPanelStandsOutFromThePanel) {
  Load("MainMenu", 10);
  ASSERT_TRUE(Loaded("Tutorial"));
  ASSERT_NE(Menu(), nullptr);
  auto* options = Menu()->SettingsPanel.Get();
  ASSERT_NE(options, nullptr);
  struct PanelCase {
    const char* name;
    engine::Transform* panel;
    // Buttons lying over the panel without being its children (the tutorial's).
    engine::Transform* buttons;
  };
  engine::GameObject* intro = engine::GameObject::Find("Background1");
  ASSERT_NE(intro, nullptr);
  const PanelCase cases[] = {
      {"login offer", Menu()->LoginBonusDialog.Get()->transform().Find("Box"), nullptr},
      {"low credits", Menu()->LowCreditsDialog.Get()->transform().Find("Box"), nullptr},
      {"options", options->gameObject().transform().Find("Box"), nullptr},
      {"tutorial", &intro->transform(), intro->transform().parent()},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.panel, nullptr);
    const auto* panelImage = c.panel->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(panelImage, nullptr);
    const engine::Color p = panelImage->color();
    engine::Transform* root = c.buttons ? c.buttons : c.panel;
    int checked = 0;
    for (auto* button : root->gameObject().GetComponentsInChildren<engine::Button>(true)) {
      const auto* plate = button->gameObject().GetComponent<engine::Image>();
      if (!plate) continue;
      const engine::Color b = plate->color();
      const float apart = std::max({std::abs(b.r - p.r), std::abs(b.g - p.g), std::abs(b.b - p.b)});
      EXPECT_GT(apart, 0.2f) << button->gameObject().name();
      ++checked;
    }
    EXPECT_GE(checked, 2);
  }
}

}  // namespace
