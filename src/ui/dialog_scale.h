// Where a translation's size value puts a dialog and its controls. Pure arithmetic over the
// rectangles the window system reports, so that it is the same on every build and testable
// without windows: signed 32-bit values, divisions truncated toward zero.
#pragma once

#include <stdint.h>

struct ScaleRect {
  int32_t left, top, right, bottom;
};

struct DialogFrame {
  ScaleRect window;       // the dialog's window rectangle, screen coordinates
  ScaleRect client;       // its client rectangle (left and top 0)
  int32_t frame_height;   // the system's vertical dialog-frame size
  int32_t width_percent;
  int32_t height_percent;
};

struct ScaledPlace {
  int32_t x, y, width, height;
};

// The dialog's new outer size: its client area scaled, plus the non-client part
// (dx = window.right - client.right - window.left + 1, dy likewise).
ScaledPlace scaled_dialog(const DialogFrame& frame);
// A control at `child` (screen coordinates): its new place in the dialog's client coordinates.
ScaledPlace scaled_control(const DialogFrame& frame, const ScaleRect& child);
