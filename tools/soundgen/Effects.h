#pragma once
// The sound effects: each one a short recipe on the synthesis kit.

#include <string>

#include "Dsp.h"

namespace soundgen {

constexpr int kEffectRate = 44100;

// The effect named `name` (the clip's constant, e.g. "SFX_DAUB"), trimmed and at the effects'
// loudness; loops (the powerup pulse, fire, mine carts) come back seamless. Empty when unknown.
Buffer MakeEffect(const std::string& name);
// Effects that the game plays looping.
bool IsLoopingEffect(const std::string& name);

}  // namespace soundgen
