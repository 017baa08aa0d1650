/*
 * Carries out the command in a fixed order: find the folder, plan, create directories, save the
 * link, notify the shell; only a failed plan ends it early.
 */
#include <windows.h>
#include <shlobj.h>

#include "script/shortcut_win32.h"
#include "platform/file_system.h"
#include "script/shell_link_win32.h"
#include "script/shortcut_plan.h"
#include "script/special_folder_win32.h"

void make_shortcut(const char* const* fields) {
  char folder[MAX_PATH];
  special_folder_path(folder, shortcut_folder_id(fields[0]));
  ShortcutPlan plan;
  if (!plan_shortcut(fields, folder, &plan)) return;
  make_path(plan.link, nullptr, true);
  create_shell_link(plan.target, plan.link, fields[3][0] ? fields[3] : nullptr, plan.icon[0] ? plan.icon : nullptr,
                    plan.arguments[0] ? plan.arguments : nullptr);
  // Sent whether or not the link was saved.
  if (plan.link_folder[0]) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, plan.link_folder, nullptr);
}
