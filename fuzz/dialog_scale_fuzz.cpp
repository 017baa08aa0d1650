// The rewriting of a dialog's geometry by a size value: any value a block may hold, any rectangle
// the window system may report (16-bit screen coordinates). The sanitizers catch overflow; the
// checks hold the shape of the result: a percentage of 0 gives a zero size, 100 keeps sizes.
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz_check.h"
#include "ui/catalog.h"
#include "ui/dialog_scale.h"

static int32_t coordinate(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 26 || size > 4096) return 0;
  char key[CatalogKeyLength + 1];
  catalog_key(key, DialogText, "STARTDLG", "");
  std::string block = std::string(key) + "=\"" + std::string(reinterpret_cast<const char*>(data) + 26, size - 26) + "\"";
  if (!catalog_set_block(block.data(), static_cast<uint32_t>(block.size()))) return 0;
  DialogFrame f = {};
  bool scaled = catalog_dialog_scale("STARTDLG", &f.width_percent, &f.height_percent);
  FUZZ_CHECK(scaled == (f.width_percent != 100 || f.height_percent != 100));
  FUZZ_CHECK(f.width_percent >= 0 && f.width_percent <= static_cast<int32_t>(CatalogScaleLimit));
  FUZZ_CHECK(f.height_percent >= 0 && f.height_percent <= static_cast<int32_t>(CatalogScaleLimit));
  f.window = {coordinate(data), coordinate(data + 2), coordinate(data + 4), coordinate(data + 6)};
  f.client = {0, 0, coordinate(data + 8) & 0x7FFF, coordinate(data + 10) & 0x7FFF};
  f.frame_height = data[12];
  ScaleRect child = {coordinate(data + 13), coordinate(data + 15), coordinate(data + 17), coordinate(data + 19)};
  ScaledPlace d = scaled_dialog(f);
  ScaledPlace c = scaled_control(f, child);
  if (f.width_percent == 100) FUZZ_CHECK(c.width == child.right - child.left + 1);
  if (f.height_percent == 0) FUZZ_CHECK(c.height == 0 && d.height == f.window.bottom - f.client.bottom - f.window.top + 1);
  catalog_free();
  return 0;
}
