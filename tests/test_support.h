// Helpers shared by the unit tests of every flavour.
#pragma once

#include <stdint.h>
#include <string.h>

#include "platform/dbcs.h"
#ifdef SFX_HOST
#include "host/host_seam.h"
#endif

// Puts the lead-byte table into the state of the Shift-JIS ANSI code page 932 for one scope. On the
// host the stand-in itself switches code page, so the table is filled from the seam as in the
// module; on Windows the system's code page is whatever the prefix has, so the table is set to the
// 932 lead ranges directly and only the scans are exercised.
class ScopedShiftJis {
 public:
  ScopedShiftJis() {
    saved_ = dbcs_table;
#ifdef SFX_HOST
    host_set_ansi_code_page(932);
    dbcs_table_fill();
#else
    dbcs_table.multi_byte = 1;
    for (int b = 0; b < 256; ++b) dbcs_table.lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
#endif
  }
  ~ScopedShiftJis() {
#ifdef SFX_HOST
    host_set_ansi_code_page(1252);
#endif
    dbcs_table = saved_;
  }

 private:
  DbcsTable saved_;
};
