#pragma once
// The inventory, achievements and collections scenes.

namespace engine {
class GameObject;
}

namespace tb::content {

// Registers "Inventory", "Achievements" and "Collections".
void RegisterHubScenes();

void BuildInventoryScene();
void BuildAchievementsScene();
void BuildCollectionsScene();

// The hub screens' camera (tagged MainCamera) with a light and a backdrop far behind the
// screen's 3D slots; draws everything but the shadow-card layer.
engine::GameObject* BuildHubCamera();

}  // namespace tb::content
