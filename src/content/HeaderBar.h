#pragma once
// The header bar of the front-end screens (FEUICommon): a band across the top of the screen,
// kHeaderBand reference units high, with the level and experience, the currencies and powerup
// totals (each store opens from its "+"), the free-credit timer with its collect button, and the
// store and options buttons.
//
// A screen adds it with one call, on its own canvas: the bar goes in just above the backdrop, so
// the screen's dialogs and options panel (later children, or higher canvases) cover it:
//   BuildHeaderBar("mainmenu", &options->gameObject(), *canvas);

#include <string>

#include "content/FrontEndUI.h"

namespace engine {
class GameObject;
}

namespace tb {
class FEUICommon;
}

namespace tb::content {

// Height of the band, in canvas reference units; the front-end screens keep it free.
inline constexpr float kHeaderBarHeight = kHeaderBand;

// Builds the bar on `canvas` and names the screen in FEUICommon::CurrentScreen.
// `settingsDialog`: the options panel the bar's OPTIONS button shows (through its PausePanel side,
// as OptionsMenuController has); it can also be set later. `nav`: the screen's navigator, which
// gets the bar's buttons.
FEUICommon* BuildHeaderBar(const std::string& screen, engine::GameObject* settingsDialog,
                           engine::GameObject& canvas, KeyboardNavigator* nav = nullptr);

}  // namespace tb::content
