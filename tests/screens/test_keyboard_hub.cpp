// The inventory and the header bar played with the keyboard alone: arrows move the focus over
// the tiles and up into the header, Enter presses what is focused, a dialog takes the keys while
// it shows.
#include "screens/HubFixture.h"

#include "engine/UI.h"
#include "screens/KeyboardNavigator.h"
#include "screens/PowerupInfoController.h"

using namespace tb;
using tbtest::HubTest;

namespace {

class KeyboardHubTest : public HubTest {
 protected:
  void KeyPress(engine::Key k) {
    script->Key(engine.frameCount() + 1, k);
    engine.RunFrames(3);
  }
  // The button the top navigator has in focus, by its object's name.
  static std::string FocusedName() {
    for (KeyboardNavigator* n : engine::FindObjectsOfType<KeyboardNavigator>()) {
      if (!n->IsTop()) continue;
      const engine::Button* b = n->Focused();
      return b ? b->gameObject().name() : "<nothing>";
    }
    return "<no navigator>";
  }
  static bool UnderHeader(const engine::Button* b) {
    for (const engine::Transform* t = b ? &b->transform() : nullptr; t; t = t->parent()) {
      if (t->gameObject().name() == "HeaderBar") return true;
    }
    return false;
  }
  static const engine::Button* FocusedButton() {
    for (KeyboardNavigator* n : engine::FindObjectsOfType<KeyboardNavigator>()) {
      if (n->IsTop()) return n->Focused();
    }
    return nullptr;
  }
};

TEST_F(KeyboardHubTest, ArrowsWalkTheInventoryTilesAndEnterOpensAndClosesTheInfo) {
  Load("Inventory");
  auto* inv = FindComponent<InventoryController>();
  ASSERT_NE(inv, nullptr);
  KeyPress(engine::Key::Return);  // the focus shows on the first tile
  EXPECT_EQ(FocusedName(), "PowerupTile1");
  for (int i = 0; i < 7; ++i) KeyPress(engine::Key::Right);
  EXPECT_EQ(FocusedName(), "PowerupTile8") << "the top row has eight tiles";
  KeyPress(engine::Key::Down);
  EXPECT_EQ(FocusedName(), "PowerupTile16");
  KeyPress(engine::Key::Return);
  ASSERT_NE(inv->PowerupInfoController.Get(), nullptr);
  engine::GameObject* info = &inv->PowerupInfoController.Get()->gameObject();
  ASSERT_TRUE(Shown(info)) << "Enter on a tile opens its powerup";
  // The dialog now has the keys: the tiles under it do not move.
  KeyPress(engine::Key::Return);

  EXPECT_EQ(FocusedName(), "CloseButton");
  KeyPress(engine::Key::Return);
  EXPECT_FALSE(Shown(info)) << "Enter on GOT IT closes it";
  EXPECT_EQ(FocusedName(), "PowerupTile16") << "back on the tile it came from";
}

TEST_F(KeyboardHubTest, HeaderButtonsAreReachedFromTheTilesAndPressed) {
  Load("Inventory");
  auto* inv = FindComponent<InventoryController>();
  ASSERT_NE(inv, nullptr);
  KeyPress(engine::Key::Return);
  for (int i = 0; i < 6 && !UnderHeader(FocusedButton()); ++i) KeyPress(engine::Key::Up);
  ASSERT_TRUE(UnderHeader(FocusedButton())) << "Up ends on " << FocusedName();
  for (int i = 0; i < 12 && FocusedName() != "OptionsButton"; ++i) KeyPress(engine::Key::Right);
  ASSERT_EQ(FocusedName(), "OptionsButton");
  KeyPress(engine::Key::Return);
  EXPECT_TRUE(Shown(inv->SettingsPanel)) << "Enter on OPTIONS opens the options";
}

TEST_F(KeyboardHubTest, MainMenuHeaderButtonsAreInItsNavigator) {
  Load("MainMenu");
  int inHeader = 0;
  for (KeyboardNavigator* n : engine::FindObjectsOfType<KeyboardNavigator>()) {
    for (const auto& h : n->Buttons) inHeader += UnderHeader(h.Get()) ? 1 : 0;
  }
  // The three "+" stores and OPTIONS at least (collect shows only when the credits are due).
  EXPECT_GE(inHeader, 4);
}

}  // namespace
