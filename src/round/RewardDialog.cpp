/*
 * Opens and closes a reward dialog and carries a share from login to post. HideAll is the common
 * way out for the timer, the skip button and a finished share, so clean-up and the Visible flag
 * are handled in one place. CreateItemModel separately builds the posed item model that a dialog
 * puts in front of its camera.
 */
#include "round/RewardDialog.h"

#include <string>

#include "catalogue/CollectionItemsManager.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "online/BundleService.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"

namespace tb {

using engine::GameObject;

namespace {
constexpr int kShadowCardLayer = 8;
}

void RewardDialog::Show() {
  if (GameObject* w = Window.Get()) w->SetActive(true);
  // Calling Show again while the timer runs keeps the first timer instead of starting a second.
  if (CloseCo == 0) CloseCo = StartCoroutine(CloseSoon());
  Visible = true;
}

engine::Coroutine RewardDialog::CloseSoon() {
  co_await engine::WaitForSeconds(Rarevu::RoundOverWaitTime);
  // Cleared before HideAll, which would otherwise stop the very coroutine it is being called from.
  CloseCo = 0;
  HideAll();
}

void RewardDialog::HideAll() {
  CleanUp();
  sharing_ = false;
  if (CloseCo != 0) {
    StopCoroutine(CloseCo);
    CloseCo = 0;
  }
  Visible = false;
  if (GameObject* w = Window.Get()) w->SetActive(false);
}

void RewardDialog::SkipPressed() {
  AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
  HideAll();
}

void RewardDialog::SharePressed() {
  // The timer must not close the dialog while the player logs in or posts; from here the share's
  // outcome closes it.
  if (CloseCo != 0) {
    StopCoroutine(CloseCo);
    CloseCo = 0;
  }
  AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
  if (sharing_) return;
  std::shared_ptr<RewardShare> share = Share;
  if (!share) {
    ShareEnded(false, false);
    HideAll();
    return;
  }
  sharing_ = true;
  // The callbacks hold a weak copy, which expires once OnDestroy drops alive_, and they test it
  // before touching any member.
  std::weak_ptr<bool> alive = alive_;
  share->InitAndLogin([this, alive, share](bool loggedIn) {
    if (alive.expired()) return;
    if (!loggedIn) {
      ShareEnded(false, false);
      HideAll();
      return;
    }
    const bool posting = PostShare(*share, [this, alive](bool posted) {
      if (alive.expired()) return;
      ShareEnded(true, posted);
      HideAll();
    });
    // Nothing was posted, so no callback is expected to close the dialog.
    if (!posting) HideAll();
  });
}

void RewardDialog::OnDestroy() { alive_.reset(); }

GameObject* CreateItemModel(const std::vector<engine::Prefab>& templates, int item,
                            GameObject* camera, engine::Vec3 position) {
  if (item < 0 || !camera) return nullptr;
  // The item's asset in the downloaded bundle when it has one and the bundle is cached, else its
  // built-in template.
  engine::Prefab prefab;
  const auto* info = CollectionItemsManager::GetCollectionItem(static_cast<eCollectionItem>(item));
  if (info && !info->Model.empty()) {
    if (auto bundle = BundleService::GetCache("bundle2"))
      prefab = bundle->LoadAsset(info->Model + ".fbx");
    if (!prefab) {
      engine::Log::Info("Reward dialog: " + info->Model +
                        ".fbx is not in a cached bundle; built-in model shown");
    }
  }
  // Templates are indexed by item value; an item past the end leaves the prefab empty and yields
  // nullptr.
  if (!prefab && static_cast<size_t>(item) < templates.size()) prefab = templates[item];
  if (!prefab) return nullptr;
  GameObject* model = prefab.Instantiate(&camera->transform());
  if (!model) return nullptr;
  model->SetName("dialog_item");
  Utils::SetLayerRecurse(*model, kShadowCardLayer);
  model->transform().SetLocalPosition(position);
  model->transform().SetLocalRotation(engine::QuatFromEuler(engine::Vec3(20.0f, -135.0f, 10.0f)));
  return model;
}

}  // namespace tb
