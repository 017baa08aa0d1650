#include <windows.h>

#include "app/sfx_main.h"
#include "platform/dbcs.h"
#include "platform/exit_status.h"

void sfx_main() {
  dbcs_table_fill();
  ExitProcess(exit_status.code);
}
