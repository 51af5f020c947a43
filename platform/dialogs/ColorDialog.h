#pragma once
// The modal colour chooser of the dialog layer, over GTK 3. It keeps 16 custom colours
// for the whole run (all black at start, the most recently chosen first) and offers
// them in every dialog beside GTK's own palette.
#include <array>
#include <cstdint>

namespace Platform {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr int kCustomColors = 16;

// Shows the chooser opened on its editor at `colour` and waits for the user. OK, or
// Return in the colour's text (which takes the typed colour first), confirms: the
// chosen colour (each channel rounded to a byte) is written to `colour`, moved to the
// front of the custom colours, and true is returned. Cancel, Escape, closing the
// window or no display: `colour` is left as it was and false is returned. Never
// throws.
bool chooseColor(Rgb& colour);

// The custom colours kept between dialogs, most recent first.
const std::array<Rgb, kCustomColors>& customColors();

}  // namespace Platform
