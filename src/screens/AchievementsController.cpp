/*
 * Shows the player's achievements page by page and opens a description panel for one of them.
 * SetPage is the single place that changes the page: it refills the ten slots from the record,
 * updates the page icons and moves the focus marker. Pointer and keyboard input both arrive in
 * Update and meet in ShowInfo, which combines the current page with a 0-based slot to find the
 * achievement. Start must measure the experience bar before the first draw resizes it.
 */
#include "screens/AchievementsController.h"

#include <algorithm>
#include <charconv>

#include "catalogue/AchievementsManager.h"
#include "catalogue/LevelManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "screens/ScreenActions.h"
#include "screens/ScreenText.h"

namespace tb {

namespace {

// Walks the whole subtree, since a trophy's renderers may sit on child objects; objects without a
// renderer are passed over.
void SetMaterialRecurse(engine::GameObject& obj, const std::shared_ptr<engine::Material>& m) {
  if (auto* r = obj.GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(m);
  for (engine::Transform* child : obj.transform().children())
    SetMaterialRecurse(child->gameObject(), m);
}

}  // namespace

void DrawExperience(const engine::Handle<engine::RectTransform>& bar, const engine::Rect& full,
                    const engine::Handle<engine::Text>& xpText,
                    const engine::Handle<engine::Text>& levelText) {
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  const int32_t need = LevelManager::GetXPToNextLevel(stats.Level);
  // Only the bar is clamped; the text shows the raw value. With 250 XP and 200 needed, the bar is
  // drawn for 200 while the text reads "250/200". The inner max keeps the upper bound from falling
  // below 0, which std::clamp requires.
  const float xp = static_cast<float>(std::clamp(stats.XP, 0, std::max(need, 0)));
  if (engine::RectTransform* b = bar.Get())
    Utils::SetBarRect(xp, static_cast<float>(need), full, *b, true);
  screens::SetText(xpText, std::to_string(stats.XP) + "/" + std::to_string(need));
  screens::SetText(levelText, std::to_string(stats.Level));
}

void AchievementsController::Start() {
  // The full-width rect is kept because each draw sizes the bar from it; measuring after a draw
  // would take the shortened bar as full.
  if (engine::RectTransform* bar = XPBar.Get()) _OriginalXPBarRect = bar->rect();
  DrawExperience(XPBar, _OriginalXPBarRect, XPText, LevelText);
  SetPage(0);
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  screens::SetText(BingosAmountText, std::to_string(stats.Bingos));
  screens::SetText(BlackoutsAmountText, std::to_string(stats.Blackouts));
  screens::SetText(MegaBlackoutsAmountText, std::to_string(stats.MegaBlackouts));
  screens::SetText(UltraBlackoutsAmountText, std::to_string(stats.UltraBlackouts));
  screens::SetText(CurrentAchievementsText, std::to_string(stats.GetAwardedAchievementsCount()));
}

void AchievementsController::SetPage(int page) {
  // Out-of-range pages are pulled to the nearest end: -1 becomes 0 and 12 becomes 9.
  _CurrentPage = std::clamp(page, 0, _MaxPages - 1);
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  for (int i = 0; i < _TrophiesPerPage; ++i) {
    // Achievements fill the pages in enumeration order: page 3, slot 4 is achievement 34, counting
    // from 0.
    const auto a = static_cast<eAchievement>(_CurrentPage * _TrophiesPerPage + i);
    const AchievementsManager::Achievement* info = AchievementsManager::GetAchievement(a);
    screens::SetText(TrophyText[i], info ? info->Name : "missing");
    // A slot without an achievement counts as not earned, so it reads "missing" and gets the unlit
    // material.
    const bool earned = info && stats.IsAchievementAwarded(a);
    if (engine::GameObject* trophy = Trophies[i].Get()) {
      if (const auto& m = TrophyMaterials[earned ? 0 : 1]) SetMaterialRecurse(*trophy, m);
    }
  }
  for (size_t i = 0; i < PageIcons.size(); ++i) {
    if (engine::Image* icon = PageIcons[i].Get())
      icon->SetSprite(PageIconSprites[static_cast<int>(i) == _CurrentPage ? 1 : 0]);
  }
  PlaceFocus();
}

void AchievementsController::PreviousPage() {
  if (_CurrentPage > 0) SetPage(_CurrentPage - 1);
}

void AchievementsController::NextPage() {
  if (_CurrentPage < _MaxPages - 1) SetPage(_CurrentPage + 1);
}

bool AchievementsController::InfoShowing() const {
  const engine::GameObject* p = AchievementInfoPanel.Get();
  return p && p->activeSelf();
}

void AchievementsController::Update() {
  switch (swipe_.Poll(InfoShowing())) {
    case PageSwipe::eGesture::Tap:
      Tapped();
      break;
    case PageSwipe::eGesture::PageBack:
      PreviousPage();
      break;
    case PageSwipe::eGesture::PageOn:
      NextPage();
      break;
    case PageSwipe::eGesture::None:
      break;
  }
  // Keys are read after the gesture has been handled, so InfoShowing is asked again below: a tap
  // may have opened the panel in this same frame.
  const PageSwipe::eKey key = PageSwipe::PollKey();
  if (key == PageSwipe::eKey::None) return;
  if (InfoShowing()) {
    // While the panel is open, the other keys are swallowed, so the page and focus cannot move
    // behind it.
    if (key == PageSwipe::eKey::Escape || key == PageSwipe::eKey::Enter) CloseInfoPanel();
    return;
  }
  if (key == PageSwipe::eKey::Escape) {
    OnBackToMainMenu();
  } else if (key == PageSwipe::eKey::Enter) {
    ShowInfo(swipe_.Focus());
  } else {
    const int page = swipe_.MoveFocus(key, _CurrentPage, _MaxPages);
    if (page != _CurrentPage) {
      SetPage(page);
    } else {
      // SetPage places the marker itself, so only a move within the page needs this call.
      PlaceFocus();
    }
  }
}

void AchievementsController::PlaceFocus() { swipe_.PlaceMarker(FocusMarker.Get(), FocusSlots); }

void AchievementsController::OnBackToMainMenu() {
  ui::ButtonSound();
  engine::SceneManager::LoadScene("MainMenu");
}

void AchievementsController::CloseInfoPanel() {
  ui::ButtonSound();
  swipe_.IgnoreThisFrame();
  if (engine::GameObject* p = AchievementInfoPanel.Get()) p->SetActive(false);
}

std::optional<std::pair<engine::GameObject*, engine::RaycastHit>>
AchievementsController::FindHitObject(engine::Vec2 pos, const std::string& tag) {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return std::nullopt;
  const auto hit = engine::Physics::Raycast(cam->ScreenPointToRay(pos));
  if (!hit) return std::nullopt;
  engine::GameObject* obj = &hit->gameObject();
  // Only the first object hit is tested, so an object with another tag in front blocks the one
  // behind it. An empty tag accepts any object.
  if (!tag.empty() && !obj->CompareTag(tag)) return std::nullopt;
  return std::make_pair(obj, *hit);
}

int AchievementsController::SlotNumber(const std::string& name) {
  if (name.size() <= 6) return -1;
  int n = -1;
  const char* first = name.data() + 6;
  const char* last = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(first, last, n);
  // The rest of the name must be a number to its last character: "Trophy10" gives 10, while
  // "Trophy1x" stops early and gives -1, as does a number too large for int.
  if (ec != std::errc{} || ptr != last) return -1;
  return n;
}

std::string AchievementsController::AwardDateText(const DateTime& date) {
  std::string iso = date.ToIsoString();  // YYYY-MM-DDTHH:MM:SS.fffffff
  // The first 19 characters end at the seconds, which drops the fraction; index 10 is the T
  // between date and time.
  iso.resize(std::min<size_t>(iso.size(), 19));
  if (iso.size() > 10) iso[10] = ' ';
  return iso;
}

void AchievementsController::Tapped() {
  const auto hit = FindHitObject(swipe_.TapPosition(), "Card");
  if (!hit) return;
  const int n = SlotNumber(hit->first->name());
  // Names count from 1 and slots from 0, so "Trophy10" becomes slot 9. The -1 of a name without a
  // number is turned away here too.
  if (n <= 0 || n > _TrophiesPerPage) return;
  swipe_.SetFocus(n - 1);
  PlaceFocus();
  ShowInfo(n - 1);
}

bool AchievementsController::ShowInfo(int slot) {
  const auto a = static_cast<eAchievement>(_CurrentPage * _TrophiesPerPage + slot);
  const AchievementsManager::Achievement* info = AchievementsManager::GetAchievement(a);
  // This check comes before the sound and the panel, so a slot without an achievement gives no
  // response at all.
  if (!info) return false;
  ui::ButtonSound();
  if (engine::GameObject* p = AchievementInfoPanel.Get()) p->SetActive(true);
  screens::SetText(AchievementInfoName, info->Name);
  screens::SetText(AchievementInfoName2, info->Name);
  screens::SetText(AchievementInfoDescription, info->Description);
  const auto date = Rarevu::Instance().GameData().Stats.GetAchievementAwardedDate(a);
  screens::SetText(AchievementInfoDate, date ? "Achievement won on: " + AwardDateText(*date)
                                             : "Achievement not yet earned");
  return true;
}

}  // namespace tb
