#pragma once
// The inventory, achievements and collections scenes, and the options panel the header bar of
// these screens opens.

namespace engine {
class GameObject;
}

namespace tb::content {

// Registers "Inventory", "Achievements" and "Collections".
void RegisterHubScenes();

void BuildInventoryScene();
void BuildAchievementsScene();
void BuildCollectionsScene();

// The options panel (sound, music and voice switches) on a canvas of its own, hidden; the
// object carries a SettingsPanel.
engine::GameObject* BuildOptionsPanel();

// The hub screens' camera (tagged MainCamera) with a light and a backdrop far behind the
// screen's 3D slots; draws everything but the shadow-card layer.
engine::GameObject* BuildHubCamera();

}  // namespace tb::content
