#pragma once

#include <cmath>

namespace sorvel::ui {

/// Twips (1/1440 inch) to and from pixels at the screen's logical resolution.
struct Twips {
  static constexpr double kPerInch = 1440.0;
  double dpi_x = 96.0;
  double dpi_y = 96.0;

  int ToPxX(int twips) const { return static_cast<int>(std::lround(twips * dpi_x / kPerInch)); }
  int ToPxY(int twips) const { return static_cast<int>(std::lround(twips * dpi_y / kPerInch)); }
  int FromPxX(int px) const { return static_cast<int>(std::lround(px * kPerInch / dpi_x)); }
  int FromPxY(int px) const { return static_cast<int>(std::lround(px * kPerInch / dpi_y)); }
};

}  // namespace sorvel::ui
