#pragma once
// The builders of every scene, by name. What a scene editor would hold lives here: object
// trees, references wired into the game's classes, layout values and colours.

#include <string>

namespace tb::content {

// The scene the game starts in.
inline constexpr const char* kStartScene = "Boot";

// Registers every scene builder with the engine's scene manager.
void RegisterScenes();

// The root and the sound player, created once in the first scene and kept across loads.
void CreatePersistentObjects();

}  // namespace tb::content
