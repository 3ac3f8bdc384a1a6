/*
 * Drives a strip of room buttons and refreshes the rest of the screen from the room the strip
 * selects. Start saves the bars' full sizes first, since later fills are measured from them, then
 * places the strip and fills everything once. Each frame Update reads the pointer or advances the
 * scroll, and a change of selection passes through _SelectedStage to the collection panel and the
 * preview. Pressing an unlocked room's button stores the room in the root and loads the next
 * scene.
 */
#include "screens/StageSelectController.h"

#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "screens/OptionsMenuController.h"
#include "screens/ScreenActions.h"
#include "screens/TutorialController.h"

namespace tb {

int StageSelectController::_SelectedStage = 0;
int StageSelectController::_lastSelectedStage = -1;

namespace {
using ui::ButtonSound;
using ui::SetActive;

constexpr int kItemsPerRoom = 10;
constexpr float kMaxPayout = 6.5f;

// Gives null when the path finds nothing. SetText and SetActive accept that null, so a button
// lacking a child is still filled as far as it goes.
engine::GameObject* Child(engine::GameObject& parent, std::string_view path) {
  engine::Transform* t = parent.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void SetText(engine::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<engine::Text>() : nullptr) t->text = text;
}

}  // namespace

void StageSelectController::Start() {
  if (auto* bar = CollectionItemCountBar.Get()) {
    const engine::Vec2 size = bar->size();
    _OriginalCICBarRect = engine::Rect{0, 0, size.x, size.y};
  }
  // The bars' full sizes, so that filling the buttons again never shortens them twice.
  for (const auto& handle : StageButtons) {
    engine::GameObject* fill = handle.Get() ? Child(*handle.Get(), "PayoutFillBG") : nullptr;
    auto* rect = fill ? fill->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Vec2 size = rect ? rect->size() : engine::Vec2(0.0f);
    // Pushed for empty handles and missing fills too, as a zero rect, so that entry i here stays
    // the entry of StageButtons[i].
    _OriginalPayoutRects.push_back(engine::Rect{0, 0, size.x, size.y});
  }
  _Strip.Count = std::max(1, static_cast<int>(StageButtons.size()));
  _Strip.JumpTo(_SelectedStage);
  // Read back from the strip, so both hold the same index whatever JumpTo made of the request.
  _SelectedStage = _Strip.Selected;
  // The last visit's preview went with its scene: coming back to the same room builds it again.
  _lastSelectedStage = -1;
  SetActive(LeftButton.Get(), false);
  FillStageButtons();
  FillCollectionPanel();
  UpdateStage();
  if (auto* strip = StagesPanel.Get()) {
    // Update returns before it moves the panel while the strip is at rest, so the first position
    // has to be set here.
    engine::Vec3 p = strip->transform().localPosition();
    p.x = -_Strip.Scroll;
    strip->transform().SetLocalPosition(p);
  }
  SetActive(LeftButton.Get(), _Strip.HasPrevious());
  SetActive(RightButton.Get(), _Strip.HasNext());
  if (auto* panel = SettingsPanel.Get()) {
    // The callback holds a handle and tests it on each call, rather than keeping a bare pointer to
    // the controller.
    const engine::Handle<StageSelectController> self(this);
    panel->SetCloseCallback([self] {
      if (auto* s = self.Get()) s->_Strip.TouchValid = false;
    });
  }
}

void StageSelectController::FillStageButtons() {
  const int level = Rarevu::Instance().GameData().Stats.Level;
  for (size_t i = 0; i < StageButtons.size(); ++i) {
    engine::GameObject* button = StageButtons[i].Get();
    if (!button) continue;
    const auto room = static_cast<eRoom>(i);
    const int unlock = RoomsManager::GetRoomUnlockLevel(room);
    // The unlock level itself is enough: with an unlock level of 5, a player at 4 finds the room
    // locked and a player at 5 finds it open.
    const bool locked = level < unlock;
    engine::GameObject* lock = Child(*button, "StageLock");
    SetActive(lock, locked);
    SetActive(Child(*button, "StageUnlock"), !locked);
    if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(!locked);
    SetText(Child(*button, "CardCostText"),
            "CARD COST " + std::to_string(RoomsManager::GetCardCostForRoom(room)));
    if (lock) SetText(Child(*lock, "UnlockText"), "LEVEL " + std::to_string(unlock) + " UNLOCKS");
    engine::GameObject* fill = Child(*button, "PayoutFillBG");
    auto* rect = fill ? fill->GetComponent<engine::RectTransform>() : nullptr;
    // The saved sizes exist only after Start. A call before that leaves the bars as they are
    // instead of reading past the list.
    if (rect && i < _OriginalPayoutRects.size()) {
      Utils::SetBarRect(RoomsManager::GetPayoutForRoom(room), kMaxPayout, _OriginalPayoutRects[i],
                        *rect, true);
    }
  }
}

void StageSelectController::FillCollectionPanel() {
  const auto room = static_cast<eRoom>(_SelectedStage);
  const int n = Rarevu::Instance().GameData().Stats.CountOwnedPowerupsForRoom(room);
  if (auto* t = CollectionItemCountText.Get()) t->text = std::to_string(n);
  if (auto* bar = CollectionItemCountBar.Get()) {
    Utils::SetBarRect(static_cast<float>(n), kItemsPerRoom, _OriginalCICBarRect, *bar, false);
  }
  // At 9 items the number shows under the usual caption; at 10 the number is hidden, the caption
  // changes and the tick appears.
  const bool complete = n == kItemsPerRoom;
  if (auto* t = CollectionItemText.Get())
    t->text = complete ? "COLLECTION COMPLETE" : "COLLECTION ITEMS";
  if (auto* t = CollectionItemCountText.Get()) t->gameObject().SetActive(!complete);
  SetActive(CollectionItemTick.Get(), complete);
}

void StageSelectController::UpdateStage() {
  // Repeated calls for the same room stop here and keep the preview. The value -1 matches no room,
  // so it forces a rebuild.
  if (_SelectedStage == _lastSelectedStage) return;
  _lastSelectedStage = _SelectedStage;
  const auto& stats = Rarevu::Instance().GameData().Stats;
  engine::Log::Warning("UpdateStage " + std::to_string(stats.Level));
  if (auto* old = _CurrentStage.Get()) engine::GameObject::Destroy(old);
  const auto room = static_cast<eRoom>(_SelectedStage);
  // InstantiatePreview returns null for a room without a stage, so CurrentStage() can be null
  // after this.
  _CurrentStage = Stages.InstantiatePreview(room);
  // Both materials must be there before either is picked; with fewer, the quad keeps the one it
  // has.
  if (auto* quad = StageQuad.Get(); quad && Stages.StageMaterials.size() >= 2) {
    const bool unlocked = stats.Level >= RoomsManager::GetRoomUnlockLevel(room);
    quad->SetSharedMaterial(Stages.StageMaterials[unlocked ? 0 : 1]);
  }
}

void StageSelectController::Update() {
  // This check and the tutorial's come before the Escape test, so an Escape meant for an open
  // overlay does not also leave the screen from here.
  if (auto* panel = SettingsPanel.Get(); panel && panel->IsShowing()) return;
  if (TutorialController::IsOpen()) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape)) {
    BackButtonPressed();
    return;
  }
  if (!_Strip.IsScrolling()) {
    _Strip.ReadPointer();
    // Asked a second time because ReadPointer may have just started a scroll. In that case the
    // same frame goes on to Advance; otherwise only the arrows are refreshed.
    if (!_Strip.IsScrolling()) {
      SetActive(LeftButton.Get(), _Strip.HasPrevious());
      SetActive(RightButton.Get(), _Strip.HasNext());
      return;
    }
  }
  // The selection changes only in a frame where Advance returns true, while the panel below
  // follows Scroll in every scrolling frame.
  if (_Strip.Advance(engine::Time::deltaTime())) {
    _SelectedStage = _Strip.Selected;
    engine::Log::Info("Set selected stage to " + std::to_string(_SelectedStage));
    FillCollectionPanel();
    UpdateStage();
  }
  if (auto* strip = StagesPanel.Get()) {
    engine::Vec3 p = strip->transform().localPosition();
    // The panel moves against the scroll: a Scroll of 300 puts it at x = -300.
    p.x = -_Strip.Scroll;
    strip->transform().SetLocalPosition(p);
  }
}

void StageSelectController::PreviousStagePressed() {
  ButtonSound();
  _Strip.StartBackward();
}

void StageSelectController::NextStagePressed() {
  ButtonSound();
  _Strip.StartForward();
}

void StageSelectController::StartStagePressed(int room) {
  // The end of a swipe over a room's button is a swipe, not a choice.
  if (_Strip.PointerTravel() > CarouselScroll::MinSwipe || _Strip.IsScrolling() || leaving_) return;
  // Tested before the cast, so only an index that has a button is treated as a room.
  if (room < 0 || room >= static_cast<int>(StageButtons.size())) return;
  const auto r = static_cast<eRoom>(room);
  if (!RoomsManager::IsRoomUnlocked(r, Rarevu::Instance().GameData().Stats)) return;
  ButtonSound();
  // Set before the load is requested, so another press during the change of scene is dropped by
  // the first check above.
  leaving_ = true;
  // A button of a neighbouring room, in view at the screen's edge, picks that room.
  _SelectedStage = room;
  Rarevu::Instance().CurrentRoom = r;
  engine::SceneManager::LoadScene("BuyCards");
  _lastSelectedStage = -1;
}

void StageSelectController::BackButtonPressed() {
  ButtonSound();
  engine::SceneManager::LoadScene("MainMenu");
}

}  // namespace tb
