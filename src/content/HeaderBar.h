#pragma once
// The header bar of the front-end screens (FEUICommon): a band across the top of the screen,
// 150 reference units high, with the level and experience, the currencies and powerup totals
// (each store opens from its "+"), the free-credit timer with its collect button, and the store
// and options buttons.
//
// A screen adds it with one call on a canvas of its own, drawn above the screen and below its
// dialogs:
//   BuildHeaderBar("mainmenu", optionsPanelObject);

#include <string>

namespace engine {
class GameObject;
}

namespace tb {
class FEUICommon;
}

namespace tb::content {

// Height of the band, in canvas reference units; screens keep it free.
inline constexpr float kHeaderBarHeight = 150.0f;

// Builds the bar on its own canvas (sorting order 5) and names the screen in
// FEUICommon::CurrentScreen. `settingsDialog`: the options panel the bar's OPTIONS button shows
// (through its PausePanel side when it has one); null hides the button.
FEUICommon* BuildHeaderBar(const std::string& screen, engine::GameObject* settingsDialog);

}  // namespace tb::content
