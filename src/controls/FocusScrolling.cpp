/*
 * Settles the bottom edge, then the top, then the scrollable range, so each later step overrides
 * the earlier.
 */
#include "FocusScrolling.h"

#include <algorithm>

double FocusScrolling::offsetShowing(double offset, double viewport, double contentSize, double top,
                                     double bottom, double margin) {
  const double wantedTop = top - margin;
  const double wantedBottom = bottom + margin;
  double result = offset;
  // Viewport 100 at offset 0, bottom 170, margin 10: the offset becomes 80.
  if (wantedBottom > offset + viewport) {
    result = wantedBottom - viewport;
  }
  if (wantedTop < result) {
    result = wantedTop;
  }
  return std::clamp(result, 0.0, std::max(0.0, contentSize - viewport));
}
