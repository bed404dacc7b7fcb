#pragma once
// The interface's colours.
#include "engine/core/Math.h"

namespace engine::ui {

// A clean, high-contrast palette that reads at phone size.
namespace palette {
inline constexpr Color kInk{0.13f, 0.15f, 0.20f, 1};       // text on light surfaces
inline constexpr Color kPaper{1, 1, 1, 1};                  // text on dark or coloured surfaces
inline constexpr Color kSurface{0.97f, 0.97f, 0.98f, 1};    // panels
inline constexpr Color kShade{0.08f, 0.09f, 0.13f, 0.55f};  // dimming behind a panel
inline constexpr Color kPrimary{0.16f, 0.50f, 0.96f, 1};    // main buttons
inline constexpr Color kAccent{1.00f, 0.74f, 0.15f, 1};     // money, highlights
inline constexpr Color kSuccess{0.22f, 0.78f, 0.42f, 1};    // win, confirm
inline constexpr Color kDanger{0.94f, 0.30f, 0.30f, 1};     // fail, close
inline constexpr Color kMuted{0.62f, 0.65f, 0.72f, 1};      // switched-off toggles, hints
}  // namespace palette

}  // namespace engine::ui
