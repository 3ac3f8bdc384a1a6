#include "content/GameHud.h"

#include <string>

#include "content/Palette.h"
#include "content/UIBuilder.h"
#include "engine/GameObject.h"
#include "round/GameController.h"
#include "screens/SettingsPanel.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;

namespace {

// A dark outline with a coloured face.
engine::Image* Badge(const std::string& name, engine::Transform* parent, Vec2 pos, Vec2 size,
                     Color face, Anchor anchor) {
  engine::Image* outline = MakePanel(name, parent, pos, size, palette::kShadow, anchor);
  MakePanel("Face", &outline->transform(), {0, 0}, {size.x - 10, size.y - 10}, face);
  return outline;
}

GameObject* Hidden(GameObject* o) {
  o->SetActive(false);
  return o;
}

// A big centred message with a drop shadow; the returned object is what pops and hides.
GameObject* BigMessage(const std::string& name, engine::Transform* parent, const std::string& text,
                       Color color, float size = 220, float y = 60) {
  GameObject* root = MakeRect(name, parent, {0, y}, {1800, 320});
  MakeText("Shadow", &root->transform(), text, {8, -8}, {1800, 320}, size, palette::kShadow,
           TextAnchor::MiddleCenter, true);
  MakeText("Text", &root->transform(), text, {0, 0}, {1800, 320}, size, color,
           TextAnchor::MiddleCenter, true);
  return Hidden(root);
}

}  // namespace

void BuildGameHud(GameController& gc) {
  GameObject* canvas = MakeCanvas("HUDCanvas", 10);
  engine::Transform* c = &canvas->transform();
  gc.UICanvas = canvas;

  // ---- Round clock, top left
  engine::Image* clock =
      Badge("Clock", c, {24, -112}, {300, 150}, palette::kPanel, Anchor::TopLeft());
  engine::Transform* ct = &clock->transform();
  MakeText("Label", ct, "TIME", {0, 40}, {280, 50}, 34, palette::kGold, TextAnchor::MiddleCenter,
           true);
  gc.GameTimeLeftText = MakeText("GameTimeLeft", ct, "0:00", {0, -14}, {280, 90}, 80,
                                 palette::kCream, TextAnchor::MiddleCenter, true);
  gc.TimerPausedIcon = Hidden(&MakeText("TimerPaused", ct, "FROZEN", {0, -98}, {280, 40}, 30,
                                        palette::kTeal, TextAnchor::MiddleCenter, true)
                                   ->gameObject());
  gc.TimePenaltyAnim = Hidden(&MakeText("TimePenalty", ct, "-3 SEC", {330, -14}, {300, 90}, 64,
                                        palette::kRed, TextAnchor::MiddleLeft, true)
                                   ->gameObject());
  gc.TimeWarpAnim = Hidden(&MakeText("TimeWarp", ct, "TIME WARP!", {330, -14}, {420, 90}, 56,
                                     palette::kTeal, TextAnchor::MiddleLeft, true)
                                ->gameObject());

  // The coin and star counters and the bonus letters belong to the table (BuildTableHud).

  // ---- Pause and quit, top right corner
  MakeButton(
      "PauseButton", c, "II", {-30, -24}, {100, 100}, palette::kTeal,
      [&gc] { gc.OnPausePressed(); }, Anchor::TopRight(), 48);
  MakeButton(
      "QuitButton", c, "X", {-30, -140}, {100, 100}, palette::kRed, [&gc] { gc.QuitGamePressed(); },
      Anchor::TopRight(), 48);

  gc.BonusUnlockOverlay =
      BigMessage("BonusUnlocked", c, "BONUS ROUND UNLOCKED!", palette::kGold, 90, -330);

  // ---- Skip, bottom right
  engine::Button* skip = MakeButton(
      "SkipButton", c, "SKIP", {-20, 20}, {250, 110}, palette::kMagenta,
      [&gc] { gc.OnSkipPressed(); }, Anchor::BottomRight(), 56);
  gc.SkipButton = skip;
  // The blocker covers the button (and takes its presses) while a refused skip cools down.
  gc.SkipButtonBlocker = Hidden(&MakePanel("SkipBlocker", c, {-20, 20}, {250, 110},
                                           Color{0.1f, 0.1f, 0.1f, 0.75f}, Anchor::BottomRight())
                                     ->gameObject());
  gc.SkipButtonHint =
      Hidden(&MakeText("SkipHint", c, "Not on your cards - SKIP!", {-360, 80}, {600, 60}, 40,
                       palette::kGold, TextAnchor::MiddleRight, true, Anchor::BottomRight())
                  ->gameObject());

  // ---- Messages
  gc.RoundIntroMessages.emplace_back(BigMessage("ReadyMessage", c, "READY", palette::kGold));
  gc.RoundIntroMessages.emplace_back(BigMessage("GoMessage", c, "GO!", palette::kGreen));
  gc.RoundOverMessages = BigMessage("RoundOverMessage", c, "ROUND OVER", palette::kCream, 180);
  gc.PowrupsLockedIcon =
      Hidden(&MakeText("PowerupsLocked", c, "POWERUPS LOCKED", {40, 40}, {520, 60}, 36,
                       palette::kTeal, TextAnchor::MiddleLeft, true, Anchor::BottomLeft())
                  ->gameObject());

  // ---- Quit confirmation (drawn above everything)
  GameObject* overlayCanvas = MakeCanvas("OverlayCanvas", 20);
  engine::Image* overlay = MakePanel("ExitGameOverlay", &overlayCanvas->transform(), {0, 0}, {0, 0},
                                     Color{0, 0, 0, 0.7f}, Anchor::Stretch());
  engine::Image* box =
      Badge("Box", &overlay->transform(), {0, 0}, {900, 460}, palette::kPanel, Anchor::Center());
  MakeText("Question", &box->transform(), "Leave this round?", {0, 120}, {800, 100}, 64,
           palette::kCream, TextAnchor::MiddleCenter, true);
  MakeText("Warning", &box->transform(), "Cards bought for it are not refunded.", {0, 30},
           {800, 60}, 36, palette::kGold);
  MakeButton(
      "Yes", &box->transform(), "LEAVE", {-200, -120}, {320, 120}, palette::kRed,
      [&gc] { gc.ConfirmQuitGame(); }, Anchor::Center(), 52);
  MakeButton(
      "No", &box->transform(), "KEEP PLAYING", {200, -120}, {320, 120}, palette::kGreen,
      [&gc] { gc.QuitGameClosePressed(); }, Anchor::Center(), 40);
  overlay->gameObject().SetActive(false);
  gc.ExitGameOverlay = &overlay->gameObject();

  // ---- Options panel (paused)
  engine::Image* options = MakePanel("SettingsPanel", &overlayCanvas->transform(), {0, 0}, {0, 0},
                                     Color{0, 0, 0, 0.6f}, Anchor::Stretch());
  engine::Image* obox =
      Badge("Box", &options->transform(), {0, 0}, {900, 520}, palette::kPanel, Anchor::Center());
  MakeText("Title", &obox->transform(), "PAUSED", {0, 160}, {800, 120}, 90, palette::kGold,
           TextAnchor::MiddleCenter, true);
  auto* panel = options->gameObject().AddComponent<SettingsPanel>();
  panel->OnColor = palette::kGreen;
  auto addSwitch = [&](const char* name, const char* label, float x, SettingsPanel::Switch& sw,
                       void (SettingsPanel::*pressed)()) {
    engine::Button* b = MakeButton(
        name, &obox->transform(), label, {x, 20}, {270, 110}, palette::kGreen,
        [panel, pressed] { (panel->*pressed)(); }, Anchor::Center(), 34);
    sw.Image = b->gameObject().GetComponent<engine::Image>();
    sw.Caption = b->gameObject().GetComponentInChildren<engine::Text>(true);
    sw.Label = label;
  };
  addSwitch("FxButton", "SOUND", -290, panel->FxButton, &SettingsPanel::ToggleFXPressed);
  addSwitch("MusicButton", "MUSIC", 0, panel->MusicButton, &SettingsPanel::ToggleMusicPressed);
  addSwitch("VoiceButton", "VOICE", 290, panel->VoiceButton, &SettingsPanel::ToggleVoicePressed);
  MakeButton(
      "Resume", &obox->transform(), "RESUME", {0, -150}, {420, 120}, palette::kMagenta,
      [panel] { panel->ClosePressed(); }, Anchor::Center(), 56);
  options->gameObject().SetActive(false);
  gc.SettingsPanel = panel;
}

}  // namespace tb::content
