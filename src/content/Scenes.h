#pragma once
// The builders of every scene, by name. What a scene editor would hold lives here: object
// trees, references wired into the game's classes, layout values and colours.

#include <string>
#include <string_view>

namespace tb::content {

// The scene the game starts in.
inline constexpr const char* kStartScene = "Boot";

// Registers every scene builder with the engine's scene manager.
void RegisterScenes();

// Whether the autoplay bot can play rounds from `scene`: it starts only where it has a way to a
// round (the boot screen, the menu, the stage select, the card purchase, a round, its results).
bool AutoPlayStartsIn(std::string_view scene);

// The root and the sound player, created once in the first scene and kept across loads.
void CreatePersistentObjects();

}  // namespace tb::content
