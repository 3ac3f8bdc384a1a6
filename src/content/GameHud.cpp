#include "content/GameHud.h"

#include <string>

#include <cmath>

#include "content/FrontEndUI.h"
#include "content/Palette.h"
#include "content/UIBuilder.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/State.h"
#include "screens/SettingsPanel.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;

namespace {

// Esc pauses a round (from its intro on), closes the pause panel and backs out of the quit
// question.
class HudKeys : public engine::Behaviour {
 public:
  engine::Handle<GameController> Controller;
  engine::Handle<SettingsPanel> Panel;

 protected:
  void Update() override {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    GameController* gc = Controller.Get();
    if (!gc) return;
    if (GameObject* quit = gc->ExitGameOverlay.Get(); quit && quit->activeSelf()) {
      gc->QuitGameClosePressed();
      return;
    }
    if (SettingsPanel* panel = Panel.Get(); panel && panel->gameObject().activeSelf()) {
      panel->Close();
      return;
    }
    // As the pause button: from the round's first frame (the intro) through play and the bonus
    // round. The round-over message runs through; a round already paused (the powerup
    // information) is left as it is.
    if (gc->GetStateManager().GetPaused()) return;
    if (State* state = gc->GetCurrentState(); state && state->GetName() != "RoundOver") {
      gc->OnPausePressed();
    }
  }
};

// The round's answers on the HUD: "+N SEC" when a claimed bingo (or anything else) adds time to
// the clock, the clock's red pulsing frame in the last seconds, and a "NOT CALLED" note when a
// shot hits a square whose number has not been called.
class RoundFeedback : public engine::Behaviour {
 public:
  static constexpr float kShowSeconds = 1.5f;

  engine::Handle<GameController> Controller;
  engine::Handle<engine::Text> TimeBonus;
  engine::Handle<GameObject> LastChance;
  engine::Handle<GameObject> NotCalled;

 protected:
  void Update() override {
    GameController* gc = Controller.Get();
    GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr;
    const bool playing = play && gc->GetCurrentState() == play;
    const float dt = engine::Time::unscaledDeltaTime();
    if (playing) {
      // The clock only runs down on its own; a rise is a bonus.
      const float left = play->GameTimeLeft;
      if (seenClock_ && left > lastLeft_ + 0.5f) {
        if (engine::Text* t = TimeBonus.Get()) {
          t->text = "+" + std::to_string(static_cast<int>(std::lround(left - lastLeft_))) + " SEC";
          t->gameObject().SetActive(true);
          bonusShown_ = kShowSeconds;
        }
      }
      lastLeft_ = left;
      seenClock_ = true;
    }
    bonusShown_ =
        Countdown(bonusShown_, dt, TimeBonus.Get() ? &TimeBonus.Get()->gameObject() : nullptr);

    if (GameObject* frame = LastChance.Get()) {
      const bool warn = playing && play->LastChanceActivated && play->GameTimeLeft > 0;
      if (frame->activeSelf() != warn) frame->SetActive(warn);
      if (warn) {
        pulse_ += dt;
        if (auto* img = frame->GetComponent<engine::Image>()) {
          engine::Color c = img->color();
          c.a = 0.55f + 0.45f * std::sin(pulse_ * 8.0f);
          img->SetColor(c);
        }
      }
    }

    GameObject* ricochet = gc ? gc->Ricochet.Get() : nullptr;
    const bool missed = ricochet && ricochet->activeSelf();
    if (missed && !sawRicochet_) {
      if (GameObject* note = NotCalled.Get()) {
        note->SetActive(true);
        missShown_ = kShowSeconds;
      }
    }
    sawRicochet_ = missed;
    missShown_ = Countdown(missShown_, dt, NotCalled.Get());
  }

 private:
  static float Countdown(float left, float dt, GameObject* shown) {
    if (left <= 0.0f) return left;
    left -= dt;
    if (left <= 0.0f && shown) shown->SetActive(false);
    return left;
  }

  float lastLeft_ = 0;
  bool seenClock_ = false;
  float bonusShown_ = 0;
  float missShown_ = 0;
  float pulse_ = 0;
  bool sawRicochet_ = false;
};

// A dark outline with a coloured face.
engine::Image* Badge(const std::string& name, engine::Transform* parent, Vec2 pos, Vec2 size,
                     Color face, Anchor anchor) {
  engine::Image* outline = MakePanel(name, parent, pos, size, palette::kShadow, anchor);
  MakePanel("Face", &outline->transform(), {0, 0}, {size.x - 10, size.y - 10}, face);
  return outline;
}

}  // namespace

engine::Text* MakeHudText(const std::string& name, engine::Transform* parent,
                          const std::string& text, Vec2 position, Vec2 size, float fontSize,
                          Color color, TextAnchor align, Anchor anchor, float outline) {
  engine::Text* t =
      MakeText(name, parent, text, position, size, fontSize, color, align, true, anchor);
  t->wrap = false;
  t->shrinkToFit = true;
  t->outlineWidth = outline;
  t->outlineColor = palette::kOutline;
  return t;
}

engine::GameObject* MakeBigMessage(const std::string& name, engine::Transform* parent,
                                   const std::string& text, Color color, float size, float y) {
  // Popped up to twice its size, so it is laid out for half the narrowest canvas (1920 wide).
  const Vec2 box{kBigMessageWidth, size * 1.3f};
  GameObject* root = MakeRect(name, parent, {0, y}, box);
  engine::Text* t = MakeHudText("Text", &root->transform(), text, {0, 0}, box, size, color,
                                TextAnchor::MiddleCenter, Anchor::Center(), size / 22.0f);
  t->shadowOffset = {6, -6};
  t->shadowColor = palette::kShadow;
  return Hidden(root);
}

void BuildGameHud(GameController& gc) {
  GameObject* canvas = MakeCanvas("HUDCanvas", 10);
  engine::Transform* c = &canvas->transform();
  gc.UICanvas = canvas;
  auto* keys = canvas->AddComponent<HudKeys>();
  keys->Controller = &gc;

  // ---- Round clock, top left
  engine::Image* clock =
      Badge("Clock", c, {24, -112}, {300, 150}, palette::kPanel, Anchor::TopLeft());
  engine::Transform* ct = &clock->transform();
  MakeHudText("Label", ct, "TIME", {0, 40}, {280, 50}, 34, palette::kGold,
              TextAnchor::MiddleCenter);
  gc.GameTimeLeftText = MakeHudText("GameTimeLeft", ct, "0:00", {0, -14}, {280, 90}, 80,
                                    palette::kCream, TextAnchor::MiddleCenter);
  gc.TimerPausedIcon = Hidden(&MakeHudText("TimerPaused", ct, "FROZEN", {0, -98}, {280, 40}, 30,
                                           palette::kTeal, TextAnchor::MiddleCenter)
                                   ->gameObject());
  // Next to the clock, over the sky: outlined so they hold on any stage.
  gc.TimePenaltyAnim = Hidden(&MakeHudText("TimePenalty", ct, "-3 SEC", {330, -14}, {300, 90}, 64,
                                           palette::kRed, TextAnchor::MiddleLeft)
                                   ->gameObject());
  gc.TimeWarpAnim = Hidden(&MakeHudText("TimeWarp", ct, "TIME WARP!", {330, -14}, {420, 90}, 56,
                                        palette::kTeal, TextAnchor::MiddleLeft)
                                ->gameObject());
  engine::Text* bonus = MakeHudText(kTimeBonusName, ct, "+4 SEC", {330, -14}, {300, 90}, 64,
                                    palette::kGreen, TextAnchor::MiddleLeft);
  Hidden(&bonus->gameObject());
  // The clock's last seconds: a red frame that pulses around it.
  engine::Image* lastChance = MakePanel(kLastChanceName, ct, {0, 0}, {330, 180}, palette::kRed);
  lastChance->transform().SetAsFirstSibling();
  Hidden(&lastChance->gameObject());

  // The coin and star counters and the bonus letters belong to the table (BuildTableHud).

  // A wasted shot: the table's spark shows where (BuildCardTable), this note under the called
  // ball says why.
  engine::Image* notCalled =
      MakePanel(kNotCalledName, c, {-310, -300}, {380, 70}, palette::kPanel, Anchor::TopRight());
  notCalled->rectTransform()->SetPivot({0.5f, 0.5f});
  MakeHudText("Text", &notCalled->transform(), "NOT CALLED YET", {0, 0}, {360, 60}, 40,
              palette::kRed, TextAnchor::MiddleCenter);
  Hidden(&notCalled->gameObject());

  auto* feedback = canvas->AddComponent<RoundFeedback>();
  feedback->Controller = &gc;
  feedback->TimeBonus = bonus;
  feedback->LastChance = &lastChance->gameObject();
  feedback->NotCalled = &notCalled->gameObject();

  // ---- Pause and quit, top right corner
  MakeButton(
      "PauseButton", c, "II", {-30, -24}, {100, 100}, palette::kTeal,
      [&gc] { gc.OnPausePressed(); }, Anchor::TopRight(), 48);
  MakeButton(
      "QuitButton", c, "X", {-30, -140}, {100, 100}, palette::kRed, [&gc] { gc.QuitGamePressed(); },
      Anchor::TopRight(), 48);

  gc.BonusUnlockOverlay =
      MakeBigMessage("BonusUnlocked", c, "BONUS ROUND UNLOCKED!", palette::kGold, 90, -330);

  // ---- Skip, bottom right
  engine::Button* skip = MakeButton(
      "SkipButton", c, "SKIP", {-20, 20}, {250, 110}, palette::kMagenta,
      [&gc] { gc.OnSkipPressed(); }, Anchor::BottomRight(), 56);
  gc.SkipButton = skip;
  // The blocker covers the button (and takes its presses) while a refused skip cools down.
  gc.SkipButtonBlocker = Hidden(&MakePanel("SkipBlocker", c, {-20, 20}, {250, 110},
                                           Color{0.1f, 0.1f, 0.1f, 0.75f}, Anchor::BottomRight())
                                     ->gameObject());
  // The hint sits on its own dark plate: the stages' floors are pale.
  engine::Image* hint =
      MakePanel("SkipHint", c, {-290, 30}, {620, 76}, palette::kPanel, Anchor::BottomRight());
  MakeHudText("Text", &hint->transform(), "Not on your cards - SKIP!", {0, 0}, {590, 64}, 40,
              palette::kGold, TextAnchor::MiddleCenter);
  gc.SkipButtonHint = Hidden(&hint->gameObject());

  // ---- Messages
  gc.RoundIntroMessages.emplace_back(MakeBigMessage("ReadyMessage", c, "READY", palette::kGold));
  gc.RoundIntroMessages.emplace_back(MakeBigMessage("GoMessage", c, "GO!", palette::kGreen));
  gc.RoundOverMessages = MakeBigMessage("RoundOverMessage", c, "ROUND OVER", palette::kCream, 180);
  gc.PowrupsLockedIcon =
      Hidden(&MakeHudText("PowerupsLocked", c, "POWERUPS LOCKED", {40, 40}, {520, 60}, 36,
                          palette::kTeal, TextAnchor::MiddleLeft, Anchor::BottomLeft())
                  ->gameObject());

  // ---- Quit confirmation (drawn above everything)
  GameObject* overlayCanvas = MakeCanvas("OverlayCanvas", 20);
  engine::Image* overlay = MakePanel("ExitGameOverlay", &overlayCanvas->transform(), {0, 0}, {0, 0},
                                     Color{0, 0, 0, 0.7f}, Anchor::Stretch());
  engine::Image* box = Badge("Box", &overlay->transform(), {0, 0}, {900, 460}, palette::kPanelSolid,
                             Anchor::Center());
  MakeHudText("Question", &box->transform(), "Leave this round?", {0, 120}, {800, 100}, 64,
              palette::kCream, TextAnchor::MiddleCenter);
  MakeHudText("Warning", &box->transform(), "Cards bought for it are not refunded.", {0, 30},
              {800, 60}, 36, palette::kGold, TextAnchor::MiddleCenter);
  MakeButton(
      "Yes", &box->transform(), "LEAVE", {-200, -120}, {320, 120}, palette::kRed,
      [&gc] { gc.ConfirmQuitGame(); }, Anchor::Center(), 52);
  MakeButton(
      "No", &box->transform(), "KEEP PLAYING", {200, -120}, {320, 120}, palette::kGreen,
      [&gc] { gc.QuitGameClosePressed(); }, Anchor::Center(), 40);
  overlay->gameObject().SetActive(false);
  gc.ExitGameOverlay = &overlay->gameObject();

  // ---- Pause panel: an opaque box over a darkened table (nothing of the cards shows through)
  engine::Image* options = MakePanel("SettingsPanel", &overlayCanvas->transform(), {0, 0}, {0, 0},
                                     Color{0, 0, 0, 0.8f}, Anchor::Stretch());
  engine::Image* obox = Badge("Box", &options->transform(), {0, 0}, {900, 760},
                              palette::kPanelSolid, Anchor::Center());
  engine::Transform* ob = &obox->transform();
  MakeHudText("Title", ob, "PAUSED", {0, 280}, {800, 120}, 90, palette::kGold,
              TextAnchor::MiddleCenter);
  MakeHudText("Hint", ob, "The clock waits for you.", {0, 195}, {800, 50}, 34, palette::kCream,
              TextAnchor::MiddleCenter, Anchor::Center(), 0);
  auto* panel = options->gameObject().AddComponent<SettingsPanel>();
  panel->OnColor = palette::kGreen;
  MakeButton(
      "Resume", ob, "RESUME", {0, 80}, {520, 120}, palette::kGreen,
      [panel] { panel->ClosePressed(); }, Anchor::Center(), 56);
  auto addSwitch = [&](const char* name, const char* label, float x, SettingsPanel::Switch& sw,
                       void (SettingsPanel::*pressed)()) {
    engine::Button* b = MakeButton(
        name, ob, label, {x, -60}, {250, 100}, palette::kGreen,
        [panel, pressed] { (panel->*pressed)(); }, Anchor::Center(), 34);
    sw.Image = b->gameObject().GetComponent<engine::Image>();
    sw.Caption = b->gameObject().GetComponentInChildren<engine::Text>(true);
    sw.Label = label;
  };
  addSwitch("FxButton", "SOUND", -270, panel->FxButton, &SettingsPanel::ToggleFXPressed);
  addSwitch("MusicButton", "MUSIC", 0, panel->MusicButton, &SettingsPanel::ToggleMusicPressed);
  addSwitch("VoiceButton", "VOICE", 270, panel->VoiceButton, &SettingsPanel::ToggleVoicePressed);
  MakeButton(
      "LeaveRound", ob, "LEAVE ROUND", {0, -200}, {520, 110}, palette::kRed,
      [&gc, panel] {
        // The quit question takes over from the pause panel; backing out of it resumes.
        panel->Close();
        gc.QuitGamePressed();
      },
      Anchor::Center(), 44);
  MakeHudText("Keys", ob, "Esc: resume    F11: full screen", {0, -305}, {800, 44}, 28,
              palette::kCream, TextAnchor::MiddleCenter, Anchor::Center(), 0);
  options->gameObject().SetActive(false);
  gc.SettingsPanel = panel;
  keys->Panel = panel;
}

}  // namespace tb::content
