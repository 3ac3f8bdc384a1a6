#pragma once
// The game's colours: a bright arcade look on a deep blue night.

#include <array>

#include "engine/MathTypes.h"

namespace tb::content::palette {

inline const engine::Color kNight{0.05f, 0.07f, 0.20f, 1.0f};
inline const engine::Color kPanel{0.10f, 0.14f, 0.36f, 0.92f};
inline const engine::Color kGold{1.00f, 0.80f, 0.16f, 1.0f};
inline const engine::Color kCream{1.00f, 0.97f, 0.88f, 1.0f};
inline const engine::Color kMagenta{0.90f, 0.16f, 0.55f, 1.0f};
inline const engine::Color kTeal{0.10f, 0.72f, 0.70f, 1.0f};
inline const engine::Color kGreen{0.22f, 0.76f, 0.26f, 1.0f};
inline const engine::Color kRed{0.88f, 0.20f, 0.18f, 1.0f};
inline const engine::Color kShadow{0.0f, 0.0f, 0.0f, 0.55f};
// Panels nothing may show through (the pause panel, the quit question).
inline const engine::Color kPanelSolid{0.10f, 0.14f, 0.36f, 1.0f};
// The rim around HUD texts.
inline const engine::Color kOutline{0.03f, 0.03f, 0.10f, 0.9f};

// The screens' panels and dialogs: the gold rim round panels and buttons, the two panel fills,
// the grey of what is locked, the shadow under dialog texts and the veil behind a dialog.
inline const engine::Color kRim{1.0f, 0.82f, 0.25f, 1.0f};
inline const engine::Color kPurpleTop{0.36f, 0.14f, 0.62f, 0.98f};
inline const engine::Color kPurpleBottom{0.14f, 0.05f, 0.32f, 0.98f};
inline const engine::Color kBlueTop{0.12f, 0.3f, 0.68f, 0.98f};
inline const engine::Color kBlueBottom{0.04f, 0.1f, 0.3f, 0.98f};
inline const engine::Color kGrey{0.45f, 0.45f, 0.55f, 1.0f};
inline const engine::Color kTextShadow{0.05f, 0.0f, 0.12f, 0.6f};
inline const engine::Color kDialogDim{0.0f, 0.0f, 0.05f, 0.66f};
// The quieter choice on a panel (play as guest, skip, close): lighter than the panel, so its plate
// still reads as a button.
inline const engine::Color kSecondaryButton{0.22f, 0.34f, 0.70f, 1.0f};

// The B, I, N, G and O columns: the cards' column tints, their header, the balls and the bonus
// letters all take these.
inline const std::array<engine::Color, 5> kColumns = {
    engine::Color::FromRGBA8(0x2F7BEAFF), engine::Color::FromRGBA8(0xE8343CFF),
    engine::Color::FromRGBA8(0x9A55E0FF), engine::Color::FromRGBA8(0x2DB85AFF),
    engine::Color::FromRGBA8(0xF7A21BFF)};

}  // namespace tb::content::palette
