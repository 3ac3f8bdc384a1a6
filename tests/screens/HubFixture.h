/*
 * Store calls are split in two: the game's call is only recorded, and the game hears nothing until
 * the test calls an Answer, Complete or Fail method, which speaks to the listener kept from
 * Initialize. SetUp installs input, store and scenes in the engine, then points the root at an
 * empty directory and a fixed clock before loading the record. Tests then load a scene, find
 * objects by name or component, and press buttons through their click events. Results are read
 * from the live record, or from disk once pending saves are flushed.
 */
#pragma once
// A headless game with the hub scenes registered, a fresh data directory, a settable wall clock
// and a stand-in for the outside app store. Everything else (the root, Purchasing, the scenes
// and their controllers) is the game's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogue/DateTime.h"
#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/StoreSdk.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/SaveFiles.h"
#include "screens/FEUICommon.h"
#include "screens/InventoryController.h"

namespace tbtest {

// The app store: knows the twelve products at its own prices, records purchases started, and
// answers when the test says so.
class StoreDouble : public engine::StoreSdk {
 public:
  class Ctl : public Controller {
   public:
    std::vector<Product> products;
    std::vector<std::string> started;
    // The pointer leads into the products vector, so it dies when Initialize rebuilds the list. An
    // unknown id gives null.
    const Product* WithID(const std::string& id) const override {
      for (const auto& p : products) {
        if (p.id == id) return &p;
      }
      return nullptr;
    }
    void InitiatePurchase(const std::string& id) override { started.push_back(id); }
    void ConfirmPendingPurchase(const Product&) override {}
  };
  class Ext : public Extensions {};

  // Starting again replaces the listener and the whole list. The price is made from the id's last
  // character, so "pack3" costs "EUR 3"; ids must not be empty.
  void Initialize(Listener& listener, const std::vector<std::string>& ids) override {
    listener_ = &listener;
    controller.products.clear();
    for (const auto& id : ids) {
      Product p;
      p.id = id;
      p.availableToPurchase = true;
      p.localizedPriceString = "EUR " + id.substr(id.size() - 1);
      controller.products.push_back(p);
    }
  }
  void RemoveListener(Listener& listener) override {
    // Only the current listener is dropped, so a late removal by an older one leaves its successor
    // registered.
    if (listener_ == &listener) listener_ = nullptr;
  }
  bool Initialised() const { return listener_ != nullptr; }
  // Needs a listener, so it comes after Initialize and before RemoveListener, as do the other
  // answers below.
  void AnswerInitialised() { listener_->OnInitialized(controller, extensions); }
  void AnswerInitialisationFailed(InitializationFailureReason why) {
    listener_->OnInitializeFailed(why);
  }
  // The id must be one given to Initialize, since the lookup is dereferenced unchecked. The
  // transaction id (t1, then t2) goes on a copy, leaving the listed product without one.
  ProcessingResult Complete(const std::string& id) {
    Product p = *controller.WithID(id);
    p.transactionID = "t" + std::to_string(++transactions_);
    return listener_->ProcessPurchase(p);
  }
  // The product carries nothing but its id, so even an id the store doesn't list can fail.
  void Fail(const std::string& id, PurchaseFailureReason why) {
    Product p;
    p.id = id;
    listener_->OnPurchaseFailed(p, why);
  }

  Ctl controller;
  Ext extensions;

 private:
  Listener* listener_ = nullptr;
  int transactions_ = 0;
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(11);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    store = std::make_shared<StoreDouble>();
    engine.SetStoreSdk(store);
    tb::content::RegisterScenes();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::path(::testing::TempDir()) /
          (std::string("hub_") + info->test_suite_name() + "_" + info->name());
    // The directory's name is the same on each run of a test, so a save left by the last run would
    // otherwise be loaded as this one's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tb::Rarevu& root = tb::Rarevu::Instance();
    root.SetDataDirectory(dir.string());
    // Reads the fixture's field at each call, so a test moves time by assigning to it.
    root.SetClock([this] { return now; });
    root.LoadGame();  // no file: the new record; the scenes' own loads keep it
    // These statics outlive a test, so they are reset here lest one test's screen state leak into
    // the next.
    tb::FEUICommon::Dirty = false;
    tb::InventoryController::PreviousScreen = "mainmenu";
    tb::InventoryController::EntryDialog = "";
  }

  tb::GameData& Data() { return tb::Rarevu::Instance().GameData(); }
  tb::GameData::GameStats& Stats() { return Data().Stats; }

  void Load(const std::string& scene) {
    engine::SceneManager::LoadScene(scene);
    engine.RunFrames(2);
  }
  // A miss fails the test but still returns null, so callers must check before using the result.
  static engine::GameObject* Find(const std::string& name) {
    engine::GameObject* o = engine::GameObject::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  template <typename T>
  static T* FindComponent() {
    T* found = nullptr;
    engine::GameObject::ForEachLoaded([&](engine::GameObject& o) {
      if (auto* c = o.GetComponent<T>()) found = c;
      return found == nullptr;
    });
    return found;
  }
  // Presses a button found by its object's name under `root` (the first such in the tree).
  static void Press(engine::Transform& root, const std::string& name) {
    // The asserts leave only this helper: after a failure nothing is clicked, yet the calling test
    // runs on.
    engine::Transform* t = FindDeep(root, name);
    ASSERT_NE(t, nullptr) << name;
    auto* b = t->gameObject().GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << name;
    // Invoking the event directly bypasses the pointer, so a disabled button has to be caught
    // here.
    ASSERT_TRUE(b->IsInteractable()) << name;
    b->onClick.Invoke();
  }
  // Depth first, the root included: a parent wins over a descendant of the same name, and an
  // earlier branch over a later one.
  static engine::Transform* FindDeep(engine::Transform& root, const std::string& name) {
    if (root.gameObject().name() == name) return &root;
    for (engine::Transform* c : root.children()) {
      if (auto* t = FindDeep(*c, name)) return t;
    }
    return nullptr;
  }
  static std::string TextOf(const engine::Handle<engine::Text>& t) {
    return t.Get() ? t.Get()->text : "<none>";
  }
  static bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }
  template <typename T>
  static bool Shown(const engine::Handle<T>& handle) {
    // A game object is tested itself, a component through its owner; an empty handle counts as not
    // shown.
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return Shown(handle.Get());
    } else {
      return handle.Get() && Shown(&handle.Get()->gameObject());
    }
  }
  // The record as the save file holds it, once the saves on their way there have landed.
  tb::GameData Saved() const {
    if (tb::Rarevu* root = tb::Rarevu::TryInstance()) {
      EXPECT_TRUE(root->FlushSaves());
    }
    // A separate reader on the same directory, so the result comes from the file and not from the
    // root's memory.
    auto load = tb::SaveFiles(dir.string()).LoadGameData();
    EXPECT_EQ(load.status, tb::SaveFiles::Status::Loaded) << load.message;
    return load.record;
  }

  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
  std::shared_ptr<StoreDouble> store;
  std::filesystem::path dir;
  tb::DateTime now = *tb::DateTime::FromCivil(2026, 12, 24, 9, 0, 0, 0, tb::DateTimeKind::Local);
};

}  // namespace tbtest
