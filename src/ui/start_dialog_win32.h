// STARTDLG, the installer's main window and the frame of the whole installation: it reads the
// script, shows the text, the license and the destination, and on Install runs the installation
// (ui/install_flow.h). At silent levels 1 and 2 it starts the installation by itself.
#pragma once

#include <windows.h>

struct StartDialogState {
  bool extracting;    // the Install steps are running
  bool finished;      // Install reads "Close"; the next Install ends the dialog
  bool fatal_finish;  // a fatal error has ended the installation
  HWND text_control;  // control 103 after the rich edit replaced the template's edit
};

extern StartDialogState start_state;

// Runs STARTDLG modally without owner; returns when it has ended.
void run_start_dialog();

// After a fatal error: the dialog turns into its "Close" state, is shown, and handles messages
// until the user has closed it (nothing to wait for when no script was read and nothing logged).
void finish_start_dialog_after_fatal();
