#include "ui/dialog_scale.h"

static int32_t frame_dx(const DialogFrame& f) { return f.window.right - f.client.right - f.window.left + 1; }
static int32_t frame_dy(const DialogFrame& f) { return f.window.bottom - f.client.bottom - f.window.top + 1; }

ScaledPlace scaled_dialog(const DialogFrame& f) {
  ScaledPlace p;
  p.x = f.window.left;
  p.y = f.window.top;
  p.width = f.client.right * f.width_percent / 100 + frame_dx(f);
  p.height = f.client.bottom * f.height_percent / 100 + frame_dy(f);
  return p;
}

ScaledPlace scaled_control(const DialogFrame& f, const ScaleRect& r) {
  int32_t dx = frame_dx(f);
  int32_t dy = frame_dy(f);
  ScaledPlace p;
  // The window rectangle's left edge less half the non-client width is the client area's left
  // edge for a frame of equal sides; the top less the caption and one frame is its top.
  p.x = (r.left - dx / 2 - f.window.left) * f.width_percent / 100;
  p.y = (r.top - f.window.top - (dy - f.frame_height)) * f.height_percent / 100;
  p.width = (r.right - r.left + 1) * f.width_percent / 100;
  p.height = (r.bottom - r.top + 1) * f.height_percent / 100;
  return p;
}
