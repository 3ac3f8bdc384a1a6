#pragma once
// The HUD of the "Game" scene: clock, skip button, messages, pause panel and quit question,
// laid out in the 1920x1080 reference units. The canvas grows wider or taller on other screen
// shapes (4:3 to 21:9), so everything is anchored to the corner or edge it belongs to. Every HUD
// text stays on one line and shrinks to fit its box, with an outline that holds on any stage.

#include <string>

#include "content/UIBuilder.h"
#include "engine/MathTypes.h"
#include "engine/UI.h"

namespace tb {
class GameController;
}

namespace tb::content {

// Names of HUD pieces that the round's feedback looks up under the HUD canvas.
inline constexpr const char* kTimeBonusName = "TimeBonus";    // "+4 SEC" next to the clock
inline constexpr const char* kLastChanceName = "LastChance";  // the red frame around the clock
inline constexpr const char* kNotCalledName = "NotCalled";    // a shot at an uncalled number
// Big messages pop to twice their size, so their box is half the narrowest canvas.
inline constexpr float kBigMessageWidth = 900.0f;

// Builds the HUD canvas and wires the controller's HUD references and button callbacks.
void BuildGameHud(GameController& gc);

// A bold single-line HUD text that shrinks to fit its box, with a dark outline.
engine::Text* MakeHudText(const std::string& name, engine::Transform* parent,
                          const std::string& text, engine::Vec2 position, engine::Vec2 size,
                          float fontSize, engine::Color color,
                          engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                          Anchor anchor = Anchor::Center(), float outline = 3.0f);
// A big centred message (hidden) with a drop shadow; the returned object is what pops.
engine::GameObject* MakeBigMessage(const std::string& name, engine::Transform* parent,
                                   const std::string& text, engine::Color color,
                                   float size = 220.0f, float y = 60.0f);

}  // namespace tb::content
