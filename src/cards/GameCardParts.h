#pragma once
// What the files of GameCard and GameCardsView share: drawing constants and small helpers. Only
// their own .cpp files include this.

#include <optional>

#include "cards/CardRoundHost.h"
#include "catalogue/Enums.h"
#include "catalogue/RoundData.h"
#include "catalogue/SoundIds.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "root/Rarevu.h"

namespace tb::card_parts {

// Card size (card units) when the card has no collider to measure.
inline constexpr float kFallbackCardSize = 300.0f;
inline constexpr float kNumberHalfSize = 0.275f;
inline constexpr float kDecalHalfSize = 0.34f;
inline constexpr float kQuadScale = 0.01f;
inline constexpr float kDropSpeed = 10.0f;
inline constexpr float kSpinSpeed = 1200.0f;
inline constexpr float kSpinAngle = 720.0f;

inline engine::Vec3 Square(int x, int y) {
  return {static_cast<float>(x), static_cast<float>(y), 0.0f};
}

inline std::optional<eRoom> CurrentRoom() {
  if (Rarevu* root = Rarevu::TryInstance()) return root->CurrentRoom;
  return std::nullopt;
}

inline RoundData& Tally() { return Rarevu::Instance().RoundData(); }

using Sfx = SoundIds;

inline void PlaySoundOn(CardRoundHost* host, int clip, int channel = -1) {
  if (host) host->PlaySound(clip, channel);
}

// Places a freshly made effect object on the card.
inline void Place(engine::GameObject& obj, const engine::Vec3& localPosition, float scale,
                  const char* name) {
  obj.transform().SetLocalPosition(localPosition);
  obj.transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  obj.transform().SetLocalScale(engine::Vec3(scale));
  obj.SetName(name);
}

// A mega blackout swaps between cards 0..4 and 5..9.
inline constexpr int kMegaRow = 5;

// The room being played, the first room outside a game.
inline eRoom CurrentRoomOrFirst() { return CurrentRoom().value_or(static_cast<eRoom>(0)); }

inline void SetActive(const engine::Handle<engine::GameObject>& obj, bool active) {
  if (engine::GameObject* o = obj.Get()) o->SetActive(active);
}

}  // namespace tb::card_parts
