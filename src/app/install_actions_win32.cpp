// The Windows installer actions wired into the script passes, the Install steps and the run state.
// It lives at the top layer because the hooks reach the log's counter and the stop state.
#include "script/actions_win32.h"

#include "script/action_hooks.h"
#include "script/actions.h"
#include "script/check_destination_win32.h"
#include "script/delete_matching_win32.h"
#include "script/elevated_child_win32.h"
#include "script/install_steps.h"
#include "script/path_command_win32.h"
#include "script/run_program_win32.h"
#include "script/shortcut_win32.h"
#include "script/temp_folder_win32.h"
#include "zip/info_log.h"
#include "zip/stop_state.h"

namespace {

void count_error() { ++info_log.error_count; }
void request_stop() { stop_state = StopRequested; }

}  // namespace

// set_caption belongs to the dialogs and is left as they set it.
void install_win32_actions() {
  script_actions.apply_path = apply_path_command;
  script_actions.delete_matching = delete_matching;
  script_actions.run_program = run_program;
  script_actions.prepare_temp_folder = prepare_temp_folder;
  script_actions.make_shortcut = make_shortcut;
  install_steps.check_destination = check_destination;
  install_steps.load_saved_path = load_saved_path;
  install_steps.save_destination = save_destination;
  install_steps.remove_temp_folder = remove_temp_folder;
  install_steps.wait_elevated_child = wait_elevated_child;
  action_hooks.count_error = count_error;
  action_hooks.request_stop = request_stop;
}
