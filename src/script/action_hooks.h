// The two things the Windows actions change in the run state above their layer: the information
// log's error counter and the start dialog's stop state. install_win32_actions (whose definition
// sits where both are visible) installs them; a null hook does nothing.
#pragma once

struct ActionHooks {
  void (*count_error)();   // one error more, as if the log had shown one
  void (*request_stop)();  // the user stopped the installation (stop requested)
};

extern ActionHooks action_hooks;
