#pragma once
// The reward dialogs of the "RoundOver" scene: each one's window, texts, buttons and art, wired
// into the settlement's controller. Every dialog starts hidden.

#include <memory>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tb {
class RoundOverController;
class RewardShare;
}  // namespace tb

namespace tb::content {

// Builds the ten dialogs under `canvas` (drawn above the results) and the shadow-card camera that
// draws the item models into their pictures. `share` posts to the social network (may be empty).
void BuildRewardDialogs(RoundOverController& controller, engine::GameObject& canvas,
                        const std::shared_ptr<RewardShare>& share);

}  // namespace tb::content
