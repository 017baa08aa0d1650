#include "script/actions_win32.h"

#include "script/actions.h"
#include "script/check_destination_win32.h"
#include "script/delete_matching_win32.h"
#include "script/elevated_child_win32.h"
#include "script/install_steps.h"
#include "script/path_command_win32.h"
#include "script/run_program_win32.h"
#include "script/shortcut_win32.h"
#include "script/temp_folder_win32.h"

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
}
