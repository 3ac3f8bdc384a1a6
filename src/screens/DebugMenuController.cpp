/*
 * Gathers log lines into a bounded text and turns panel buttons into calls on the running round or
 * the player's stats. Awake registers the panel as an overlay and as a log sink, and OnDestroy
 * undoes both. Update only flips _Shown on F1, while DrawOverlay draws the window and calls the
 * public operations, which look up the round themselves and do nothing when there is none. The
 * text lives in a shared Output, so the sink can still write to it while the panel is going away.
 */
#include "screens/DebugMenuController.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "cards/GameCardsView.h"
#include "catalogue/PowerupsManager.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"

namespace tb {

// The text area, kept by the log sink too (the sink is removed with the panel, but a line being
// written at that moment still finishes).
struct DebugMenuController::Output {
  std::string Text;
  bool Forwarding = false;  // a line of our own Log, already appended
  engine::Log::SinkId Sink = 0;

  // Adds one line, then drops old text from the front in whole lines. With 32800 characters held
  // against the limit of 32768, cut starts at 32; if the next line break is at 50, characters 0 to
  // 50 go and the text starts cleanly with the line after it.
  void Append(std::string_view line) {
    Text.append(line);
    Text.append("\r\n");
    if (Text.size() > kMaxOutput) {
      size_t cut = Text.size() - kMaxOutput;
      const size_t eol = Text.find('\n', cut);
      if (eol != std::string::npos) cut = eol + 1;
      Text.erase(0, cut);
    }
  }
};

namespace {

// The powerup buttons, in the panel's order (the powerups in play).
constexpr std::array<ePowerup, 21> kPowerupButtons{
    ePowerup::SingleDaub,      ePowerup::CoinSquare,   ePowerup::TreasureChests,
    ePowerup::DoubleXP,        ePowerup::DoubleCoins,  ePowerup::TimeWarp,
    ePowerup::SuperStar,       ePowerup::DaubsAway,    ePowerup::Coinbow,
    ePowerup::BlobDaub,        ePowerup::InstantBingo, ePowerup::Daub2,
    ePowerup::Daub3,           ePowerup::IceCards,     ePowerup::Daub4,
    ePowerup::InstantBlackout, ePowerup::FireCards,    ePowerup::Tsunami,
    ePowerup::Stampede,        ePowerup::GoldMine,     ePowerup::Daub5};

}  // namespace

// Output is made here rather than in Awake, so Log and DebugOutput have a valid text from
// construction on.
DebugMenuController::DebugMenuController() : _Output(std::make_shared<Output>()) {}
// Covers a panel destroyed without OnDestroy having run; after OnDestroy the id is already 0.
DebugMenuController::~DebugMenuController() { engine::Log::RemoveSink(_Output->Sink); }

void DebugMenuController::Awake() {
  engine::Overlay::Add(this);
  // The sink captures this shared pointer by value and not the panel itself, so Output lives as
  // long as either of them needs it.
  std::shared_ptr<Output> out = _Output;
  // Passes every line on, so the log still reaches stderr or whoever listened before us.
  out->Sink = engine::Log::PushSink(
      [out](engine::LogLevel, std::string_view text) {
        // Lines sent by our own Log were appended before they reached the engine log; taking them
        // here too would show them twice.
        if (!out->Forwarding) out->Append(text);
      },
      true);
}

// The overlay list and the log were both handed something of this panel in Awake, so both must let
// go before it is gone. Clearing Sink marks the removal as done for the destructor.
void DebugMenuController::OnDestroy() {
  engine::Overlay::Remove(this);
  engine::Log::RemoveSink(_Output->Sink);
  _Output->Sink = 0;
}

void DebugMenuController::Update() {
  if (engine::Input::GetKeyDown(engine::Key::F1)) {
    if (_Shown) {
      HideDebug();
    } else {
      ShowDebug();
    }
  }
}

void DebugMenuController::ShowDebug() { _Shown = true; }
void DebugMenuController::HideDebug() { _Shown = false; }

// The handle is tried first, and the camera is searched only when it no longer resolves, for
// example after a scene change. A failed search leaves the handle empty, so the next call searches
// again.
GameController* DebugMenuController::GetGameController() {
  if (GameController* gc = _GameController.Get()) return gc;
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return nullptr;
  GameController* gc = camera->gameObject().GetComponent<GameController>();
  _GameController = gc;
  return gc;
}

GameCardsView* DebugMenuController::GetGameCardsView() {
  GameController* gc = GetGameController();
  return gc ? gc->GetGameCardsView() : nullptr;
}

void DebugMenuController::RunPowerup(ePowerup powerup) {
  GameController* gc = GetGameController();
  GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr;
  GameCardsView* view = gc ? gc->GetGameCardsView() : nullptr;
  // A refused press returns before HideDebug, so the panel stays open and the button can be tried
  // again.
  if (!play || !view || view->AreAnyCardsLocked()) return;
  play->UsePowerup(powerup);
  HideDebug();
}

void DebugMenuController::FillCard(int index) {
  if (GameCardsView* view = GetGameCardsView()) view->DaubAllNumbers(index);
}

void DebugMenuController::ReduceTime() {
  GameController* gc = GetGameController();
  if (GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr) play->ReduceTimeLeft();
}

// Replaces the whole text, collected log lines included, and leaves it empty when there is no
// table. It bypasses Append, so the length limit is applied only when the next line arrives.
void DebugMenuController::TestDaubs() {
  GameCardsView* view = GetGameCardsView();
  _Output->Text = view ? view->TestDaubs() : std::string();
}

// The line is appended directly and the flag is raised only around the engine call, which makes
// the sink skip this one line. Leaving the flag set would silence the text area for all later
// engine logging.
void DebugMenuController::Log(const std::string& message) {
  _Output->Append(message);
  _Output->Forwarding = true;
  engine::Log::Info(message);
  _Output->Forwarding = false;
}

void DebugMenuController::IncreaseLevel() {
  auto& stats = Rarevu::Instance().GameData().Stats;
  stats.Level = std::min(stats.Level + 1, kMaxLevel);
}

void DebugMenuController::IncreaseCredits(int amount) {
  Rarevu::Instance().GameData().Stats.Credits += amount;
}

void DebugMenuController::IncreaseStandardPowerups(int amount) {
  PowerupsManager::AwardPowerups(ePowerupType::Basic, amount, Rarevu::Instance().GameData().Stats);
}

void DebugMenuController::IncreaseElitePowerups(int amount) {
  PowerupsManager::AwardPowerups(ePowerupType::Elite, amount, Rarevu::Instance().GameData().Stats);
}

// CardCount is static and so outlives the round. It is set before RoundOver so that whatever
// follows the end of the round already reads the new count.
void DebugMenuController::SetCardCount(int count) {
  GameController* gc = GetGameController();
  GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr;
  if (!play) return;
  RoundIntroState::CardCount = count;
  play->RoundOver(false);
}

const std::string& DebugMenuController::DebugOutput() const { return _Output->Text; }

void DebugMenuController::DrawOverlay() {
  // ImGui calls need a current context, and there is none when the game runs without a window.
  if (!ImGui::GetCurrentContext()) return;
  // FirstUseEver applies the position and size only when ImGui has none stored for this window, so
  // moving or resizing it is not undone on the next frame.
  ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(520, 640), ImGuiCond_FirstUseEver);
  bool open = true;
  // Begin returns false when the window is collapsed or fully clipped, yet End must still be
  // called to balance it. The close box clears open separately, so that is checked on both ways
  // out.
  if (!ImGui::Begin("Debug (F1)", &open)) {
    ImGui::End();
    if (!open) HideDebug();
    return;
  }
  GameController* gc = GetGameController();
  // Used only for the hint below. The powerup buttons stay clickable, and RunPowerup makes its own
  // checks.
  const bool inPlay = gc && gc->GetGamePlayState();
  if (ImGui::CollapsingHeader("Powerups", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (!inPlay) ImGui::TextDisabled("Only during play");
    for (size_t i = 0; i < kPowerupButtons.size(); ++i) {
      const ePowerup p = kPowerupButtons[i];
      const std::string label = PowerupsManager::GetPowerupName(p).value_or("?");
      // Starts a new row at every third button: indices 0, 3, 6 and so on skip SameLine, which
      // lays the 21 buttons out in seven rows.
      if (i % 3 != 0) ImGui::SameLine();
      if (ImGui::Button(label.c_str(), ImVec2(150, 0))) RunPowerup(p);
    }
  }
  if (ImGui::CollapsingHeader("Round", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (ImGui::Button("Reduce time")) ReduceTime();
    ImGui::SameLine();
    if (ImGui::Button("Test daubs")) TestDaubs();
    ImGui::Text("Fill card:");
    for (int i = 0; i < 10; ++i) {
      ImGui::SameLine();
      char label[16];
      // ImGui shows only the part before ## but builds the button's id from the whole label.
      // Without the suffixes, the 3 in this row and the 3 in the card count row below would share
      // an id and clash.
      std::snprintf(label, sizeof label, "%d##fill", i);
      if (ImGui::SmallButton(label)) FillCard(i);
    }
    ImGui::Text("End with cards:");
    for (int n = 3; n <= 10; ++n) {
      ImGui::SameLine();
      char label[16];
      std::snprintf(label, sizeof label, "%d##cards", n);
      if (ImGui::SmallButton(label)) SetCardCount(n);
    }
  }
  if (ImGui::CollapsingHeader("Player", ImGuiTreeNodeFlags_DefaultOpen)) {
    const auto& stats = Rarevu::Instance().GameData().Stats;
    // Drawn before the buttons, so a change made by one of them shows on the next frame.
    ImGui::Text("Level %d  Credits %d", stats.Level, stats.Credits);
    if (ImGui::Button("Level +1")) IncreaseLevel();
    ImGui::SameLine();
    if (ImGui::Button("Credits +1000")) IncreaseCredits(1000);
    ImGui::SameLine();
    if (ImGui::Button("Standard +10")) IncreaseStandardPowerups(10);
    ImGui::SameLine();
    if (ImGui::Button("Elite +10")) IncreaseElitePowerups(10);
  }
  ImGui::Separator();
  ImGui::BeginChild("log", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
  const std::string& text = _Output->Text;
  // Given by start and end and printed unformatted, so a percent sign in a log line is not read as
  // a format.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  // Follows new lines only while the view is already at the bottom; scrolling up to read older
  // lines is left undisturbed.
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  ImGui::End();
  if (!open) HideDebug();
}

}  // namespace tb
