#include <windows.h>

#include "app/exit_status.h"
#include "app/sfx_main.h"
#include "platform/dbcs.h"

void sfx_main() {
  dbcs_table_fill();
  ExitProcess(exit_status.code);
}
