/*
 * Presents one chest reward at a time. Each ShowWon method records whether the reward is a
 * collection item, opens its panel through Open, fills the texts and schedules the picture or the
 * item model for half a second later. The chest animation runs alongside as its own coroutine. The
 * ids of these coroutines and delays go into _Running, so CleanUp can stop what is still pending
 * before it hides everything.
 */
#include "round/ChestDialog.h"

#include <algorithm>
#include <string>

#include "catalogue/CollectionItemsManager.h"
#include "catalogue/PowerupsManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/Utils.h"
#include "round/CollectionItemFoundDialog.h"

namespace tb {

using engine::GameObject;
using engine::Vec3;

namespace {
void SetActive(const engine::Handle<GameObject>& h, bool active) {
  if (GameObject* go = h.Get()) go->SetActive(active);
}
void SetText(const engine::Handle<engine::Text>& h, const std::string& text) {
  if (auto* t = h.Get()) t->text = text;
}
}  // namespace

std::string ChestDialog::ChestsText(int32_t amount, int32_t chests) {
  // The smaller number keeps the text from naming more chests than there were rewards: 2 credits
  // with 5 chests reads "from 2 chests!".
  return "from " + std::to_string(std::min(chests, amount)) + " chests!";
}

std::string ChestDialog::PowerupText(ePowerup powerup, int32_t count) {
  const std::string name = PowerupsManager::GetPowerupName(powerup).value_or("");
  return name + (count == 1 ? " powerup!" : " powerups!");
}

void ChestDialog::Open(GameObject* panel) {
  Show();
  // Kept in _Running so that closing the dialog early also stops the chest animation.
  _Running.push_back(StartCoroutine(ShowChest_CO()));
  if (panel) panel->SetActive(true);
}

void ChestDialog::ShowAwardImageSoon(std::shared_ptr<engine::Sprite> sprite) {
  // The sprite is set at once but the image is only activated by the delay, so the picture appears
  // already correct.
  if (auto* img = ChestAwardImage.Get()) img->SetSprite(std::move(sprite));
  _Running.push_back(Utils::RunAfterDelay(*this, 0.5f, [this] {
    if (auto* img = ChestAwardImage.Get()) img->gameObject().SetActive(true);
  }));
}

void ChestDialog::ShowWonCollectionItem(eCollectionItem item) {
  // Stored before the delayed step, which reads it to build the model; PostShare reads it too.
  _CollectionItem = item;
  Open(CollectionItemFoundPanel.Get());
  const auto* info = CollectionItemsManager::GetCollectionItem(item);
  SetText(ItemNameText, info ? info->Name : std::string());
  if (auto* cam = ShadowCardCam.Get()) cam->SetActive(true);
  _Running.push_back(Utils::RunAfterDelay(*this, 0.5f, [this] {
    SetActive(ShareButton, true);
    GameObject* model = CreateItemModel(ShadowCards, ToInt(_CollectionItem), ShadowCardCam.Get(),
                                        ItemModelPosition);
    if (!model) return;
    // Starts at zero size so that the scaling coroutine can grow it from nothing in 0.15 seconds.
    model->transform().SetLocalScale(Vec3(0.0f));
    _CollectionItemObject = model;
    _Turn = 0.0f;
    _Running.push_back(StartCoroutine(ScaleObject_CO(model, ItemModelScale, 0.15f)));
  }));
}

void ChestDialog::ShowWonCredits(int32_t credits, int32_t chests) {
  // MaxCollectionItems stands for "no item" and makes PostShare refuse; without it, an item from
  // an earlier reward could still be shared. The coin and powerup rewards do the same.
  _CollectionItem = eCollectionItem::MaxCollectionItems;
  Open(CreditsFoundPanel.Get());
  SetText(CreditsChestsCount, ChestsText(credits, chests));
  SetText(CreditsCount, std::to_string(credits));
  ShowAwardImageSoon(CreditsSprite);
}

void ChestDialog::ShowWonCoins(int32_t coins, int32_t chests) {
  _CollectionItem = eCollectionItem::MaxCollectionItems;
  Open(CoinsFoundPanel.Get());
  SetText(CoinsChestsCount, ChestsText(coins, chests));
  SetText(CoinsCount, std::to_string(coins));
  ShowAwardImageSoon(CoinsSprite);
}

void ChestDialog::ShowWonPowerups(ePowerup powerup, int32_t count) {
  _CollectionItem = eCollectionItem::MaxCollectionItems;
  Open(PowerupsFoundPanel.Get());
  // A powerup value of 3 picks index 2. A value of 0 gives -1, which wraps to a huge unsigned
  // number, fails the bounds check and leaves the picture without a sprite.
  const auto index = static_cast<size_t>(ToInt(powerup) - 1);
  ShowAwardImageSoon(index < PowerupSprites.size() ? PowerupSprites[index] : nullptr);
  SetText(PowerupChestText, PowerupText(powerup, count));
  SetText(PowerupsCount, std::to_string(count));
}

engine::Coroutine ChestDialog::ShowChest_CO() {
  GameObject* chest = Chest.Get();
  if (!chest) co_return;
  SetActive(PowerupBurst, false);
  SetActive(ChestClosed, true);
  SetActive(ChestOpened, false);
  chest->SetActive(true);
  engine::Transform& t = chest->transform();
  t.SetLocalScale(Vec3(30.0f));
  // Slide in from the right.
  for (float elapsed = 0.0f; elapsed < 0.15f; elapsed += engine::Time::deltaTime()) {
    const Vec3 p = t.localPosition();
    // At elapsed 0 this gives 236 * 0.15 + 24 = 59.4, falling to 24 as elapsed nears 0.15.
    t.SetLocalPosition(Vec3(236.0f * (0.15f - elapsed) + 24.0f, p.y, p.z));
    co_await engine::NextFrame();
  }
  const Vec3 p = t.localPosition();
  // The loop stops before it computes the end point, so the resting place is set exactly here.
  t.SetLocalPosition(Vec3(24.0f, p.y, p.z));
  co_await engine::WaitForSeconds(0.5f);
  // The lid flies open with the burst.
  SetActive(ChestClosed, false);
  SetActive(ChestOpened, true);
  SetActive(PowerupBurst, true);
  co_await engine::WaitForSeconds(1.5f);
  const Vec3 start = t.localScale();
  // The factor falls by 3 a second, so the chest vanishes in about a third of a second; the line
  // after the loop sets the exact zero.
  for (float factor = 1.0f; factor > 0.0f; factor -= 3.0f * engine::Time::deltaTime()) {
    t.SetLocalScale(start * factor);
    co_await engine::NextFrame();
  }
  t.SetLocalScale(Vec3(0.0f));
}

engine::Coroutine ChestDialog::ScaleObject_CO(engine::Handle<GameObject> obj, float target,
                                              float duration) {
  for (float elapsed = 0.0f; elapsed < duration; elapsed += engine::Time::deltaTime()) {
    // Looked up again each frame, because the object may be destroyed while the coroutine waits.
    GameObject* go = obj.Get();
    if (!go) co_return;
    go->transform().SetLocalScale(Vec3(target * elapsed / duration));
    co_await engine::NextFrame();
  }
  if (GameObject* go = obj.Get()) go->transform().SetLocalScale(Vec3(target));
}

void ChestDialog::Update() {
  if (GameObject* model = _CollectionItemObject.Get()) {
    // Degrees; at the default 60 a second a full turn takes 6 seconds.
    _Turn += TurnSpeed * engine::Time::deltaTime();
    TurnItemModel(*model, _Turn);
  }
}

void ChestDialog::CleanUp() {
  // A reward closed early must not have its delayed steps show up in the next one.
  for (engine::CoroutineId id : _Running) StopCoroutine(id);
  _Running.clear();
  if (GameObject* model = _CollectionItemObject.Get()) GameObject::Destroy(model);
  // With the handle cleared, Update stops turning the model at once.
  _CollectionItemObject.Reset();
  SetActive(Chest, false);
  if (auto* img = ChestAwardImage.Get()) img->gameObject().SetActive(false);
  SetActive(CollectionItemFoundPanel, false);
  SetActive(CreditsFoundPanel, false);
  SetActive(CoinsFoundPanel, false);
  SetActive(PowerupsFoundPanel, false);
  SetActive(PowerupBurst, false);
  SetActive(ShareButton, false);
}

bool ChestDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  if (_CollectionItem == eCollectionItem::MaxCollectionItems) return false;
  share.ShareCollectionItemFound(_CollectionItem, std::move(done));
  return true;
}

}  // namespace tb
